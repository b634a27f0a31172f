/*
 * Tests the vehicle location window: how VehicleLocation::pageUrl turns a configured address into
 * a page URL, and how both registered TFrmGps entries refuse to open and report when no address is
 * set. In builds without an embedded web view, it also checks that the browser button hands the
 * exact URL to the replaceable desktop opener. A loopback TCP server serves a small page so the
 * opened URL can be fetched back and its request line compared. The opener hook is shared by every
 * TFrmGps, so each test saves it before replacing it and puts it back afterwards.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "core/LoginService.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "vehicles/GpsWindow.h"
#include "vehicles/VehicleLocation.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// Shorthand that turns a UTF-8 literal, such as the Chinese window titles, into a QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// A tracking page on the loopback address: answers every request with a
// small page and remembers the request line.
class TrackingPage : public QObject {
public:
    QTcpServer server;
    QStringList requests;
    TrackingPage()
    {
        // One newConnection signal can stand for several waiting sockets, so the loop drains them
        // all and gives each its own read handler.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = server.nextPendingConnection()) {
                connect(c, &QTcpSocket::readyRead, c, [this, c] {
                    const QByteArray head = c->readAll();
                    // Only the text before the first carriage return is kept, which is the request
                    // line, e.g. "GET /track?... HTTP/1.0".
                    requests << QString::fromUtf8(head.left(head.indexOf('\r')));
                    c->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><title>tracking</title></html>");
                    // Closing after the reply is what ends the body for an HTTP/1.0 client; fetch
                    // waits for exactly this disconnect.
                    c->disconnectFromHost();
                });
                // The socket has no other owner, so it is deleted once the peer is gone.
                connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
};

// Reads the page of a URL as a browser would (HTTP/1.0, one request).
QByteArray fetch(const QUrl &url)
{
    QTcpSocket socket;
    // A URL without a port is fetched on port 80.
    socket.connectToHost(url.host(), quint16(url.port(80)));
    // On a five-second timeout the result is empty, so the caller's content check fails instead of
    // hanging.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) return {};
    // Only the path and query are sent, encoded as they stand in the URL, followed by a Host
    // header.
    socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.0\r\nHost: " + url.host().toUtf8()
                 + "\r\n\r\n");
    QByteArray reply;
    const bool closed = QTest::qWaitFor(
        [&] {
            // Bytes are collected on every poll, because data may arrive before the server closes.
            reply += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    // Whatever is still buffered after the close is appended; a timeout yields an empty array.
    return closed ? reply + socket.readAll() : QByteArray();
}

// The modal location window once it shows: its title, and a press of "在浏览器中打开".
struct WindowWatch {
    QString title;
    QString info;
    void pressBrowserWhenShown()
    {
        // Queued with zero delay, the lambda runs in the event loop the modal window starts, so
        // the window is then the active modal widget.
        QTimer::singleShot(0, [this] {
            auto *w = qobject_cast<TFrmGps *>(QApplication::activeModalWidget());
            // When no TFrmGps is modal, title and info stay empty, and the test's comparisons
            // fail.
            if (!w) return;
            title = w->windowTitle();
            info = w->lblInfo ? w->lblInfo->text() : QString();
            // Without a browser button the window is rejected, so the blocking create call still
            // returns.
            if (w->btnBrowser) w->btnBrowser->click();
            else w->reject();
        });
    }
};

} // namespace

class TestGpsWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The screens are looked up by name in every test, so they are registered once before all
        // of them.
        TestDb::homeDir();
        registerAllScreens();
    }

    void pageUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        // Blank input gives an invalid URL, which pageUrl's test reads as "no page".
        QTest::newRow("blank") << "   " << QString();
        QTest::newRow("no scheme") << " 127.0.0.1:8080/track?id=1 " << "http://127.0.0.1:8080/track?id=1";
        QTest::newRow("https") << "https://gps.example.cn/gps?userName=a" << "https://gps.example.cn/gps?userName=a";
        // The account page must percent-encode the Chinese shop name and the '&' and '=' inside
        // the password, so the password cannot split into extra query parameters.
        QTest::newRow("built account page")
            << LoginService::buildGpsUrl(QString(), 0, s("门店 1"), QStringLiteral("p&w=1"))
            << LoginService::trackingServiceBase() + QStringLiteral("gps?userName=%E9%97%A8%E5%BA%97%201&password=p%26w%3D1");
        // These rows accept only http and https; file, javascript and other schemes give no page.
        QTest::newRow("file") << "file:///etc/passwd" << QString();
        QTest::newRow("script") << "javascript:alert(1)" << QString();
        QTest::newRow("other scheme") << "ftp://gps.example.cn/" << QString();
    }
    void pageUrl()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        const QUrl page = VehicleLocation::pageUrl(address);
        // The URL must be valid exactly when a row expects one.
        QCOMPARE(page.isValid(), !url.isEmpty());
        if (!url.isEmpty()) QCOMPARE(QString::fromUtf8(page.toEncoded()), url);
    }

    // No ready address and no account: both entries only tell the operator.
    void noAddressConfigured()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        // A fresh database's system record has no address, and DM_data is given that empty value.
        DM_data->GpsUrl = LoginService::readSystemRecord(db).gpsUrl;
        QVERIFY(DM_data->GpsUrl.isEmpty());
        MessageRecorder messages;
        for (const QString &entry : {s("TFrmGps:车辆定位"), s("TFrmGps:行驶轨迹")}) {
            const ScreenInfo *info = ScreenRegistry::instance().find(entry);
            QVERIFY(info);
            // create returns null because the screen refuses to open.
            QVERIFY(!info->create(nullptr));
        }
        // Each of the two entries shows the no-address message once.
        QCOMPARE(messages.texts(), QStringList(2, VehicleLocation::noAddressMessage()));
        db.close();
    }

    // The ready address of the settings, served on the loopback address:
    // both entries open that page, only the title differs; without the
    // embedded view the window offers the desktop browser, which gets the
    // page's address exactly and can read it.
    void addressOpensTheTrackingPage()
    {
        // With an embedded view there is no browser button to press.
        if (TFrmGps::hasWebView()) QSKIP("this build shows the page inside the window");
        TrackingPage page;
        QVERIFY(page.server.isListening());
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Sql::exec(db, QStringLiteral("UPDATE SysSetInfo SET GpsCode = ?"),
                  {page.base() + QStringLiteral("/track?userName=shop1&password=secret9")});
        DM_data->GpsUrl = LoginService::readSystemRecord(db).gpsUrl;

        QList<QUrl> opened;
        auto &opener = TFrmGps::desktopOpener();
        // The real opener is kept so it can be put back after the loop, leaving later tests
        // unaffected.
        const auto saved = opener;
        // Records each URL and reports success, so no real browser starts.
        opener = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        MessageRecorder messages;
        QStringList titles;
        for (const QString &title : {s("车辆定位"), s("行驶轨迹")}) {
            WindowWatch watch;
            watch.pressBrowserWhenShown();
            // create blocks while the window is modal and returns null once the watch has pressed
            // the button.
            QVERIFY(!ScreenRegistry::instance().find(QStringLiteral("TFrmGps:") + title)->create(nullptr));
            titles << watch.title;
            // The operator sees where the page is, never the account's password.
            QVERIFY(watch.info.contains(page.base()));
            QVERIFY(!watch.info.contains(QStringLiteral("secret9")));
        }
        opener = saved;
        QCOMPARE(titles, (QStringList{s("车辆定位"), s("行驶轨迹")}));
        QCOMPARE(opened.size(), 2);
        // Both entries open the same URL; only their titles differ.
        QCOMPARE(opened.at(0), opened.at(1));
        QCOMPARE(opened.at(0).toString(), QStringLiteral("http://") + page.base() + QStringLiteral("/track?userName=shop1&password=secret9"));
        // A successful opener means no message box is shown.
        QVERIFY(messages.shown.isEmpty());

        const QByteArray reply = fetch(opened.at(0));
        QVERIFY(reply.contains("<title>tracking</title>"));
        // Exactly one request reaches the server, and it is the test's own fetch, with the query
        // unchanged.
        QCOMPARE(page.requests, QStringList{QStringLiteral("GET /track?userName=shop1&password=secret9 HTTP/1.0")});
        db.close();
    }

    // A browser that does not start is told, and the window stays open.
    void browserFailureIsReported()
    {
        if (TFrmGps::hasWebView()) QSKIP("this build shows the page inside the window");
        auto &opener = TFrmGps::desktopOpener();
        const auto saved = opener;
        // An opener that always fails, as when no default browser starts.
        opener = [](const QUrl &) { return false; };
        MessageRecorder messages;
        TFrmGps w;
        // Any valid address will do, since the opener never connects.
        w.setAddress(VehicleLocation::pageUrl(QStringLiteral("127.0.0.1:1/x")));
        w.show();
        // btnBrowserClick reports the opener's failure as false.
        QVERIFY(!w.btnBrowserClick());
        opener = saved;
        QCOMPARE(messages.texts(), QStringList{s("无法打开浏览器，请检查本机的默认浏览器设置！")});
        QVERIFY(w.isVisible());
        w.grab().save(QStringLiteral("/tmp/vehicles_gps.png"));
    }
};

QTEST_MAIN(TestGpsWindow)
#include "tst_gpswindow.moc"

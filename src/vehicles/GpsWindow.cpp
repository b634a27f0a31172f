/*
 * The location window and its entry point. OpenMapWindow checks the address, builds the page URL
 * with VehicleLocation and runs TFrmGps modally with it. The window does its setup on its first
 * show: with VANDREL_WEBENGINE it loads the URL into the embedded view; without it, it shows the
 * URL in a label next to a button that hands the URL to desktopOpener. PrepareWebEngine has to run
 * before the application object is created.
 */
#include "vehicles/GpsWindow.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"
#include "vehicles/VehicleLocation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#ifdef VANDREL_WEBENGINE
#include <QWebEngineView>
#include <unistd.h>
#endif

bool TFrmGps::hasWebView()
{
#ifdef VANDREL_WEBENGINE
    return true;
#else
    return false;
#endif
}

std::function<bool(const QUrl &)> &TFrmGps::desktopOpener()
{
    // A function-local static that is returned by reference, so a test can assign a replacement
    // and every later click uses it.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

TFrmGps::TFrmGps(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGps"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
#ifdef VANDREL_WEBENGINE
    auto *view = new QWebEngineView(this);
    view->setObjectName(QStringLiteral("WebBrowser1"));
    main->addWidget(view);
    // Kept as a plain QWidget pointer; showEvent casts it back to QWebEngineView to load the page.
    m_view = view;
    resize(1024, 680);
#else
    main->setContentsMargins(16, 16, 16, 12);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    main->addWidget(lblInfo, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    btnBrowser = namedButton(this, QStringLiteral("btnBrowser"), QStringLiteral("在浏览器中打开"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    btnBrowser->setMinimumWidth(130);
    row->addWidget(btnBrowser);
    row->addWidget(btnClose);
    main->addLayout(row);
    // The dialog closes as accepted only when the browser opened; otherwise the warning has been
    // shown and the window stays open.
    connect(btnBrowser, &QPushButton::clicked, this, [this] {
        if (btnBrowserClick()) accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 160);
#endif
}

bool TFrmGps::btnBrowserClick()
{
    // An invalid URL never reaches the opener and gets the same warning as an opener that returned
    // false.
    if (m_url.isValid() && desktopOpener()(m_url)) return true;
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("无法打开浏览器，请检查本机的默认浏览器设置！"), QMessageBox::Warning, this);
    return false;
}

void TFrmGps::showEvent(QShowEvent *event)
{
    // m_loaded limits the styling, centring and page load to the first show, so showing the window
    // again keeps its position and its page.
    if (!m_loaded) {
        m_loaded = true;
        InitFormStyle(this);
        // Centres the window on its screen's available area; with no screen it stays where Qt
        // placed it.
        if (QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
#ifdef VANDREL_WEBENGINE
        static_cast<QWebEngineView *>(m_view)->load(m_url);
#else
        lblInfo->setText(QStringLiteral("本机未安装内嵌网页组件，定位页面（%1）可在浏览器中查看。")
                             .arg(VehicleLocation::displayText(m_url)));
        btnBrowser->setFocus();
#endif
    }
    QDialog::showEvent(event);
}

void OpenMapWindow(QWidget *parent, const QString &title, const QString &address)
{
    // A blank or all-space address shows VehicleLocation's message, and no window opens.
    if (address.trimmed().isEmpty()) {
        ShowInfo(VehicleLocation::noAddressMessage(), parent);
        return;
    }
    const QUrl url = VehicleLocation::pageUrl(address);
    // pageUrl gives an invalid URL for a setting it cannot use; the operator is sent to the system
    // settings instead of seeing an empty window.
    if (!url.isValid()) {
        ShowInfo(QStringLiteral("定位接口地址不正确，请在系统设置中检查！"), parent);
        return;
    }
    TFrmGps window(parent);
    window.setWindowTitle(title);
    window.setAddress(url);
    window.exec();
}

void PrepareWebEngine()
{
#ifdef VANDREL_WEBENGINE
    // Qt WebEngine needs shared OpenGL contexts to be set before QCoreApplication exists, which is
    // why this has to run first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium's sandbox refuses to start as root; it is switched off only then.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

// An error no screen handled: the application object catches it at the
// event, logs it, shows the general error box, and the program runs on.
#include "TestDb.h"

#include "core/AppPaths.h"
#include "shell/Application.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

// Tests the event guard in TApplication. Before each test, init points the home directory, clears
// today's error log, opens a fresh database and installs a Messages handler that records each box
// in shown instead of displaying it.
class TestUnexpectedErrors : public QObject {
    Q_OBJECT
    Database db;
    QList<Messages::Shown> shown;

    // What a slot may throw, by name.
    std::function<void()> failure(const QString &kind)
    {
        // Each kind gives a lambda that fails in its own way. database runs a query on a missing
        // table, so the error comes from Sql::exec. rule throws RuleError, standard throws
        // std::runtime_error, and any other name throws an int, which matches no exception class.
        if (kind == QLatin1String("database"))
            return [this] { Sql::exec(db, QStringLiteral("SELECT NoSuchColumn FROM NoSuchTable")); };
        if (kind == QLatin1String("rule")) return [] { throw RuleError(QStringLiteral("规则不允许")); };
        if (kind == QLatin1String("standard")) return [] { throw std::runtime_error("boom"); };
        return [] { throw 42; };
    }

private slots:
    // The guard belongs to TApplication, so the case refuses to run under any other application
    // object.
    void initTestCase() { QVERIFY(qobject_cast<TApplication *>(QCoreApplication::instance())); }
    void init()
    {
        TestDb::homeDir();
        QFile::remove(AppPaths::errorLogPath(QDate::currentDate()));
        db = TestDb::fresh();
        shown.clear();
        Messages::setHandler([this](const Messages::Shown &s) {
            shown << s;
            return true;
        });
    }
    void cleanup()
    {
        // The recording handler is replaced with one that keeps nothing, so boxes raised after the
        // test are neither stored nor displayed.
        Messages::setHandler([](const Messages::Shown &) { return true; });
        db.close();
    }

    void slotErrorIsShownLoggedAndSurvived_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");   // what the error box shows (contained, case-insensitive)
        QTest::newRow("database error") << "database" << "NoSuchTable";
        QTest::newRow("rule error") << "rule" << "规则不允许";
        QTest::newRow("standard exception") << "standard" << "boom";
        QTest::newRow("anything else") << "other" << "unknown error";
    }
    void slotErrorIsShownLoggedAndSurvived()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QWidget window;
        window.setObjectName(QStringLiteral("FrmProbe"));
        auto *button = new QPushButton(QStringLiteral("保存"), &window);
        button->setObjectName(QStringLiteral("btnSave"));
        int clicks = 0;
        // fail is captured by value at connect time, so every click repeats the same failure. The
        // throw escapes the slot and only the application object can catch it.
        connect(button, &QPushButton::clicked, &window, [&, fail = failure(kind)] {
            ++clicks;
            fail();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // mouseClick delivers real events through the application, so the exception passes through
        // TApplication's event handling, not the test's code.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("错误"));
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QVERIFY2(shown.first().text.contains(text, Qt::CaseInsensitive), qPrintable(shown.first().text));
        const QString log = TestDb::todaysErrorLog();
        // The log block must carry the generic note, the sender's class and object name as the
        // procedure, and the error text itself.
        QVERIFY(log.contains(QStringLiteral("备注      :  未处理的异常")));
        QVERIFY(log.contains(QStringLiteral("出错过程  :  QPushButton btnSave")));
        QVERIFY(log.contains(text, Qt::CaseInsensitive));

        // The window still works: the next click runs and is reported again.
        QVERIFY(window.isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(shown.size(), 2);
    }

    // A timer's handler and a modal window's slot are guarded the same way;
    // the modal window stays open after the error.
    void timersAndModalWindowsAreGuarded()
    {
        bool ran = false;
        // A zero-delay timer runs from the event loop, so its exception meets the same guard;
        // QTRY_VERIFY spins the loop until it has run.
        QTimer::singleShot(0, [&] {
            ran = true;
            Sql::exec(db, QStringLiteral("UPDATE NoSuchTable SET x = 1"));
        });
        QTRY_VERIFY(ran);
        QTRY_COMPARE(shown.size(), 1);

        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *button = new QPushButton(QStringLiteral("确定"), &dialog);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, &dialog, [] { throw RuleError(QStringLiteral("对话框出错")); });
        bool stillOpen = false;
        // Queued on the dialog, this runs inside the loop started by exec below. The failing click
        // must not end exec: the dialog is still visible until accept closes it, and exec returns
        // Accepted.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            stillOpen = dialog.isVisible();
            dialog.accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(stillOpen);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().text, QStringLiteral("对话框出错"));
    }

    // While an error box is open, a further error is logged without a
    // second box (an error in painting would otherwise stack boxes).
    void errorsDuringAnErrorBoxAreOnlyLogged()
    {
        int boxes = 0;
        // The first box raises a second error while it is open: that error is logged, but boxes
        // stays 1. After the box closes, a third error shows a box again, so the suppression lasts
        // only while a box is open.
        Messages::setHandler([&](const Messages::Shown &) {
            ++boxes;
            if (boxes == 1) ReportUnhandledError(std::runtime_error("second failure"), nullptr);
            return true;
        });
        ReportUnhandledError(std::runtime_error("first failure"), nullptr);
        QCOMPARE(boxes, 1);
        const QString log = TestDb::todaysErrorLog();
        QVERIFY(log.contains(QStringLiteral("first failure")));
        QVERIFY(log.contains(QStringLiteral("second failure")));
        ReportUnhandledError(std::runtime_error("third failure"), nullptr);
        QCOMPARE(boxes, 2);
    }
};

// A hand-written main is needed because QTEST_MAIN would create a plain QApplication, and the
// guard needs TApplication.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestUnexpectedErrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unexpectederrors.moc"

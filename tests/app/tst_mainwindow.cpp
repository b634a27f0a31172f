/*
 * Qt Test suite for the shell: the login dialog, the main window's menus, tabs and reminders, and
 * the small shell dialogs, each run against a fresh test database. initTestCase registers the real
 * screens and then four fake tab screens. init routes every message through a handler that records
 * its text in g_shown and answers with g_answer, then opens a new database. Most tests call
 * login() first to set the user, the rights and the system parameters before building TFrmMain.
 * They then find widgets and actions by object name and check what is visible, enabled or opened,
 * and which messages appeared.
 */
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"
#include "core/IniFile.h"
#include "core/LoginService.h"
#include "ui/Messages.h"
#include "shell/ScreenRegistry.h"
#include "core/Session.h"
#include "shell/ShellDialogs.h"
#include "db/Sql.h"

#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <vector>

// A list screen as the work area sees it: it asks to be closed.
class FakeListScreen : public QWidget {
    Q_OBJECT
public:
    // The caption given to the registry is kept as the window title; the tab texts checked later
    // equal these captions.
    explicit FakeListScreen(const QString &caption, QWidget *parent) : QWidget(parent) { setWindowTitle(caption); }
    // Stands in for the screen's own exit button by emitting closeRequested; the tab test uses it
    // to see the tab hide at once and go later with TimerClose.
    void pressExit() { emit closeRequested(); }
signals:
    void closeRequested();
};

namespace {
// Texts of every message shown since init cleared it, in order, so a test can assert exactly which
// refusals or prompts appeared, or that none did.
QStringList g_shown;
// The reply the message handler gives to any question; init resets it to true, and leavingAsks
// sets it to false to cancel closing.
bool g_answer = true;

// Adds four tab screens under class keys with a caption and a right number; each factory builds a
// FakeListScreen parented to the widget it is given. Runs after registerAllScreens in
// initTestCase.
void registerFakes()
{
    auto &r = ScreenRegistry::instance();
    // Each tuple is key, caption and right number; operatorSeesWhatTheRightsGive grants 201200 and
    // 300100, so the rental query is shown and the log entry is hidden.
    for (const auto &[key, caption, right] : {std::tuple{"TFrmCustomList", "客户档案", 300100},
                                              std::tuple{"Tfrm_syslog", "操作日志", 101010},
                                              std::tuple{"TFrmZulinChaXun", "租赁查询", 201200},
                                              std::tuple{"TFrmZulinChaoqi", "租赁超期", 201400}}) {
        // The captions are UTF-8 literals; c is captured by value, so each factory keeps its own
        // caption after the loop moves on.
        const QString c = QString::fromUtf8(caption);
        // ScreenKind::Tab makes these screens open as work-area tabs, which the tab tests count.
        r.add({QString::fromLatin1(key), c, right, ScreenKind::Tab, [c](QWidget *parent) { return new FakeListScreen(c, parent); }});
    }
}

// Sets up a logged-in user: installs the data module, replaces the rights list with entries
// written as ",N," (201200 becomes ",201200,"), zeroes every system parameter except parameter 1,
// and sets the feedback flag. ADMIN is passed an empty list yet still sees every menu.
void login(const Database &db, const QString &userId, const QList<int> &rights)
{
    TestDb::installDataModule(db, userId);
    DM_data->RightsList.clear();
    for (int r : rights) DM_data->RightsList << QStringLiteral(",%1,").arg(r);
    DM_data->SysParams.fill(0);
    // Parameter 1 switches the announcement timer on; announcementsOff sets it to 0 and expects
    // the timer to be idle.
    DM_data->SysParams[1] = 1;
    // feedback sets this to "0" and expects "1" again after a successful submission.
    DM_data->FeedbackFlag = QStringLiteral("1");
    LoginService::setRightFlags();
    // A scope of this form is accepted by the reminder counts, and the rental row inserted in
    // remindersFollowTheRight has DepartID 1, which falls inside it.
    DepartScopeFilter = QStringLiteral("DepartID <> 0");
}

// Menu actions are named "act_" plus their caption, for example "act_客户档案"; findChild returns null
// for an unknown caption, and callers dereference the result directly.
QAction *entryAction(TFrmMain &w, const QString &caption) { return w.findChild<QAction *>(QStringLiteral("act_") + caption); }
} // namespace

// db is replaced by a fresh database before each test and closed after it.
class TestMainWindow : public QObject {
    Q_OBJECT
    Database db;

private slots:
    // Registration runs once for the whole run; the fakes come second.
    void initTestCase()
    {
        registerAllScreens();
        registerFakes();
    }
    void init()
    {
        g_shown.clear();
        g_answer = true;
        Messages::setHandler([](const Messages::Shown &s) {
            g_shown << s.text;
            return g_answer;
        });
        // A new database per test keeps rows inserted or deleted by one test (SysSetInfo,
        // CarRepInfo, UserFeedback) from reaching the next.
        db = TestDb::fresh();
    }
    void cleanup() { db.close(); }

    // Collects the right number of every menu header, group, entry, left button and the four
    // link-button lists, and requires exactly one PowerQX row for each; on failure the message is
    // the missing number.
    void everyRightNumberIsInTheCatalogue()
    {
        QSet<int> numbers;
        for (const MenuHeader &m : menuHeaders()) numbers << m.right;
        for (const MenuGroup &g : menuGroups()) numbers << g.right;
        for (const MenuEntry &e : menuEntries()) numbers << e.right;
        for (const LeftButton &b : leftButtons()) numbers << b.right;
        for (const auto *list : {&navPageButtons(), &shortcutButtons(), &quickPanelButtons(), &pageToolButtons()})
            for (const LinkButton &b : *list) numbers << b.right;
        // Zero is dropped, so items carrying right 0 need no catalogue row.
        numbers.remove(0);
        for (int n : numbers)
            QVERIFY2(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PowerQX WHERE PowerId = ?"), {n}).toInt() == 1,
                     qPrintable(QString::number(n)));
    }

    // The operator saved in Self_Set/Logname is preselected, focus goes to the password box, a
    // default password is filled in and masked, and logging in with the admin password accepts the
    // dialog without any message.
    void loginScreenRemembersTheOperator()
    {
        TestDb::installDataModule(db, QString());
        DM_data->LoggedIn = false;
        // The ini value is written and saved before the dialog is built, so it is there when the
        // dialog reads it.
        IniFile ini(AppPaths::iniPath());
        ini.setValue(QStringLiteral("Self_Set"), QStringLiteral("Logname"), QStringLiteral("ADMIN|系统管理员"));
        ini.save();
        TFrm_login dlg(db);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *pwd = dlg.findChild<QLineEdit *>(QStringLiteral("pwd"));
        QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("id"))->currentText(), QStringLiteral("ADMIN|系统管理员"));
        QCOMPARE(dlg.focusWidget(), pwd);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("登陆系统"));
        QVERIFY(!pwd->text().isEmpty());   // the default password, filled in
        QCOMPARE(pwd->displayText(), QString(pwd->text().size(), QLatin1Char('*')));   // masked with "*"
        pwd->setText(QString::fromLatin1(TestDb::adminPassword));
        dlg.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(DM_data->LoggedIn);
        QVERIFY(!dlg.terminated());
        QVERIFY(g_shown.isEmpty());
    }

    void loginScreenRefusesAnotherVersion()
    {
        TestDb::installDataModule(db, QString());
        // A version in the database that differs from the program's makes the dialog refuse to
        // start.
        Sql::exec(db, QStringLiteral("UPDATE SysSetInfo SET SoftVision = '2.0.190101'"));
        TFrm_login dlg(db);
        dlg.show();
        // Polls, because the dialog hides only after it has been shown.
        QTRY_VERIFY(!dlg.isVisible());
        QVERIFY(dlg.terminated());
        QCOMPARE(g_shown, QStringList{QStringLiteral("程序和数据库不匹配，请联系管理员更换程序！")});
    }

    // The shell's own windows take the colours of SYS.INI like every screen.
    void shellWindowsTakeTheCommonLook()
    {
        // The colours are set after login and before any window is built; 0x12,0x34,0x56 must
        // appear in each style sheet as "#123456".
        login(db, QStringLiteral("ADMIN"), {});
        DM_data->FormColor = QColor(0x12, 0x34, 0x56);
        DM_data->FocusColor = QColor(0x65, 0x43, 0x21);
        // unique_ptr deletes every top-level window when the test ends.
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.emplace_back(new TFrm_login(db));
        windows.emplace_back(new Tfrm_changepwd);
        windows.emplace_back(new TFrmYijian);
        windows.emplace_back(new TFrmTonggao);
        windows.emplace_back(new TFrmAbout);
        windows.emplace_back(new TFrmMain);
        for (const auto &w : windows) {
            const char *name = w->metaObject()->className();
            QVERIFY2(w->property("vandrelForm").toBool(), name);
            QVERIFY2(w->styleSheet().contains(QStringLiteral("#123456")), name);
            QVERIFY2(w->styleSheet().contains(QStringLiteral("#654321")), name);
        }
    }

    // With ADMIN, eleven top-level menus are visible, navigation page 0 is shown, and sample
    // entries and shortcuts are enabled.
    void administratorSeesAllMenus()
    {
        login(db, QStringLiteral("ADMIN"), {});
        TFrmMain w;
        w.show();
        int shown = 0;
        // A bool added to an int counts the visible menus.
        for (QAction *a : w.menuBar()->actions()) shown += a->isVisible();
        QCOMPARE(shown, 11);
        QCOMPARE(w.currentNavPage(), 0);
        QVERIFY(entryAction(w, QStringLiteral("客户档案"))->isEnabled());
        QVERIFY(entryAction(w, QStringLiteral("修改密码"))->isEnabled());
        // Entries are enabled once their screen is registered.
        QVERIFY(entryAction(w, QStringLiteral("租赁开单"))->isEnabled());
        QVERIFY(entryAction(w, QStringLiteral("租赁分析"))->isVisible());
        QVERIFY(entryAction(w, QStringLiteral("租赁分析"))->isEnabled());
        QVERIFY(entryAction(w, QStringLiteral("初始化列"))->isEnabled());
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("BtnShortcut5"))->isEnabled());    // 租车开单
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("BtnShortcut8"))->isEnabled());    // 销售开单
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("BtnShortcut3"))->isEnabled());    // 办理会员
    }

    // Rights 200000, 201200 and 300100 leave three menus visible and select navigation page 1; the
    // checks below follow from those rights.
    void operatorSeesWhatTheRightsGive()
    {
        login(db, QStringLiteral("Z01"), {200000, 201200, 300100});
        TFrmMain w;
        w.show();
        QStringList menus;
        for (QAction *a : w.menuBar()->actions())
            if (a->isVisible()) menus << a->text();
        QCOMPARE(menus, (QStringList{QStringLiteral("【系统管理】"), QStringLiteral("【出租管理】"), QStringLiteral("【帮助中心】")}));
        QCOMPARE(w.currentNavPage(), 1);
        QVERIFY(!entryAction(w, QStringLiteral("操作日志"))->isVisible());
        QVERIFY(entryAction(w, QStringLiteral("租赁查询"))->isVisible());
        QVERIFY(!entryAction(w, QStringLiteral("租赁开单"))->isVisible());
        auto *rental = w.findChild<QToolButton *>(QStringLiteral("BtnImageZulin"));
        auto *sales = w.findChild<QToolButton *>(QStringLiteral("BtnImageSell"));
        auto *system = w.findChild<QToolButton *>(QStringLiteral("BtnImageSys"));
        QVERIFY(rental->isVisible() && !sales->isVisible() && system->isVisible());
        QVERIFY(system->y() > rental->y());
        // With the sales button hidden, the system button sits directly below the rental one: at
        // most one button height plus 36 pixels lower.
        QVERIFY(system->y() - rental->y() <= rental->height() + 36);   // the hidden ones take no room
        QVERIFY(!rental->isEnabled());   // the page being shown
        // Shortcuts: only "办理会员" and "退出系统", side by side.
        auto *member = w.findChild<QToolButton *>(QStringLiteral("BtnShortcut3"));
        auto *exit = w.findChild<QToolButton *>(QStringLiteral("BtnShortcut10"));
        QVERIFY(member->isVisible() && exit->isVisible());
        QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("BtnShortcut1"))->isVisible());
        // The exit shortcut sits exactly one ShortcutStep after the member shortcut, so the hidden
        // shortcuts take no slot.
        QCOMPARE(exit->x() - member->x(), ShortcutStep);
        // Page 1 tool strip: four buttons, none granted.
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->isVisible());
        QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->isEnabled());
        QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("ToolButton5"))->isVisible());
    }

    // Without right 300100, both openScreen and the menu entry refuse with one message each and
    // open nothing; the one tab left is the home tab.
    void everyOpenerChecksTheRight()
    {
        login(db, QStringLiteral("Z01"), {200000});
        TFrmMain w;
        QVERIFY(!w.openScreen(QStringLiteral("TFrmCustomList")));
        QCOMPARE(g_shown.size(), 1);
        QCOMPARE(w.workArea()->count(), 1);
        // menuEntryIndex finds the entry by its caption, so runEntry goes through the same path as
        // the menu.
        w.runEntry(menuEntryIndex(QStringLiteral("客户档案")));
        QCOMPARE(w.workArea()->count(), 1);
        QCOMPARE(g_shown.size(), 2);
    }

    void oneInstancePerScreenAndTabClosing()
    {
        login(db, QStringLiteral("ADMIN"), {});
        TFrmMain w;
        w.show();
        QTabWidget *tabs = w.workArea();
        QVERIFY(w.OpenFormInTab(QStringLiteral("TFrmCustomList")));
        QWidget *first = w.openScreenWidget(QStringLiteral("TFrmCustomList"));
        QVERIFY(w.OpenFormInTab(QStringLiteral("Tfrm_syslog")));
        // Three tabs: the home tab plus the two screens.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("操作日志"));
        // Opening an open screen again returns true, selects its tab (index 1) and keeps the same
        // widget instead of adding a tab.
        QVERIFY(w.OpenFormInTab(QStringLiteral("TFrmCustomList")));
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(w.openScreenWidget(QStringLiteral("TFrmCustomList")), first);

        // "退出" of the screen: the tab hides now and goes with the timer.
        static_cast<FakeListScreen *>(first)->pressExit();
        // The tab is hidden at once, while its removal waits for TimerClose.
        QVERIFY(!tabs->isTabVisible(1));
        QVERIFY(w.TimerClose->isActive());
        // Polls until the timer has removed the tab; the log tab then moves to index 1.
        QTRY_COMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("操作日志"));
        QVERIFY(tabs->currentIndex() >= 0);
        // Once removed, the screen is no longer known, so a later open builds it again.
        QVERIFY(!w.openScreenWidget(QStringLiteral("TFrmCustomList")));

        // A hidden tab is reused before the timer frees it.
        static_cast<FakeListScreen *>(w.openScreenWidget(QStringLiteral("Tfrm_syslog")))->pressExit();
        // With the log tab hidden but not yet freed, the next screen takes that tab: the count
        // stays 2, the timer is stopped and the tab gets the new caption.
        QVERIFY(w.OpenFormInTab(QStringLiteral("TFrmZulinChaXun")));
        QCOMPARE(tabs->count(), 2);
        QVERIFY(!w.TimerClose->isActive());
        QCOMPARE(tabs->tabText(1), QStringLiteral("租赁查询"));

        // The tab close button: never the first tab.
        w.RzPageControl1Close(0);
        // Index 0, the home tab, ignores the close request.
        QCOMPARE(tabs->count(), 2);
        w.RzPageControl1Close(1);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("首页导航"));
        // The home tab has no close button on its right side.
        QVERIFY(!tabs->tabBar()->tabButton(0, QTabBar::RightSide));
    }

    void closingTheLastTabLeavesTheHomeTab()
    {
        login(db, QStringLiteral("ADMIN"), {});
        TFrmMain w;
        w.show();
        QVERIFY(w.OpenFormInTab(QStringLiteral("TFrmCustomList")));
        // Closing the only screen tab returns to the home tab; a second call finds only the home
        // tab and leaves it.
        w.CloseActiveTab();
        QCOMPARE(w.workArea()->count(), 1);
        QCOMPARE(w.workArea()->currentIndex(), 0);
        w.CloseActiveTab();   // the home tab stays
        QCOMPARE(w.workArea()->count(), 1);
    }

    void remindersFollowTheRight_data()
    {
        QTest::addColumn<bool>("showReminders");
        QTest::addColumn<QString>("count");
        // Tishi1 is expected to read "1" when right 104070 is granted and "0" without it.
        QTest::newRow("on") << true << QStringLiteral("1");
        QTest::newRow("off") << false << QStringLiteral("0");
    }
    void remindersFollowTheRight()
    {
        QFETCH(bool, showReminders);
        QFETCH(QString, count);
        // Both rows grant 600000; only the "on" row adds 104070.
        login(db, QStringLiteral("Z01"), showReminders ? QList<int>{600000, 104070} : QList<int>{600000});
        // One rental order, due two days before the server's current time, entered by Z01 in
        // department 1: overdue and in scope.
        Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, FixType, DepartID, InputMan, CarEndDate) VALUES ('A1', 0, 1, 'Z01', ?)"),
                  {Sql::bindable(db.serverNow().addDays(-2))});
        TFrmMain w;
        w.show();
        // Polls, so the count may be filled in after show returns.
        QTRY_COMPARE(w.findChild<QLabel *>(QStringLiteral("Tishi1"))->text(), count);
        // Refreshing through RzLabel65Click must give the same count.
        w.RzLabel65Click();
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Tishi1"))->text(), count);
    }

    // Without 600100, the overdue link is enabled because its screen is registered, but using it
    // shows one refusal and opens no tab.
    void viewWithoutTheGuardRight()
    {
        login(db, QStringLiteral("Z01"), {600000, 201400});
        TFrmMain w;
        auto *link = w.findChild<QLabel *>(QStringLiteral("RzLabel50"));
        QVERIFY(link->isEnabled());   // the overdue list is registered
        emit link->linkActivated(QStringLiteral("view"));
        QCOMPARE(g_shown, QStringList{QStringLiteral("你没有权限查看数据！")});
        QCOMPARE(w.workArea()->count(), 1);
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("RzLabel95"))->isEnabled());    // the agreed collections are
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("RzLabel77"))->isEnabled());    // the birthday list is
    }

    void viewWithTheGuardRight()
    {
        // Adding 600100 lets the same link open the overdue list screen with no message.
        login(db, QStringLiteral("Z01"), {600000, 600100, 201400});
        TFrmMain w;
        emit w.findChild<QLabel *>(QStringLiteral("RzLabel50"))->linkActivated(QStringLiteral("view"));
        QVERIFY(g_shown.isEmpty());
        QVERIFY(w.openScreenWidget(QStringLiteral("TFrmZulinChaoqi")));
    }

    void announcementAndTitle()
    {
        login(db, QStringLiteral("ADMIN"), {});
        // SysSetInfo is reduced to one row, so the title, status text and announcement come from
        // it.
        Sql::exec(db, QStringLiteral("DELETE FROM SysSetInfo"));
        Sql::exec(db, QStringLiteral("INSERT INTO SysSetInfo (Infocode, SoftName, Bcode, TonggaoInfo) VALUES (1, '一店', '客服电话 123', ' 今天盘点 ')"));
        TFrmMain w;
        w.show();
        // The title ends with "2026.1" followed by SoftName.
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("2026.1 一店")));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusBcode"))->text(), QStringLiteral("客服电话 123"));
        // The first tick comes after 10000 ms; after it fires, the interval becomes 300000 ms.
        QCOMPARE(w.Timer->interval(), 10000);
        w.TimerTimer();
        QCOMPARE(w.Timer->interval(), 300000);
        // The announcement text " 今天盘点 " is shown trimmed in the tooltip.
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("StatusTonggao"))->toolTip(), QStringLiteral("今天盘点"));
    }

    void announcementsOff()
    {
        login(db, QStringLiteral("ADMIN"), {});
        // Parameter 1 at 0 keeps the announcement timer from starting.
        DM_data->SysParams[1] = 0;
        TFrmMain w;
        w.show();
        QVERIFY(!w.Timer->isActive());
    }

    void leavingAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void leavingAsks()
    {
        QFETCH(bool, answer);
        login(db, QStringLiteral("ADMIN"), {});
        TFrmMain w;
        w.show();
        // Set after show, so only the exit prompt is answered with it.
        g_answer = answer;
        w.close();
        QCOMPARE(g_shown, QStringList{QStringLiteral("您是否确定要退出系统？")});
        // "yes" lets the window close; "no" keeps it visible.
        QCOMPARE(w.isVisible(), !answer);
    }

    // Submitting checks the company name, then the phone; nothing is stored until both are given;
    // the name is saved trimmed, and the flag turns "1" in memory and in the ini file.
    void feedback()
    {
        login(db, QStringLiteral("Z01"), {});
        DM_data->FeedbackFlag = QStringLiteral("0");
        TFrmYijian dlg;
        dlg.btnOkClick();
        QCOMPARE(g_shown.last(), QStringLiteral("公司名称不能为空"));
        dlg.findChild<QLineEdit *>(QStringLiteral("ClientName"))->setText(QStringLiteral(" 某公司 "));
        dlg.btnOkClick();
        QCOMPARE(g_shown.last(), QStringLiteral("联系电话不能为空"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserFeedback")).toInt(), 0);
        dlg.findChild<QLineEdit *>(QStringLiteral("TelePhone"))->setText(QStringLiteral("123"));
        dlg.findChild<QPlainTextEdit *>(QStringLiteral("Notes"))->setPlainText(QStringLiteral("很好"));
        dlg.btnOkClick();
        QCOMPARE(g_shown.last(), QStringLiteral("非常感谢您的意见，我们将尽快联系您.."));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ClientName FROM UserFeedback")).toString(), QStringLiteral("某公司"));
        QCOMPARE(DM_data->FeedbackFlag, QStringLiteral("1"));
        QCOMPARE(IniFile(AppPaths::iniPath()).value(QStringLiteral("Self_Set"), QStringLiteral("FeedbackFlag")), QStringLiteral("1"));
    }

    // Selecting a user fills Edit1 from the grid's column 1 but leaves the old password box empty
    // and read-only; sorting the same column twice flips the header arrow from ↑ to ↓.
    void changePasswordNeverShowsAPassword()
    {
        login(db, QStringLiteral("ADMIN"), {});
        Tfrm_changepwd dlg;
        auto *grid = dlg.findChild<QTableWidget *>(QStringLiteral("RzDBGrid1"));
        QVERIFY(grid->rowCount() >= 1);
        dlg.selectRow(0);
        auto *old = dlg.findChild<QLineEdit *>(QStringLiteral("Edit2"));
        QVERIFY(old->text().isEmpty());
        QVERIFY(old->isReadOnly());
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), grid->item(0, 1)->text());
        dlg.sortByColumn(1);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("姓名↑"));
        dlg.sortByColumn(1);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("姓名↓"));
    }
};

// QTEST_MAIN makes a QApplication, which the windows and dialogs need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

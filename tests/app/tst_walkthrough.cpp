// A shop set up from nothing, the way a new administrator does it, and one of
// its operators logging in afterwards: the services behind the real screens
// create the stores, the people, the operator accounts, rights and data
// scopes; the login and the main window then show exactly what was granted.
#include "TestDb.h"

#include "admin/OperPowerService.h"
#include "admin/PowerTree.h"
#include "core/DataModule.h"
#include "shell/FrmMain.h"
#include "core/LoginService.h"
#include "ui/Messages.h"
#include "shell/ScreenRegistry.h"
#include "core/Session.h"
#include "shell/Startup.h"
#include "db/Sql.h"
#include "staff/DepartmentService.h"
#include "staff/StaffService.h"

#include <QAction>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

using LoginService::Outcome;

namespace {

// Department IDs returned by DepartmentService::create for the two stores, filled by setUpShop for
// each test.
struct Shop {
    int store1 = 0;
    int store2 = 0;
};

// Every store here gets DepartFlag 1; the code and name vary.
DepartmentService::Department store(const QString &code, const QString &name)
{
    DepartmentService::Department d;
    d.DepartCode = code;
    d.DepartName = name;
    d.DepartFlag = 1;
    return d;
}

// Saves a new staff record as ADMIN. departId is the person's own store and scope lists the
// department IDs given as data scope. A fixed work date keeps the saved rows the same on every
// run.
void addPerson(const Database &db, const QString &code, const QString &name, int departId, bool isOperator,
               const QList<int> &scope)
{
    StaffService::StaffRecord r;
    r.C_code = code;
    r.C_name = name;
    r.DepartID = departId;
    r.OnWorkDate = QDate(2025, 5, 1);
    r.setOperator(isOperator);
    r.scope = scope;
    StaffService::save(db, r, StaffService::Mode::New, QString(), QStringLiteral("ADMIN"));
}

// Grants rights as the rights screen does: each right moved from the
// forbidden tree into the granted one brings its parents along, and the
// granted tree is saved.
void grant(const Database &db, const QString &userId, const QList<int> &leafRights)
{
    // Both trees are built from the full catalogue with an empty second argument, then each listed
    // right is moved into the granted tree. If a move fails, QVERIFY records the failure and
    // returns from grant only, so the caller goes on.
    OperatorTrees trees = PowerTrees::build(OperPowerService::catalogue(db), {});
    for (int id : leafRights) QVERIFY(PowerTrees::move(trees.forbidden, trees.granted, id));
    OperPowerService::saveRights(db, userId, trees.granted);
}

// Texts of the visible top-level menus in bar order, so the comparison checks both which menus
// show and their order.
QStringList visibleMenus(TFrmMain &w)
{
    QStringList out;
    for (QAction *a : w.menuBar()->actions())
        if (a->isVisible()) out << a->text();
    return out;
}

// Looks up an entry by object name, act_ followed by its caption; returns null when there is none,
// which the checks treat as a failure.
QAction *entry(TFrmMain &w, const QString &caption) { return w.findChild<QAction *>(QStringLiteral("act_") + caption); }

} // namespace

// Each test starts from a fresh database in which setUpShop has built the shop as ADMIN; boxes are
// recorded by their text alone.
class TestWalkthrough : public QObject {
    Q_OBJECT
    Database db;
    QStringList shown;
    Shop shop;

    // The administrator's part: two stores, three people, two of them
    // operators with different rights and data scopes.
    void setUpShop()
    {
        // The data module is installed as ADMIN before the admin services create the stores,
        // people and rights.
        TestDb::installDataModule(db, QStringLiteral("ADMIN"));
        shop.store1 = DepartmentService::create(db, -1, store(QStringLiteral("S1"), QStringLiteral("东门店")));
        shop.store2 = DepartmentService::create(db, -1, store(QStringLiteral("S2"), QStringLiteral("西门店")));
        addPerson(db, QStringLiteral("P01"), QStringLiteral("王司机"), shop.store1, false, {});
        addPerson(db, QStringLiteral("P02"), QStringLiteral("李店员"), shop.store1, true, {shop.store1});
        addPerson(db, QStringLiteral("P03"), QStringLiteral("赵会计"), shop.store2, true, {shop.store1, shop.store2});
        // The counter clerk rents and looks after customers; the accountant
        // keeps the books and the staff records.
        grant(db, QStringLiteral("P02"), {200100, 201200, 300100, 102020});
        grant(db, QStringLiteral("P03"), {500100, 103030, 101010});
    }

    // Resets the data module to no user, clears the login flag and rights, and logs in with the
    // password from Startup::defaultOperatorPassword. Rights and parameters therefore come from
    // the database as they stand at this login.
    Outcome loginAs(const QString &entryText)
    {
        TestDb::installDataModule(db, QString());
        DM_data->LoggedIn = false;
        DM_data->RightsList.clear();
        LoginService::Attempt attempt(db);
        return attempt.login(entryText, Startup::defaultOperatorPassword());
    }

private slots:
    // All screens are registered once for the whole case, before any main window is built.
    void initTestCase() { registerAllScreens(); }
    void init()
    {
        shown.clear();
        Messages::setHandler([this](const Messages::Shown &s) {
            shown << s.text;
            return true;
        });
        db = TestDb::fresh();
        setUpShop();
    }
    void cleanup() { db.close(); }

    void operatorListOffersTheNewOperators()
    {
        // Entries have the form code|name, and the person saved without the operator mark must not
        // be offered.
        const QStringList entries = LoginService::operatorEntries(db);
        QVERIFY(entries.contains(QStringLiteral("P02|李店员")));
        QVERIFY(entries.contains(QStringLiteral("P03|赵会计")));
        QVERIFY(!entries.contains(QStringLiteral("P01|王司机")));   // not an operator
    }

    void operatorSeesWhatWasGranted_data()
    {
        QTest::addColumn<QString>("entryText");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("enabledEntries");
        QTest::addColumn<QStringList>("hiddenEntries");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("startPage");
        // scope holds %1 and %2 placeholders because the store IDs are known only after setUpShop.
        // startPage is the navigation page the main window must open on.
        QTest::newRow("counter clerk")
            << QStringLiteral("P02|李店员")
            << QStringList{QStringLiteral("【系统管理】"), QStringLiteral("【出租管理】"), QStringLiteral("【客户管理】"),
                           QStringLiteral("【基础设置】"), QStringLiteral("【帮助中心】")}
            << QStringList{QStringLiteral("数据字典"), QStringLiteral("修改密码")}
            << QStringList{QStringLiteral("操作日志"), QStringLiteral("系统设置"), QStringLiteral("现金银行"),
                           QStringLiteral("权限分配")}
            << QStringLiteral("DepartID IN (%1)") << 1;
        QTest::newRow("accountant")
            << QStringLiteral("P03|赵会计")
            << QStringList{QStringLiteral("【系统管理】"), QStringLiteral("【账务管理】"), QStringLiteral("【企业管理】"),
                           QStringLiteral("【帮助中心】")}
            << QStringList{QStringLiteral("操作日志"), QStringLiteral("人员信息"), QStringLiteral("修改密码")}
            << QStringList{QStringLiteral("权限分配"), QStringLiteral("数据备份"), QStringLiteral("部门设置"),
                           QStringLiteral("通讯录")}
            << QStringLiteral("DepartID IN (%1,%2)") << 4;
    }
    void operatorSeesWhatWasGranted()
    {
        QFETCH(QString, entryText);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, enabledEntries);
        QFETCH(QStringList, hiddenEntries);
        QFETCH(QString, scope);
        QFETCH(int, startPage);

        QCOMPARE(loginAs(entryText), Outcome::LoggedIn);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(DM_data->UserId, LoginService::idOfEntry(entryText));
        // The placeholders are filled with the real store IDs: store1 for the clerk, store1 and
        // store2 for the accountant.
        QCOMPARE(DepartScopeFilter, scope.contains(QLatin1String("%2")) ? scope.arg(shop.store1).arg(shop.store2)
                                                                          : scope.arg(shop.store1));
        // The stores the operator may see through the scope.
        const int visibleStores = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Department WHERE ") + DepartScopeFilter).toInt();
        QCOMPARE(visibleStores, scope.count(QLatin1Char('%')));

        TFrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(visibleMenus(w), menus);
        for (const QString &e : enabledEntries) {
            QAction *a = entry(w, e);
            QVERIFY2(a && a->isVisible() && a->isEnabled(), qPrintable(e));
        }
        for (const QString &e : hiddenEntries) {
            QAction *a = entry(w, e);
            QVERIFY2(a && !a->isVisible(), qPrintable(e));
        }
        QCOMPARE(w.currentNavPage(), startPage);
        w.hide();
    }

    // Pasting P03's rights onto P02 adds 101010, while P02's own 200100 stays. HasRight sees the
    // new right after P02 logs in again.
    void rightsChangedTakeEffectAtTheNextLogin()
    {
        QCOMPARE(loginAs(QStringLiteral("P02|李店员")), Outcome::LoggedIn);
        QVERIFY(!HasRight(101010));
        TestDb::installDataModule(db, QStringLiteral("ADMIN"));
        OperPowerService::pasteRights(db, QStringLiteral("P02"), QStringLiteral("P03"));
        QCOMPARE(loginAs(QStringLiteral("P02|李店员")), Outcome::LoggedIn);
        QVERIFY(HasRight(101010));
        QVERIFY(HasRight(200100));   // pasting keeps the operator's own rights
    }

    void parametersTakeEffectAtTheNextLogin()
    {
        // Setting SysID 34 to 3 makes the next login set MoneyFormatSpec to three decimals.
        Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = 3 WHERE SysID = 34"));
        QCOMPARE(loginAs(QStringLiteral("P02|李店员")), Outcome::LoggedIn);
        QCOMPARE(MoneyFormatSpec, QStringLiteral("%0.3f"));
    }
};

// QTEST_MAIN creates a QApplication, which TFrmMain needs as a widget window.
QTEST_MAIN(TestWalkthrough)
#include "tst_walkthrough.moc"

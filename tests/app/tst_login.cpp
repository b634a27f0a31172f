/*
 * Tests the login service and the windows built on it against a fresh test database for each test:
 * the operator list, login outcomes and failure counting, the master password, filling the session
 * with parameters, rights and department scope, the terminal check, the forced password change on
 * first login, the system record with its tracking URL, and the rules for changing passwords.
 * init() rebuilds the shared state before every test: a message handler that records texts in
 * g_shown, a new database installed as the data module, cleared session fields, three Sysbase
 * rows, two operators, and SYS.INI without its Self_Set and Security sections. Many tests first
 * call LoginService::Attempt, which only returns an Outcome and shows nothing, then drive
 * TFrm_login the way an operator would and check the messages it shows.
 */
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "shell/FrmLogin.h"
#include "core/IniFile.h"
#include "core/LoginService.h"
#include "ui/Messages.h"
#include "core/Passwords.h"
#include "core/Scrambler.h"
#include "core/Session.h"
#include "shell/Shell.h"
#include "shell/ShellDialogs.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using LoginService::Outcome;
// Registers Outcome so it can be used as a QTest data column.
Q_DECLARE_METATYPE(LoginService::Outcome)

namespace {
// Texts of all messages shown since init(), in the order they appeared.
QStringList g_shown;

// Replaces every Sysbase row; each pair is a SysID and its ValueInt.
void setParams(const Database &db, const QList<QPair<int, int>> &rows)
{
    Sql::exec(db, QStringLiteral("DELETE FROM Sysbase"));
    for (const auto &r : rows) Sql::exec(db, QStringLiteral("INSERT INTO Sysbase (SysID, ValueInt) VALUES (?, ?)"), {r.first, r.second});
}

void addOperator(const Database &db, const QString &id, const QString &name, const QString &password)
{
    // A hash takes a moment: each password is hashed once per run.
    static QHash<QString, QString> hashes;
    // The cache is keyed by password text, so operators sharing a password reuse one stored hash
    // string.
    if (!hashes.contains(password)) hashes.insert(password, Passwords::hash(password));
    Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES (?, ?, ?, 1)"),
              {id, name, hashes.value(password)});
}

// The four gps entries fill GpsCode, GpsType, GpsuserName and GpsPwr in that order; the default
// gives an empty code, type 0 and no user or password. The table is cleared first so exactly one
// record, Infocode 1, exists.
void setSystemRecord(const Database &db, const QString &version, const QVariantList &gps = {QString(), 0, QString(), QString()},
                     const QString &defCode = QString())
{
    Sql::exec(db, QStringLiteral("DELETE FROM SysSetInfo"));
    Sql::exec(db, QStringLiteral("INSERT INTO SysSetInfo (Infocode, SoftVision, DefCode, GpsCode, GpsType, GpsuserName, GpsPwr, Bcode) "
                                 "VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
              {version, defCode, gps[0], gps[1], gps[2], gps[3], QStringLiteral("b")});
}

// Reads SYS.INI from disk on every call, so it shows what a login actually saved.
QString logname()
{
    return IniFile(AppPaths::iniPath()).value(QStringLiteral("Self_Set"), QStringLiteral("Logname"));
}

// Only the hash is written; masterPassword checks that the plain text never appears in the file.
void setMasterPassword(const QString &password)
{
    IniFile ini(AppPaths::iniPath());
    ini.setValue(QStringLiteral("Security"), QStringLiteral("MasterPasswordHash"), Passwords::hash(password));
    ini.save();
}

// The login window as the operator uses it: typed list text and password,
// then the login button.
void typeAndLogIn(TFrm_login &w, const QString &listText, const QString &password)
{
    // Relies on the object names "id", "pwd" and "RzBitBtn1" of the login window's widgets.
    w.findChild<QComboBox *>(QStringLiteral("id"))->setEditText(listText);
    w.findChild<QLineEdit *>(QStringLiteral("pwd"))->setText(password);
    w.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
}
} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    Database db;

private slots:
    // Runs before every test function and before every data row, so no test sees another's
    // database, messages or session.
    void init()
    {
        g_shown.clear();
        Messages::setHandler([](const Messages::Shown &s) {
            g_shown << s.text;
            return true;
        });
        db = TestDb::fresh();
        TestDb::installDataModule(db, QString());
        DM_data->RightsList.clear();
        DM_data->SysParams.fill(0);
        DM_data->LoggedIn = false;
        // Three parameter rows; the second holds 0, which keeps the terminal check off for tests
        // that do not set their own parameters.
        setParams(db, {{1, 1}, {2, 0}, {34, 2}});
        // Z02 is added before Z01 so the operator list test can show that entries are ordered by
        // id, not by insertion.
        addOperator(db, QStringLiteral("Z02"), QStringLiteral("李四"), QStringLiteral("pw2"));
        addOperator(db, QStringLiteral("Z01"), QStringLiteral("张三"), QStringLiteral("pw1"));
        // Removes sections left by earlier tests, so logname() and the master password hash start
        // empty.
        IniFile ini(AppPaths::iniPath());
        ini.removeSection(QStringLiteral("Self_Set"));
        ini.removeSection(QStringLiteral("Security"));
        ini.save();
    }
    void cleanup() { db.close(); }

    void operatorList()
    {
        // Entries read "id|name"; the last two are the added operators ordered by id, and the
        // administrator from the test database is also listed.
        const QStringList entries = LoginService::operatorEntries(db);
        QCOMPARE(entries.mid(entries.size() - 2), (QStringList{QStringLiteral("Z01|张三"), QStringLiteral("Z02|李四")}));
        QVERIFY(entries.contains(QStringLiteral("ADMIN|系统管理员")));
        // idOfEntry trims the part before '|'; nameOfEntry keeps at most the first ten characters
        // of the name; text without '|' is taken whole as the id.
        QCOMPARE(LoginService::idOfEntry(QStringLiteral(" Z01 |张三")), QStringLiteral("Z01"));
        QCOMPARE(LoginService::nameOfEntry(QStringLiteral("Z01|一二三四五六七八九十十一")), QStringLiteral("一二三四五六七八九十"));
        QCOMPARE(LoginService::idOfEntry(QStringLiteral("Z02")), QStringLiteral("Z02"));
    }

    void loginOutcomes_data()
    {
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        // The quote row checks that text able to alter an SQL condition is looked up as a plain id
        // and finds nobody, giving the same refusal as an unknown operator.
        QTest::newRow("blank operator") << QStringLiteral("  ") << QStringLiteral("pw1") << Outcome::EmptyUser << QStringLiteral("用户名不能为空！");
        QTest::newRow("blank password") << QStringLiteral("Z01|张三") << QStringLiteral(" ") << Outcome::EmptyPassword << QStringLiteral("密码不能为空！");
        QTest::newRow("wrong password") << QStringLiteral("Z01|张三") << QStringLiteral("pw2") << Outcome::WrongPassword
                                        << QStringLiteral("用户名或密码错误，请重新输入！");
        QTest::newRow("unknown operator") << QStringLiteral("Z99|某人") << QStringLiteral("pw1") << Outcome::WrongPassword
                                          << QStringLiteral("用户名或密码错误，请重新输入！");
        QTest::newRow("quote in the id") << QStringLiteral("Z01' OR '1'='1|x") << QStringLiteral("pw1") << Outcome::WrongPassword
                                         << QStringLiteral("用户名或密码错误，请重新输入！");
        QTest::newRow("right password") << QStringLiteral("Z01|张三") << QStringLiteral("pw1") << Outcome::LoggedIn << QString();
        QTest::newRow("typed id") << QStringLiteral("Z02") << QStringLiteral("pw2") << Outcome::LoggedIn << QString();
        QTest::newRow("administrator") << QStringLiteral("ADMIN|系统管理员") << QString::fromLatin1(TestDb::adminPassword) << Outcome::LoggedIn << QString();
        QTest::newRow("no master password without the setting") << QStringLiteral("ADMIN|系统管理员") << QStringLiteral("vd8admin")
                                                                << Outcome::WrongPassword << QStringLiteral("用户名或密码错误，请重新输入！");
    }
    // Each row runs twice: through the service, which must show nothing, and through the window,
    // which must show the row's message and accept only a successful login.
    void loginOutcomes()
    {
        QFETCH(QString, listText);
        QFETCH(QString, password);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        // The service only answers; the window shows the message.
        LoginService::Attempt attempt(db);
        QCOMPARE(attempt.login(listText, password), outcome);
        QVERIFY(g_shown.isEmpty());
        // LoggedIn is set only on success, and only then is Logname saved, as the trimmed list
        // text.
        QCOMPARE(DM_data->LoggedIn, outcome == Outcome::LoggedIn);
        if (outcome == Outcome::LoggedIn) {
            QCOMPARE(DM_data->UserId, LoginService::idOfEntry(listText));
            QCOMPARE(logname(), listText.trimmed());
        } else {
            QVERIFY(logname().isEmpty());
        }

        // Reset so the window's own run decides LoggedIn.
        DM_data->LoggedIn = false;
        TFrm_login w(db);
        typeAndLogIn(w, listText, password);
        QCOMPARE(g_shown, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(w.result(), outcome == Outcome::LoggedIn ? int(QDialog::Accepted) : 0);
        QCOMPARE(DM_data->LoggedIn, outcome == Outcome::LoggedIn);
        // One failed attempt does not end the program.
        QVERIFY(!w.terminated());
    }

    // An operator whose id is exactly "admin" is treated as the administrator: the terminal check
    // is skipped even though it is switched on, no rights are listed yet any right is granted, all
    // special flags are set, and the department scope stays unrestricted despite a scope row.
    void lowerCaseAdminIsTheAdministrator()
    {
        addOperator(db, QStringLiteral("admin"), QStringLiteral("小管"), QStringLiteral("own"));
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES ('admin', 3, 0)"));
        setParams(db, {{1, 1}, {2, 1}});   // terminal check on: the administrator skips it
        LoginService::Attempt attempt(db);
        QCOMPARE(attempt.login(QStringLiteral("admin|小管"), QStringLiteral("own")), Outcome::LoggedIn);
        QVERIFY(DM_data->RightsList.isEmpty());
        QVERIFY(HasRight(987654));
        QVERIFY(DM_data->CanExport && DM_data->OwnDocsOnly && DM_data->RentalRights.value(200113));
        QCOMPARE(DepartScopeFilter, QStringLiteral("DepartID <> 0"));   // exactly "admin": unrestricted
    }

    // The master password exists only when SYS.INI holds its hash, and
    // opens only the administrator.
    void masterPassword_data()
    {
        QTest::addColumn<QString>("configured");   // empty: no key
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("no key: the old built-in value") << QString() << QStringLiteral("ADMIN") << QStringLiteral("vd8admin") << Outcome::WrongPassword;
        QTest::newRow("no key, lower-case admin") << QString() << QStringLiteral("admin|小管") << QStringLiteral("vd8admin") << Outcome::WrongPassword;
        QTest::newRow("configured") << QStringLiteral("n3wmastr") << QStringLiteral("ADMIN") << QStringLiteral("n3wmastr") << Outcome::LoggedIn;
        QTest::newRow("configured, lower-case admin") << QStringLiteral("n3wmastr") << QStringLiteral("admin|小管") << QStringLiteral("n3wmastr") << Outcome::LoggedIn;
        QTest::newRow("configured: the old value no longer") << QStringLiteral("n3wmastr") << QStringLiteral("ADMIN") << QStringLiteral("vd8admin") << Outcome::WrongPassword;
        QTest::newRow("configured, another operator") << QStringLiteral("n3wmastr") << QStringLiteral("Z01|张三") << QStringLiteral("n3wmastr") << Outcome::WrongPassword;
    }
    void masterPassword()
    {
        QFETCH(QString, configured);
        QFETCH(QString, listText);
        QFETCH(QString, password);
        QFETCH(Outcome, outcome);
        addOperator(db, QStringLiteral("admin"), QStringLiteral("小管"), QStringLiteral("own"));
        if (!configured.isEmpty()) setMasterPassword(configured);
        // masterPasswordHash() is empty exactly when no hash was configured.
        QCOMPARE(LoginService::masterPasswordHash().isEmpty(), configured.isEmpty());
        LoginService::Attempt attempt(db);
        QCOMPARE(attempt.login(listText, password), outcome);
        // Whatever the outcome, the typed password never appears in SYS.INI.
        QVERIFY(!IniFile(AppPaths::iniPath()).toText().contains(password));
    }

    // WrongPassword counts as a failure and EmptyUser does not, so after two counted failures the
    // third returns TooManyFailures instead of WrongPassword; resetFailures() starts the count
    // again.
    void thirdFailureEndsTheProgram()
    {
        LoginService::Attempt attempt(db);
        QCOMPARE(attempt.login(QStringLiteral("Z01|张三"), QStringLiteral("x")), Outcome::WrongPassword);
        QCOMPARE(attempt.login(QStringLiteral(""), QStringLiteral("x")), Outcome::EmptyUser);   // not a failure
        QCOMPARE(attempt.login(QStringLiteral("Z02|李四"), QStringLiteral("x")), Outcome::WrongPassword);
        QCOMPARE(attempt.failures(), 2);
        QCOMPARE(attempt.login(QStringLiteral("Z01|张三"), QStringLiteral("y")), Outcome::TooManyFailures);
        QVERIFY(g_shown.isEmpty());
        attempt.resetFailures();   // the screen shown again
        QCOMPARE(attempt.login(QStringLiteral("Z01|张三"), QStringLiteral("y")), Outcome::WrongPassword);

        TFrm_login w(db);
        // Three wrong clicks give four messages: the wrong-password text after each click, then on
        // the third the three-failures text, after which the window is terminated and rejected.
        for (int i = 0; i < 3; ++i) typeAndLogIn(w, QStringLiteral("Z01|张三"), QStringLiteral("x"));
        QCOMPARE(g_shown.mid(2), (QStringList{QStringLiteral("用户名或密码错误，请重新输入！"),
                                              QStringLiteral("你输入的密码错误次数已达三次，请退出！")}));
        QVERIFY(w.terminated());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // A database error is neither a failure nor a reason to end: the service returns DatabaseError
    // silently, and the window shows a general error text with its failure count still 0.
    void databaseErrorLetsTheOperatorRetry()
    {
        LoginService::Attempt attempt(db);
        Database broken = TestDb::fresh();
        LoginService::Attempt brokenAttempt(broken);
        Sql::exec(broken, QStringLiteral("DROP TABLE Z_sys_user"));
        QCOMPARE(brokenAttempt.login(QStringLiteral("Z01"), QStringLiteral("pw1")), Outcome::DatabaseError);
        QVERIFY(g_shown.isEmpty());
        QCOMPARE(brokenAttempt.failures(), 0);
        TFrm_login w(broken);
        typeAndLogIn(w, QStringLiteral("Z01"), QStringLiteral("pw1"));
        QCOMPARE(g_shown, QStringList{QStringLiteral("系统出现异常，请联系管理员！")});
        QCOMPARE(w.failures(), 0);
        QVERIFY(!w.terminated());
        broken.close();
    }

    void parametersFollowRowOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("more than a hundred rows, gaps in the numbers") << 120;
        QTest::newRow("fewer rows") << 3;
    }
    void parametersFollowRowOrder()
    {
        QFETCH(int, rows);
        // Slot 2 (terminal check) off, slot 34 (money decimals) 4, the rest 1000 + slot.
        auto value = [](int slot) { return slot == 2 ? 0 : slot == 34 ? 4 : 1000 + slot; };
        QList<QPair<int, int>> params;
        // SysIDs go 3, 6, 9 and so on, so the numbers have gaps; slot i receives the value of the
        // i-th row in order.
        for (int i = 1; i <= rows; ++i) params << qMakePair(i * 3, value(i));   // SysIDs 3, 6, 9 ...
        setParams(db, params);
        // Every slot starts at 7, so any slot fillSession leaves alone keeps that value.
        DM_data->SysParams.fill(7);
        QVERIFY(LoginService::fillSession(db, QStringLiteral("Z01"), QStringLiteral("张三")));
        QCOMPARE(DM_data->SysParams[0], 7);   // FollowUpFromReminder is not a parameter
        for (int slot = 1; slot <= 100; ++slot) {
            // Slots past the number of rows are set to 0 rather than keeping 7.
            const int expected = slot > rows ? 0 : value(slot);
            QCOMPARE(DM_data->SysParams[size_t(slot)], expected);
        }
        // Slot 3 holds the third row, SysID 9, whose value is 1003; with only three rows this
        // still holds.
        QCOMPARE(GetSysParam(3), rows >= 3 ? 1003 : 0);   // slot 3 holds the row of SysID 9
        // Only with more than 34 rows does slot 34 exist and switch money to four decimals;
        // otherwise the two-decimal display format is expected.
        if (rows > 34) {
            QCOMPARE(MoneyDecimals, 4);
            QCOMPARE(MoneyFormatSpec, QStringLiteral("%0.4f"));
            QCOMPARE(MoneyDisplayFormat, QStringLiteral("#0.0000"));
        } else {
            QCOMPARE(MoneyDisplayFormat, QStringLiteral("#0.00"));
        }
    }

    // Links Z01 to a new department with user class 5, grants five rights and adds scope rows:
    // departments 5 and 2 with Typeflag 0, department 9 with Typeflag 1.
    void operatorSession()
    {
        const qint64 shop = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('D1', '一店', 3)"),
                                          {}, QStringLiteral("DepartID"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, UserClass) VALUES ('Z01', '张三', ?, 5)"), {shop});
        for (int right : {104020, 104060, 600100, 200101, 104010})
            Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('Z01', ?)"), {right});
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES ('Z01', 5, 0), ('Z01', 2, 0), ('Z01', 9, 1)"));
        QVERIFY(LoginService::fillSession(db, QStringLiteral("Z01"), QStringLiteral("张三")));
        QCOMPARE(DM_data->RightsList.size(), 5);
        // Rights are stored wrapped in commas, such as ",104020,", so HasRight matches whole
        // numbers only and 1040 or 10401 do not match 104020.
        QVERIFY(DM_data->RightsList.contains(QStringLiteral(",104020,")));
        QCOMPARE(DM_data->DepartId, int(shop));
        QCOMPARE(DM_data->DepartName, QStringLiteral("一店"));
        QCOMPARE(DM_data->DepartFlag, 3);
        QCOMPARE(DM_data->UserClass, 5);
        QVERIFY(DM_data->CanExport && DM_data->OwnDocsOnly && DM_data->CanViewOverdue);
        QVERIFY(!DM_data->CanSeeCost && !DM_data->ShowReminders && !DM_data->CanViewNoFollowUp);
        QVERIFY(DM_data->RentalRights.value(200101));
        QVERIFY(!DM_data->RentalRights.value(200102));
        // RentalRights always holds 16 entries, each true only when its right was granted.
        QCOMPARE(DM_data->RentalRights.size(), 16);
        QVERIFY(!HasRight(1040));
        QVERIFY(!HasRight(10401));
        QVERIFY(HasRight(0));
        // Only the Typeflag 0 rows enter the scope, and the ids come out in ascending order: 2
        // then 5.
        QCOMPARE(DepartScopeFilter, QStringLiteral("DepartID IN (2,5)"));
    }

    // Without a staff row, fillSession resets the department to -1, clears its name, sets the flag
    // to -1 and the user class to 0, and with no scope rows the filter is unrestricted.
    void operatorWithoutStaffRecord()
    {
        DM_data->DepartId = 4;
        QVERIFY(LoginService::fillSession(db, QStringLiteral("Z02"), QStringLiteral("李四")));
        QCOMPARE(DM_data->DepartId, -1);
        QCOMPARE(DM_data->DepartName, QString());
        QCOMPARE(DM_data->DepartFlag, -1);
        QCOMPARE(DM_data->UserClass, 0);
        QCOMPARE(DepartScopeFilter, QStringLiteral("DepartID <> 0"));
    }

    void departScope_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QString>("filter");
        // Only exactly "admin" stays unrestricted when scope rows exist; "ADMIN" is restricted by
        // its rows and unrestricted only without them. Rows are inserted as 7 then 4 and the
        // filter lists 4,7.
        QTest::newRow("admin exactly, with rows") << QStringLiteral("admin") << true << QStringLiteral("DepartID <> 0");
        QTest::newRow("ADMIN without rows") << QStringLiteral("ADMIN") << false << QStringLiteral("DepartID <> 0");
        QTest::newRow("ADMIN with rows") << QStringLiteral("ADMIN") << true << QStringLiteral("DepartID IN (4,7)");
        QTest::newRow("operator with rows") << QStringLiteral("Z01") << true << QStringLiteral("DepartID IN (4,7)");
    }
    void departScope()
    {
        QFETCH(QString, userId);
        QFETCH(bool, withRows);
        QFETCH(QString, filter);
        if (withRows)
            Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, 7, 0), (?, 4, 0)"), {userId, userId});
        DM_data->UserId = userId;
        QCOMPARE(GetDepartScopeFilter(), filter);
        // Either spelling of the administrator id passes HasRight for an arbitrary right; other
        // operators do not.
        QVERIFY(HasRight(123456) == (userId.toUpper() == QLatin1String("ADMIN")));
    }

    // With the terminal check on, a row for this computer with a blank list admits anyone, a list
    // naming the operator admits them, and a list naming someone else or no row at all refuses,
    // each with its own message.
    void terminalCheck_data()
    {
        QTest::addColumn<QString>("userList");   // "-" = no row for this computer
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("computer not listed") << QStringLiteral("-") << Outcome::TerminalRefused << QStringLiteral("此电脑未开通使用权限，请联系管理员!");
        QTest::newRow("any operator") << QStringLiteral(" ") << Outcome::LoggedIn << QString();
        QTest::newRow("this operator") << QStringLiteral("Z01") << Outcome::LoggedIn << QString();
        QTest::newRow("another operator") << QStringLiteral("Z02") << Outcome::TerminalRefused
                                          << QStringLiteral("本操作员无权限在此电脑上登录，请联系管理员!");
    }
    void terminalCheck()
    {
        QFETCH(QString, userList);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        setParams(db, {{1, 1}, {2, 1}});
        if (userList != QLatin1String("-"))
            Sql::exec(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan, UserList) VALUES (?, ?)"), {GetComputerNameText(), userList});
        Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('Z01', 104020)"));
        LoginService::Attempt attempt(db);
        QCOMPARE(attempt.login(QStringLiteral("Z01|张三"), QStringLiteral("pw1")), outcome);
        QCOMPARE(DM_data->LoggedIn, outcome == Outcome::LoggedIn);
        QCOMPARE(terminalRefusalText(attempt.terminalRefusal()), message);
        // On refusal no rights are loaded and Logname is not saved.
        QCOMPARE(DM_data->RightsList.isEmpty(), outcome != Outcome::LoggedIn);
        QCOMPARE(logname().isEmpty(), outcome != Outcome::LoggedIn);
        QVERIFY(g_shown.isEmpty());

        // The window shows the refusal and closes with OK; the program then ends.
        TFrm_login w(db);
        typeAndLogIn(w, QStringLiteral("Z01|张三"), QStringLiteral("pw1"));
        QCOMPARE(g_shown, message.isEmpty() ? QStringList{} : QStringList{message});
        // The window accepts in every row, including after showing a refusal.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(DM_data->LoggedIn, outcome == Outcome::LoggedIn);
    }

    // A database error while the session is filled (after the password was
    // accepted) shows the error, keeps the login window and leaves nobody
    // logged in; once the database is back the operator gets in.
    void sessionFillFailureKeepsTheLoginWindow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("terminalCheck");
        QTest::newRow("settings") << QStringLiteral("Sysbase") << false;
        QTest::newRow("terminal check") << QStringLiteral("UserSysOk") << true;
        QTest::newRow("rights") << QStringLiteral("UserPower") << false;
        QTest::newRow("staff") << QStringLiteral("DepartPeson") << false;
        QTest::newRow("scope") << QStringLiteral("DataGuanxia") << false;
    }
    // Renaming one table breaks a single step of filling the session. The service lets DbError
    // escape and leaves nobody logged in; the window catches it, shows one message naming the
    // table, writes the error log, counts no failure and stays open. After the table is renamed
    // back, the same window logs in without a further message.
    void sessionFillFailureKeepsTheLoginWindow()
    {
        QFETCH(QString, table);
        QFETCH(bool, terminalCheck);
        if (terminalCheck) {
            setParams(db, {{1, 1}, {2, 1}});
            Sql::exec(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan, UserList) VALUES (?, '')"), {GetComputerNameText()});
        }
        Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('Z01', 104020)"));
        Sql::exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table));

        LoginService::Attempt attempt(db);
        QVERIFY_THROWS_EXCEPTION(DbError, attempt.login(QStringLiteral("Z01|张三"), QStringLiteral("pw1")));
        QVERIFY(!DM_data->LoggedIn);
        QVERIFY(DM_data->RightsList.isEmpty());
        QVERIFY(!HasRight(104020));
        QVERIFY(g_shown.isEmpty());

        TFrm_login w(db);
        typeAndLogIn(w, QStringLiteral("Z01|张三"), QStringLiteral("pw1"));
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown.first().contains(table, Qt::CaseInsensitive), qPrintable(g_shown.first()));
        QCOMPARE(w.result(), 0);   // still open
        QVERIFY(!w.terminated());
        QCOMPARE(w.failures(), 0);
        QVERIFY(!DM_data->LoggedIn);
        QVERIFY(logname().isEmpty());
        QVERIFY(TestDb::todaysErrorLog().contains(QStringLiteral("出错模块  :  Ulogin")));

        Sql::exec(db, QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table));
        typeAndLogIn(w, QStringLiteral("Z01|张三"), QStringLiteral("pw1"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(DM_data->LoggedIn);
        QVERIFY(HasRight(104020));
        QCOMPARE(g_shown.size(), 1);
    }

    // A password change is demanded only when the administrator, as "ADMIN" or "admin", logs in
    // with the default password; another operator with the default password is not asked.
    void onlyTheAdministratorWithTheDefaultPasswordMustChangeIt_data()
    {
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("required");
        const QString dflt = Passwords::defaultPassword();
        QTest::newRow("administrator, default password") << QStringLiteral("ADMIN|系统管理员") << dflt << true;
        QTest::newRow("lower-case admin, default password") << QStringLiteral("admin|小管") << dflt << true;
        QTest::newRow("administrator, own password") << QStringLiteral("ADMIN|系统管理员") << QStringLiteral("s3cret") << false;
        QTest::newRow("operator, default password") << QStringLiteral("Z03|王五") << dflt << false;
    }
    void onlyTheAdministratorWithTheDefaultPasswordMustChangeIt()
    {
        QFETCH(QString, listText);
        QFETCH(QString, password);
        QFETCH(bool, required);
        addOperator(db, QStringLiteral("admin"), QStringLiteral("小管"), Passwords::defaultPassword());
        addOperator(db, QStringLiteral("Z03"), QStringLiteral("王五"), Passwords::defaultPassword());
        if (password == QLatin1String("s3cret"))
            Sql::exec(db, QStringLiteral("UPDATE Z_sys_user SET pwd = ? WHERE C_userid = 'ADMIN'"), {Passwords::hash(password)});
        TFrm_login w(db);
        typeAndLogIn(w, listText, password);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.passwordChangeRequired(), required);
    }

    // The first login's change-password window: only the administrator's
    // own row, the default password refused, Accepted once a new one is set.
    void firstLoginWindowSetsANewPassword()
    {
        // With the second argument true the window lists only the logged-in administrator's row.
        DM_data->UserId = QStringLiteral("ADMIN");
        Tfrm_changepwd w(nullptr, true);
        auto *grid = w.findChild<QTableWidget *>(QStringLiteral("RzDBGrid1"));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("ADMIN"));
        auto *newPw = w.findChild<QLineEdit *>(QStringLiteral("Edit3"));
        auto *confirm = w.findChild<QLineEdit *>(QStringLiteral("Edit4"));
        auto *ok = w.findChild<QPushButton *>(QStringLiteral("btnOk"));
        // Setting the default password again is refused and the window stays open.
        newPw->setText(Passwords::defaultPassword());
        confirm->setText(Passwords::defaultPassword());
        ok->click();
        QCOMPARE(g_shown, QStringList{QStringLiteral("新密码不能与初始密码相同！")});
        QCOMPARE(w.result(), 0);

        // A 65-character text is cut to 64 by the edit fields; saving it succeeds, the
        // 64-character password is then accepted and the default one no longer is.
        const QString longPw = QStringLiteral("a-long-passphrase-0123456789-0123456789-0123456789-0123456789-xyz");
        QCOMPARE(longPw.size(), 65);
        newPw->setText(longPw);
        confirm->setText(longPw);
        QCOMPARE(newPw->text(), longPw.left(64));   // up to 64 characters
        ok->click();
        QCOMPARE(g_shown.last(), QStringLiteral("密码修改成功！"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(LoginService::passwordAccepted(db, QStringLiteral("ADMIN"), longPw.left(64)));
        QVERIFY(!LoginService::passwordAccepted(db, QStringLiteral("ADMIN"), Passwords::defaultPassword()));
    }

    // Closing the first login's window ends the program; setting a password
    // lets the main window open.
    void firstLoginWindowDecidesWhetherTheProgramGoesOn_data()
    {
        QTest::addColumn<bool>("setPassword");
        QTest::newRow("closed") << false;
        QTest::newRow("new password set") << true;
    }
    void firstLoginWindowDecidesWhetherTheProgramGoesOn()
    {
        QFETCH(bool, setPassword);
        DM_data->UserId = QStringLiteral("ADMIN");
        // requireNewPassword shows the dialog modally; the zero-delay timer runs this lambda
        // inside the dialog's event loop, where it is the active modal widget.
        QTimer::singleShot(0, [setPassword] {
            auto *dlg = qobject_cast<Tfrm_changepwd *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            if (!setPassword) {
                dlg->close();
                return;
            }
            dlg->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("n3w-pass"));
            dlg->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("n3w-pass"));
            dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        // Closing the dialog returns false and leaves the password unchanged; setting a password
        // returns true and stores it.
        QCOMPARE(Shell::requireNewPassword(), setPassword);
        QCOMPARE(LoginService::passwordAccepted(db, QStringLiteral("ADMIN"), QStringLiteral("n3w-pass")), setPassword);
    }

    void passwordsUpToSixtyFourCharacters()
    {
        TFrm_login login(db);
        QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("pwd"))->maxLength(), 64);
        DM_data->UserId = QStringLiteral("Z01");
        Tfrm_changepwd change;
        for (const char *name : {"Edit2", "Edit3", "Edit4"})
            QCOMPARE(change.findChild<QLineEdit *>(QLatin1String(name))->maxLength(), 64);
        // The name field holds up to 10 characters, unlike the password fields.
        QCOMPARE(change.findChild<QLineEdit *>(QStringLiteral("Edit1"))->maxLength(), 10);   // the operator's name

        const QString pw64(64, QLatin1Char('p'));
        // The service refuses a 65-character password on its own, without the window's length
        // limit, and returns an empty string when the change succeeds.
        QCOMPARE(LoginService::changePassword(db, QStringLiteral("Z01"), QStringLiteral("Z01"), QStringLiteral("pw1"),
                                              pw64 + QLatin1Char('p'), pw64 + QLatin1Char('p')),
                 QStringLiteral("新密码不能超过64个字符！"));
        QCOMPARE(LoginService::changePassword(db, QStringLiteral("Z01"), QStringLiteral("Z01"), QStringLiteral("pw1"), pw64, pw64),
                 QString());
        LoginService::Attempt attempt(db);
        QCOMPARE(attempt.login(QStringLiteral("Z01|张三"), pw64), Outcome::LoggedIn);
    }

    void systemRecord()
    {
        // DefCode and the tracking password are stored scrambled with CryptPassword and read back
        // as plain text.
        setSystemRecord(db, QStringLiteral("2.0.200306"), {QString(), 0, QStringLiteral("shop 1"), CryptPassword(QStringLiteral("p&w=1"), 0)},
                        CryptPassword(QStringLiteral("A-123"), 0));
        auto r = LoginService::readSystemRecord(db);
        QVERIFY(LoginService::versionMatches(r, QStringLiteral("2.0.200306")));
        QCOMPARE(r.defCodeText, QStringLiteral("A-123"));
        // User name and password are percent-encoded in the query: "shop 1" becomes shop%201 and
        // "p&w=1" becomes p%26w%3D1.
        QCOMPARE(r.gpsUrl, LoginService::trackingServiceBase() + QStringLiteral("gps?userName=shop%201&password=p%26w%3D1"));

        setSystemRecord(db, QStringLiteral("2.0.200101"));
        r = LoginService::readSystemRecord(db);
        QVERIFY(!LoginService::versionMatches(r, QStringLiteral("2.0.200306")));
        // An empty DefCode reads as "1", and with no tracking password no URL is built.
        QCOMPARE(r.defCodeText, QStringLiteral("1"));
        QCOMPARE(r.gpsUrl, QString());

        Sql::exec(db, QStringLiteral("DELETE FROM SysSetInfo"));
        // With no record at all the version never matches.
        QVERIFY(!LoginService::versionMatches(LoginService::readSystemRecord(db), QStringLiteral("2.0.200306")));
    }

    void gpsUrl_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("url");
        const QString base = LoginService::trackingServiceBase();
        // A non-empty code is trimmed and used as the whole address; otherwise type 0 with a
        // password builds the service URL, and no password or another type gives an empty string.
        QTest::newRow("ready address") << QStringLiteral(" http://x/y ") << 0 << QStringLiteral("u") << QStringLiteral("p") << QStringLiteral("http://x/y");
        QTest::newRow("built-in service") << QString() << 0 << QStringLiteral("u") << QStringLiteral("p") << base + QStringLiteral("gps?userName=u&password=p");
        QTest::newRow("no password") << QString() << 0 << QStringLiteral("u") << QString() << QString();
        QTest::newRow("another service") << QString() << 1 << QStringLiteral("u") << QStringLiteral("p") << QString();
    }
    void gpsUrl()
    {
        QFETCH(QString, code);
        QFETCH(int, type);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, url);
        QCOMPARE(LoginService::buildGpsUrl(code, type, user, password), url);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        auto row = [](const char *name, const QList<const char *> &v) {
            QTest::newRow(name) << QString::fromUtf8(v[0]) << QString::fromUtf8(v[1]) << QString::fromUtf8(v[2])
                                << QString::fromUtf8(v[3]) << QString::fromUtf8(v[4]) << QString::fromUtf8(v[5]);
        };
        // The administrator may change any operator's password without the old one; an operator
        // may change only their own and must give the right old password. Lower-case "admin"
        // counts as the administrator at login but not here.
        row("administrator, no old password", {"ADMIN", "Z01", "", "new1", "new1", ""});
        row("operator, own, right old", {"Z01", "Z01", "pw1", "new1", "new1", ""});
        row("operator, wrong old", {"Z01", "Z01", "pw2", "new1", "new1", "原密码错误！"});
        row("operator, someone else", {"Z01", "Z02", "pw2", "new1", "new1", "只能修改自己的密码！"});
        row("lower-case admin is not the administrator here", {"admin", "Z01", "", "new1", "new1", "只能修改自己的密码！"});
        row("nothing selected", {"ADMIN", "", "", "new1", "new1", "请先选择要修改密码的操作员！"});
        row("blank new", {"ADMIN", "Z01", "", " ", " ", "新密码不能为空！"});
        row("confirmation differs", {"Z01", "Z01", "pw1", "new1", "new2", "两次输入的新密码不一致！"});
    }
    void changePassword()
    {
        QFETCH(QString, session);
        QFETCH(QString, target);
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        // The returned text is empty on success and the refusal message otherwise.
        QCOMPARE(LoginService::changePassword(db, session, target, oldPw, newPw, confirm), message);
        const bool changed = message.isEmpty();
        // Z01 accepts new1 exactly when the change went through and keeps pw1 otherwise, and the
        // stored value is an argon2id hash string in every case.
        QCOMPARE(LoginService::passwordAccepted(db, QStringLiteral("Z01"), QStringLiteral("new1")), changed);
        QCOMPARE(LoginService::passwordAccepted(db, QStringLiteral("Z01"), QStringLiteral("pw1")), !changed);
        const QString stored = Sql::scalar(db, QStringLiteral("SELECT pwd FROM Z_sys_user WHERE C_userid = 'Z01'")).toString();
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    }

    void operatorsForChangePassword()
    {
        // The administrator gets every operator, at least ADMIN, Z01 and Z02; any other operator
        // gets only their own row.
        const auto all = LoginService::operatorsFor(db, QStringLiteral("ADMIN"));
        QVERIFY(all.size() >= 3);
        QVERIFY(std::any_of(all.begin(), all.end(), [](const auto &r) { return r.userId == QLatin1String("Z02"); }));
        const auto own = LoginService::operatorsFor(db, QStringLiteral("Z02"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().userName, QStringLiteral("李四"));
    }
};

// Creates a QApplication, which the login and change-password windows need.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"

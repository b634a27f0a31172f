/*
 * Data-driven Qt tests of the session helpers: HasRight, GetDepartScopeFilter, GetSysParam,
 * CheckTerminalAccess, ReportError and write_sys_log. Each test sets fields on DM_data, inserts
 * rows with Sql::exec on db, or both, then calls one helper. It then compares the result, the rows
 * or log file the helper wrote, and the message boxes collected in shown. Every test, and every
 * row of a data-driven test, is wrapped in its own startSession and endSession pair.
 */
#include "SessionTest.h"

#include "core/AppPaths.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Session.h"
#include "ui/CommonDialogs.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Rights, data scope, parameters, the terminal check, the error log and the
// operation log.
class TestSession : public SessionTest {
    Q_OBJECT


private slots:
    // QtTest calls init before each row of a data-driven test and cleanup after it, so every row
    // gets a fresh startSession/endSession pair rather than sharing one per function.
    void init() { startSession(); }

    void cleanup() { endSession(); }

    // The rights strings wrap each code in commas, and the expected results allow only a
    // whole-code match: 1040, 10401 and 1040100 all fail against ",104010,". Any line of the list
    // can grant a right. Right 0 passes with an empty list, and the user id ADMIN passes in any
    // letter case.
    void hasRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("granted");
        const QStringList r104010{QStringLiteral(",104010,")};
        QTest::newRow("listed right") << "0001" << r104010 << 104010 << true;
        QTest::newRow("prefix 1040 not granted") << "0001" << r104010 << 1040 << false;
        QTest::newRow("prefix 10401 not granted") << "0001" << r104010 << 10401 << false;
        QTest::newRow("longer 1040100 not granted") << "0001" << r104010 << 1040100 << false;
        QTest::newRow("second line") << "0001" << QStringList{QStringLiteral(",100100,"), QStringLiteral(",200101,")} << 200101 << true;
        QTest::newRow("right 0 for everyone") << "0001" << QStringList() << 0 << true;
        QTest::newRow("ADMIN") << "ADMIN" << QStringList() << 300101 << true;
        QTest::newRow("admin lower case") << "admin" << QStringList() << 300101 << true;
        QTest::newRow("Admin mixed case") << "Admin" << QStringList() << 300101 << true;
        QTest::newRow("no rights") << "0001" << QStringList() << 300101 << false;
    }

    // User and rights are set on DM_data directly, without a login, so HasRight is checked against
    // exactly the row's list.
    void hasRight()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, rights);
        QFETCH(int, right);
        QFETCH(bool, granted);
        DM_data->UserId = user;
        DM_data->RightsList = rights;
        QCOMPARE(HasRight(right), granted);
    }

    // The expected filters show that the admin shortcut is case-sensitive, unlike HasRight.
    // Lower-case admin is unrestricted (DepartID <> 0) even with scope rows, while ADMIN with rows
    // is restricted like any operator. Anyone without Typeflag 0 rows is unrestricted.
    void departScopeFilter_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<int>>("departs");
        QTest::addColumn<QString>("filter");
        QTest::newRow("exact admin unrestricted despite rows") << "admin" << QList<int>{3} << "DepartID <> 0";
        QTest::newRow("ADMIN without rows") << "ADMIN" << QList<int>() << "DepartID <> 0";
        QTest::newRow("ADMIN with rows is restricted") << "ADMIN" << QList<int>{2, 5} << "DepartID IN (2,5)";
        QTest::newRow("operator with rows") << "0007" << QList<int>{4} << "DepartID IN (4)";
        QTest::newRow("operator without rows") << "0007" << QList<int>() << "DepartID <> 0";
    }

    void departScopeFilter()
    {
        QFETCH(QString, user);
        QFETCH(QList<int>, departs);
        QFETCH(QString, filter);
        // Scope rows are DataGuanxia rows with Typeflag 0 under the user code; the expected list
        // (2,5) follows insertion order.
        for (int d : departs)
            Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, ?, 0)"), {user, d});
        // A voucher-store row (Typeflag 1) under the same code is not data scope.
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, 99, 1)"), {user});
        // The user is set after the rows exist, and the filter is built for DM_data->UserId at the
        // moment of the call.
        DM_data->UserId = user;
        QCOMPARE(GetDepartScopeFilter(), filter);
    }

    // A value in DM_data->SysParams wins over Sysbase: 100 is cached as 42, so the table's 7 is
    // ignored. Uncached 101 is read from the table on every call, giving 9 and then 11 after the
    // UPDATE. A SysID with no row gives 0.
    void sysParamCacheAndTable()
    {
        // Any existing rows for these ids are removed first, so the inserts below cannot clash and
        // the table values are known.
        Sql::exec(db, QStringLiteral("DELETE FROM Sysbase WHERE SysID IN (100, 101)"));
        Sql::exec(db, QStringLiteral("INSERT INTO Sysbase (SysID, Name, ValueInt) VALUES (100, 'p100', 7)"));
        Sql::exec(db, QStringLiteral("INSERT INTO Sysbase (SysID, Name, ValueInt) VALUES (101, 'p101', 9)"));
        DM_data->SysParams[100] = 42;
        QCOMPARE(GetSysParam(100), 42);   // the login cache, not the table
        QCOMPARE(GetSysParam(101), 9);    // read now
        Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = 11 WHERE SysID = 101"));
        QCOMPARE(GetSysParam(101), 11);
        QCOMPARE(GetSysParam(102), 0);    // no such row
    }

    // Parameter 2 turns the check on. The computer then needs a UserSysOk row keyed by its own
    // name. A blank or all-space UserList admits every operator; otherwise the operator code must
    // appear, with surrounding spaces ignored and letter case significant.
    void terminalAccess_data()
    {
        QTest::addColumn<int>("param2");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("userList");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message");
        QTest::newRow("parameter 2 off, no row") << 0 << false << "" << true << "";
        QTest::newRow("no row for this computer") << 1 << false << "" << false << "此电脑未开通使用权限，请联系管理员!";
        QTest::newRow("blank list admits everyone") << 1 << true << "   " << true << "";
        QTest::newRow("this operator, padded") << 1 << true << " 0007 " << true << "";
        QTest::newRow("other operator") << 1 << true << "0008" << false << "本操作员无权限在此电脑上登录，请联系管理员!";
        QTest::newRow("case matters") << 1 << true << "A07" << false << "本操作员无权限在此电脑上登录，请联系管理员!";
    }

    void terminalAccess()
    {
        QFETCH(int, param2);
        QFETCH(bool, hasRow);
        QFETCH(QString, userList);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        DM_data->SysParams[2] = param2;
        if (hasRow)
            Sql::exec(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan, UserList) VALUES (?, ?)"),
                      {GetComputerNameText(), userList});
        // Another computer's row never counts.
        Sql::exec(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan, UserList) VALUES ('other-pc', '')"));
        // Only the case-matters row logs in as a07 against a list holding A07; every other row
        // uses 0007.
        const QString user = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("case")) ? QStringLiteral("a07")
                                                                                                          : QStringLiteral("0007");
        QCOMPARE(CheckTerminalAccess(user), allowed);
        // A refusal must show exactly one box, with the hint caption and the row's text; an
        // admission must show none.
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().caption, QStringLiteral("提示"));
            QCOMPARE(shown.first().text, message);
        }
    }

    // ReportError is called twice, once with a DbError and once with plain strings. Each call
    // appends a block to the day's log beside the ini file and shows a critical box with the
    // general database-error text.
    void reportErrorWritesTheBlock()
    {
        const QDate day = QDate::currentDate();
        const QString path = AppPaths::errorLogPath(day);
        // The day's log is deleted first so the line count below holds only these two blocks.
        QFile::remove(path);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(AppPaths::iniPath()).absolutePath());
        ReportError(DbError(QStringLiteral("表不存在"), QStringLiteral("EOleException")), QStringLiteral("UntCustomList"),
                    QStringLiteral("btnSaveClick"), QStringLiteral("保存客户错误"));
        ReportError(QStringLiteral("second"), QStringLiteral("EDatabaseError"), QStringLiteral("U2"), QStringLiteral("P2"),
                    QStringLiteral("N2"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // A block is a starred header with the time, a blank, five labelled lines (description,
        // type, module, procedure, note) and two blanks, so 9 lines. Two blocks give 18, and
        // splitting after the final CR LF adds one empty piece, 19.
        QCOMPARE(lines.size(), 19);   // two blocks of nine lines, then the empty rest after the last CR LF
        // Every LF must be preceded by CR, so no line in the file ends with a bare LF.
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        QVERIFY(QRegularExpression(QStringLiteral("^\\*\\*\\*\\*\\*\\* 错误发生 : \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\*\\*\\*\\*\\*\\*$"))
                    .match(lines[0]).hasMatch());
        QCOMPARE(lines.mid(1, 8), (QStringList{QString(), QStringLiteral("错误描述  :  表不存在"),
                                              QStringLiteral("错误类型  :  EOleException"), QStringLiteral("出错模块  :  UntCustomList"),
                                              QStringLiteral("出错过程  :  btnSaveClick"), QStringLiteral("备注      :  保存客户错误"),
                                              QString(), QString()}));
        // Index 11 is the description of the second block: its header is at 9 and its blank at 10.
        QCOMPARE(lines[11], QStringLiteral("错误描述  :  second"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].caption, QStringLiteral("错误"));
        QCOMPARE(shown[0].text, QStringLiteral("数据库操作错误"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
    }

    // A directory sitting at the log's path makes the file impossible to open. The box is still
    // shown, and its text then starts with the general message and also carries the error
    // description.
    void reportErrorStillShownWhenLogCannotBeWritten()
    {
        const QString path = AppPaths::errorLogPath(QDate::currentDate());
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));   // a folder where the file should be
        ReportError(QStringLiteral("连接中断"), QStringLiteral("EDatabaseError"), QStringLiteral("U"), QStringLiteral("P"),
                    QStringLiteral("N"));
        // The directory is removed before the checks, because a failing QCOMPARE returns at once
        // and would leave it there.
        QDir(path).removeRecursively();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("错误"));
        QVERIFY(shown[0].text.startsWith(QStringLiteral("数据库操作错误")));
        QVERIFY(shown[0].text.contains(QStringLiteral("连接中断")));
    }

    // Quotes, a statement-like string, LIKE wildcards, a trailing backslash and padded text must
    // all be stored as written apart from trimming. The user, menu and remark columns hold the
    // trimmed input, c_yylb stays empty, and no box appears.
    void sysLogKeepsHostileTextAsData()
    {
        const QStringList hostile{QStringLiteral("O'Brien"), QStringLiteral("x'); DELETE FROM z_sys_log;--"),
                                  QStringLiteral("50% _off_ \\"), QStringLiteral("  客户档案  ")};
        // Existing rows are counted first because the table may already hold entries; the new ones
        // are read from that offset in i_id order.
        const int before = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log")).toInt();
        for (const QString &t : hostile) write_sys_log(t, t, QStringLiteral("进入") + t);
        QVERIFY(shown.isEmpty());
        const auto rows = Sql::rows(db, QStringLiteral("SELECT c_userid, c_menu, c_remarks, c_yylb FROM z_sys_log ORDER BY i_id"));
        QCOMPARE(rows.size(), before + hostile.size());
        for (int i = 0; i < hostile.size(); ++i) {
            const QSqlRecord &r = rows[before + i];
            QCOMPARE(r.value(0).toString(), hostile[i].trimmed());
            QCOMPARE(r.value(1).toString(), hostile[i].trimmed());
            QCOMPARE(r.value(2).toString(), (QStringLiteral("进入") + hostile[i]).trimmed());
            QCOMPARE(r.value(3).toString(), QString());
        }
    }

    // With z_sys_log dropped the insert fails, and the failure goes through ReportError. The
    // result is one general database-error box and a log block naming Ucommon and write_sys_log,
    // with a note built from the menu text.
    void sysLogFailureGoesToReportError()
    {
        Sql::exec(db, QStringLiteral("DROP TABLE z_sys_log"));
        write_sys_log(QStringLiteral("ADMIN"), QStringLiteral("客户档案"), QStringLiteral("进入客户档案"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("数据库操作错误"));
        QFile f(AppPaths::errorLogPath(QDate::currentDate()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("出错模块  :  Ucommon\r\n出错过程  :  write_sys_log\r\n备注      :  客户档案模块中写系统操作日志错误！")));
    }
};

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, without widgets; boxes reach only
// the recording in shown.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"

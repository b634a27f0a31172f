/*
 * Exercises terminal records, the online-connection list, database backup and server-time
 * conversion against a fresh database from TestDb. Terminal tests build records with terminal and
 * read refusals through refusal, which turns a thrown DbError into its message. Backup tests write
 * into a QTemporaryDir so each run starts from an empty directory. They branch on whether the
 * database is PostgreSQL or SQLite, because the two produce different backup formats.
 */
#include "TestDb.h"

#include "admin/Backup.h"
#include "core/CommonServices.h"
#include "admin/Terminals.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "settings/InputError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Sets only the name and record number; a record number of 0 is what the tests pass for a terminal
// not yet saved, and a saved record's number makes save update that row.
Terminals::Terminal terminal(const QString &name, qint64 recnum = 0)
{
    Terminals::Terminal t;
    t.recnum = recnum;
    t.name = name;
    return t;
}
// Runs fn and returns the message of the DbError it throws, or an empty string when it returns
// normally, so a QCOMPARE against an expected refusal fails if save accepts the input; other
// exception types are not caught and fail the test.
template <typename Fn>
QString refusal(Fn &&fn)
{
    try {
        fn();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}
}

class TestTerminals : public QObject {
    Q_OBJECT
private slots:
    void terminalNamesAreUnique()
    {
        Database db = TestDb::fresh();
        // Emptied so the list counts below cover only the terminals this test saves.
        Sql::exec(db, QStringLiteral("DELETE FROM UserSysOk"));
        // The padded name is stored trimmed, which is why the plain "POS-1" below collides with it
        // and why list returns "POS-1".
        const qint64 a = Terminals::save(db, terminal(QStringLiteral(" POS-1 ")));
        const qint64 b = Terminals::save(db, terminal(QStringLiteral("POS-2")));
        // A name of only spaces counts as empty once trimmed.
        QCOMPARE(refusal([&] { Terminals::save(db, terminal(QStringLiteral("  "))); }), QStringLiteral("终端名称不能为空!"));
        QCOMPARE(refusal([&] { Terminals::save(db, terminal(QStringLiteral("POS-1"))); }), QStringLiteral("信息重复，不能保存!"));
        // Giving terminal b the name of terminal a is also a duplicate: the uniqueness check
        // leaves out only the record being saved.
        QCOMPARE(refusal([&] { Terminals::save(db, terminal(QStringLiteral("POS-1"), b)); }), QStringLiteral("信息重复，不能保存!"));
        Terminals::Terminal same = terminal(QStringLiteral("POS-1"), a);
        same.ip = QStringLiteral("192.168.abc1.5");
        same.userList = QStringLiteral(" U01 ");
        QCOMPARE(Terminals::save(db, same), a);
        const auto list = Terminals::list(db);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().name, QStringLiteral("POS-1"));
        QCOMPARE(list.first().ip, QStringLiteral("192.168.1.5"));
        QCOMPARE(list.first().userList, QStringLiteral("U01"));
        Terminals::remove(db, b);
        QCOMPARE(Terminals::list(db).size(), 1);
        // A note longer than its column is refused; the stored one stays.
        same.notes = QString(101, QChar(u'注'));
        QCOMPARE(refusal([&] { Terminals::save(db, same); }), QStringLiteral("Notes长度不能超过100个字符!"));
        QVERIFY(Terminals::list(db).first().notes.isEmpty());
    }

    void onlineListShowsEveryConnectionToThisDatabase()
    {
        Database db = TestDb::fresh();
        // On SQLite the only listed connection is this process's own, and disconnecting it is
        // refused.
        if (!db.isPostgres()) {
            const auto list = Terminals::online(db);
            QCOMPARE(list.size(), 1);
            QVERIFY(list.first().own);
            QVERIFY(!list.first().hostName.isEmpty());
            QCOMPARE(refusal([&] { Terminals::disconnect(db, list.first()); }), QStringLiteral("不能断开本机正在使用的连接!"));
            return;
        }
        // A second connection to the same PostgreSQL database, so online must report at least two.
        Database other = TestDb::sibling(db);
        const auto list = Terminals::online(db);
        // QVERIFY2 prints the actual count when the check fails.
        QVERIFY2(list.size() >= 2, qPrintable(QString::number(list.size())));
        int own = 0;
        for (const auto &c : list) {
            own += c.own ? 1 : 0;
            QVERIFY(!c.hostName.isEmpty());
            QVERIFY(c.loginTime.isValid());
        }
        // Exactly one listed connection is this process's own.
        QCOMPARE(own, 1);
        // At least one connection's host name starts with the "ZizAdudo" prefix.
        QVERIFY(std::any_of(list.begin(), list.end(), [](const auto &c) { return c.hostName.startsWith(QStringLiteral("ZizAdudo")); }));
        other.close();
    }

    void backupMakesACompleteCopy()
    {
        Database db = TestDb::fresh();
        // A marker row lets the SQLite branch prove the copy holds data written before the backup.
        Sql::exec(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan) VALUES ('BACKUP-MARK')"));
        QTemporaryDir dir;
        // PostgreSQL yields a pg_dump archive and SQLite a database file, so the target is named
        // per format.
        const QString target = dir.filePath(db.isPostgres() ? QStringLiteral("shop.dump") : QStringLiteral("shop.db"));
        int calls = 0;
        // A callback returning true lets the copy go on; counting calls checks that SQLite reports
        // progress, while PostgreSQL may finish without any.
        const Backup::Result r = Backup::run(db, target, [&](qint64, qint64) { ++calls; return true; });
        QVERIFY2(r.status == Backup::Result::Ok, qPrintable(r.message));
        QVERIFY(calls > 0 || db.isPostgres());
        // No temporary ".part" file beside the target may be left after success.
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(16);
        if (db.isPostgres()) {
            // PostgreSQL dump archives start with "PGDMP"; SQLite files start with "SQLite format
            // 3".
            QVERIFY(head.startsWith("PGDMP"));
        } else {
            QVERIFY(head.startsWith("SQLite format 3"));
            f.close();
            DbConfig c;
            c.sqliteFile = target;
            // A separate connection name keeps the copy apart from the test's own connection.
            Database copy = Database::open(c, QStringLiteral("backup_check"));
            QCOMPARE(Sql::scalar(copy, QStringLiteral("SELECT COUNT(*) FROM UserSysOk WHERE Zhongduan = 'BACKUP-MARK'")).toInt(), 1);
            copy.close();
        }
    }

    void cancelledOrFailedBackupLeavesTheOldFile()
    {
        Database db = TestDb::fresh();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("keep.bak"));
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old backup");
        }
        // A callback that returns false cancels; the result must be Cancelled and the old file
        // must survive unchanged with no ".part" left.
        const Backup::Result r = Backup::run(db, target, [](qint64, qint64) { return false; });
        QCOMPARE(r.status, Backup::Result::Cancelled);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old backup"));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        // A target inside a missing directory fails; an empty callback is accepted.
        const Backup::Result bad = Backup::run(db, dir.filePath(QStringLiteral("no/such/dir/x.bak")), {});
        QCOMPARE(bad.status, Backup::Result::Failed);
        if (db.isPostgres()) {
            DbConfig c = db.config();
            // A pg_dump path that does not exist gives Failed instead of throwing.
            const Backup::Result missing = Backup::postgres(c, dir.filePath(QStringLiteral("no-pg_dump")), target, {});
            QCOMPARE(missing.status, Backup::Result::Failed);
            c.name = QStringLiteral("no_such_database_x");
            c.password = QStringLiteral("s3cret-never-shown");
            // With a wrong database name pg_dump runs and fails, and the returned message must not
            // contain the password set in the config.
            const Backup::Result wrongDb = Backup::postgres(c, Backup::pgDumpProgram(), target, {});
            QCOMPARE(wrongDb.status, Backup::Result::Failed);
            QVERIFY(!wrongDb.message.contains(QStringLiteral("s3cret-never-shown")));
        }
    }

    // Each row pairs a server time with the server's offset from UTC in minutes; 480 minutes is
    // eight hours, so 12:30 becomes 04:30, 03:00 on 1 January becomes 19:00 the previous 31
    // December, and 07:59:30 on 1 March 2024 becomes 23:59:30 on the leap day.
    void serverTimeBecomesUtc_data()
    {
        QTest::addColumn<QDateTime>("server");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("utc");
        QTest::newRow("same day") << QDateTime(QDate(2024, 5, 6), QTime(12, 30)) << 480
                                  << QDateTime(QDate(2024, 5, 6), QTime(4, 30), Qt::UTC);
        QTest::newRow("previous year") << QDateTime(QDate(2024, 1, 1), QTime(3, 0)) << 480
                                       << QDateTime(QDate(2023, 12, 31), QTime(19, 0), Qt::UTC);
        QTest::newRow("leap day") << QDateTime(QDate(2024, 3, 1), QTime(7, 59, 30)) << 480
                                  << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 30), Qt::UTC);
    }
    void serverTimeBecomesUtc()
    {
        QFETCH(QDateTime, server);
        QFETCH(int, offset);
        // QTEST compares the result with the "utc" column of the current row.
        QTEST(serverTimeToUtc(server, offset), "utc");
    }
};

// No widgets are used, so only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestTerminals)
#include "tst_terminals.moc"

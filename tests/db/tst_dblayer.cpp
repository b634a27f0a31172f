/*
 * Exercises the database layer: TransactionGuard commit, rollback and savepoints, inTransaction, a
 * commit the server refuses, bound and LIKE-escaped text, insertId, exact Money storage, reading
 * stored times, the chargeable-time functions in C++ and in SQL, drawing document numbers, and a
 * log write that fails inside a transaction. Most tests open a fresh database and close it at the
 * end. chargeableTime and documentNumbersStayInRange instead share m_shared, which is opened on
 * first use and closed in cleanupTestCase. Two tests use sibling connections as separate
 * workstations. The concurrency test also uses the statement hook to interleave two connections'
 * work statement by statement.
 */
#include "TestDb.h"

#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/ServerFunctions.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSet>
#include <QtTest>

class TestDbLayer : public QObject {
    Q_OBJECT
private:
    // documentNumbersStayInRange writes counter XuNo 6 here, so it resets that counter on every
    // row.
    Database m_shared;   // for read-only checks
    // Counts rows by terminal name passed as a bound parameter, so odd text is compared as data.
    static int countRows(const Database &db, const QString &code)
    {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserSysOk WHERE Zhongduan = ?"), {code}).toInt();
    }
    // Stores an empty UserList. A repeated terminal name throws DbError, which
    // nestedGuardIsASavepoint relies on.
    static void addTerminal(const Database &db, const QString &code)
    {
        Sql::exec(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan, UserList) VALUES (?, ?)"), {code, QString()});
    }

private slots:
    void cleanupTestCase() { m_shared.close(); }

    void transactionCommitsAndRollsBack()
    {
        Database db = TestDb::fresh();
        {
            TransactionGuard tx(db);
            addTerminal(db, QStringLiteral("T1"));
            // Only T1 is committed. The second guard leaves its block without commit and is
            // expected to roll T2 back.
            tx.commit();
        }
        {
            TransactionGuard tx(db);
            addTerminal(db, QStringLiteral("T2"));
            // leaves without commit
        }
        QCOMPARE(countRows(db, QStringLiteral("T1")), 1);
        QCOMPARE(countRows(db, QStringLiteral("T2")), 0);
        // Both guards have finished, so no transaction is left open.
        QCOMPARE(db.transactionDepth(), 0);
        db.close();
    }

    void nestedGuardIsASavepoint()
    {
        Database db = TestDb::fresh();
        // The outer guard is open, so the inner one becomes a savepoint instead of a second
        // transaction.
        TransactionGuard outer(db);
        addTerminal(db, QStringLiteral("OUTER"));
        try {
            TransactionGuard inner(db);
            QVERIFY(inner.isSavepoint());
            addTerminal(db, QStringLiteral("INNER"));
            addTerminal(db, QStringLiteral("INNER"));   // unique terminal name: fails
            inner.commit();
            QFAIL("duplicate terminal accepted");
        } catch (const DbError &) {
        }
        // The outer transaction is still usable after the savepoint rolled back.
        addTerminal(db, QStringLiteral("AFTER"));
        outer.commit();
        QCOMPARE(countRows(db, QStringLiteral("OUTER")), 1);
        // Rolling back to the savepoint removes the first INNER row as well, while OUTER and AFTER
        // are kept.
        QCOMPARE(countRows(db, QStringLiteral("INNER")), 0);
        QCOMPARE(countRows(db, QStringLiteral("AFTER")), 1);
        db.close();
    }

    void inTransactionRollsBackOnThrow()
    {
        Database db = TestDb::fresh();
        // The RuleError must leave inTransaction after the work inside it is undone.
        QVERIFY_THROWS_EXCEPTION(RuleError, inTransaction(db, [&] {
            addTerminal(db, QStringLiteral("HALF"));
            throw RuleError(QStringLiteral("库存不足"));
        }));
        QCOMPARE(countRows(db, QStringLiteral("HALF")), 0);
        db.close();
    }

    // A check the server makes only at COMMIT refuses the save: the error
    // reaches the caller, nothing of the save is kept and the connection is
    // left outside any transaction, so the next save starts cleanly.
    void failedCommitLeavesNoOpenTransaction()
    {
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("CREATE TABLE t_parent (id INTEGER NOT NULL PRIMARY KEY)"));
        // The deferred foreign key lets the insert with parent 99 succeed and fails only at
        // COMMIT.
        Sql::exec(db, QStringLiteral("CREATE TABLE t_child (id INTEGER NOT NULL PRIMARY KEY, parent_id INTEGER "
                                     "REFERENCES t_parent (id) DEFERRABLE INITIALLY DEFERRED)"));
        {
            TransactionGuard tx(db);
            addTerminal(db, QStringLiteral("LOST"));
            Sql::exec(db, QStringLiteral("INSERT INTO t_child (id, parent_id) VALUES (1, 99)"));
            // The guard's destructor runs after the failed commit, and the connection must still
            // end outside any transaction.
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(db.transactionDepth(), 0);
        {
            TransactionGuard tx(db);
            addTerminal(db, QStringLiteral("NEXT"));
            tx.commit();
        }
        // A separate connection sees only what was committed.
        Database other = TestDb::sibling(db);
        QCOMPARE(countRows(other, QStringLiteral("NEXT")), 1);
        QCOMPARE(countRows(other, QStringLiteral("LOST")), 0);
        QCOMPARE(Sql::scalar(other, QStringLiteral("SELECT COUNT(*) FROM t_child")).toInt(), 0);
        other.close();
        db.close();
    }

    void hostileTextArrivesAsData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("comment") << "x'; DELETE FROM UserSysOk;--";
        // % and _ are LIKE wildcards and the backslash is the usual escape, so each must be
        // escaped to match literally.
        QTest::newRow("like chars") << "50%_off\\";
        QTest::newRow("chinese") << "张三的电动车";
    }
    void hostileTextArrivesAsData()
    {
        QFETCH(QString, text);
        Database db = TestDb::fresh();
        addTerminal(db, QStringLiteral("OTHER"));
        addTerminal(db, text);
        QCOMPARE(countRows(db, text), 1);
        QCOMPARE(countRows(db, QStringLiteral("OTHER")), 1);
        // A LIKE on the escaped text finds exactly that row.
        const QString like = QStringLiteral("SELECT COUNT(*) FROM UserSysOk WHERE Zhongduan ") + db.dialect().likeOp()
            + QStringLiteral(" ?") + Sql::likeEscape();
        QCOMPARE(Sql::scalar(db, like, {Sql::likeContains(text)}).toInt(), 1);
        // write_sys_log keeps it verbatim (trimmed).
        write_sys_log(db, QStringLiteral("ADMIN"), text, QStringLiteral("进入") + text);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT c_remarks FROM z_sys_log WHERE c_menu = ?"), {text}).toString(),
                 QStringLiteral("进入") + text);
        db.close();
    }

    // The new row's key, whether the key column is the table's own identity
    // or part of a key of two columns.
    void insertIdReturnsTheNewKey()
    {
        Database db = TestDb::fresh();
        const QString journal = QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, SumMoneys) VALUES (0, 0, 1, ?, 1)");
        const QVariantList when = {QDateTime(QDate(2026, 5, 1), QTime(9, 30))};
        // Both calls return the generated SyRecnum. The second is larger and equals the table's
        // maximum.
        const qint64 first = Sql::insertId(db, journal, when, QStringLiteral("SyRecnum"));
        const qint64 second = Sql::insertId(db, journal, when, QStringLiteral("SyRecnum"));
        QCOMPARE(second, Sql::scalar(db, QStringLiteral("SELECT MAX(SyRecnum) FROM FinSyInfo")).toLongLong());
        QVERIFY(second > first);
        Sql::exec(db, QStringLiteral("INSERT INTO SBItem (ItemID, ItemName) VALUES (990, 'x')"));
        // ValueOrder is given explicitly as part of a two-column key, and insertId returns that
        // value, 7.
        const qint64 order = Sql::insertId(db, QStringLiteral("INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues) VALUES (990, 7, 'a')"), {},
                                           QStringLiteral("ValueOrder"));
        QCOMPARE(order, qint64(7));
        db.close();
    }

    void moneyRoundTripsExactly()
    {
        Database db = TestDb::fresh();
        // Four decimal places, compared below by the exact number of units.
        const Money amount = Money::parse(QStringLiteral("12345678.1234"));
        const qint64 id = Sql::insertId(db,
            QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, SumMoneys) VALUES (?, ?, ?, ?, ?)"),
            {1, 1, 1, QDateTime(QDate(2026, 5, 1), QTime(9, 30)), QVariant::fromValue(amount)}, QStringLiteral("SyRecnum"));
        const Money back = Money::fromVariant(
            Sql::scalar(db, QStringLiteral("SELECT SumMoneys FROM FinSyInfo WHERE SyRecnum = ?"), {id}));
        QCOMPARE(back.units(), amount.units());
        const Money sum = Money::fromVariant(
            Sql::scalar(db, QStringLiteral("SELECT SUM(SumMoneys) + ? FROM FinSyInfo"), {QVariant::fromValue(Money::parse("0.0001"))}));
        // 12345678.1234 + 0.0001 computed in SQL comes back exactly as 12345678.1235.
        QCOMPARE(sum.toPlainString(), QStringLiteral("12345678.1235"));
        db.close();
    }

    // Stored times as the engines hand them back, read into local times.
    void storedTimesAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2025, 3, 1);
        // Seconds, milliseconds and the T separator are optional, and spaces around the text are
        // trimmed. A day or hour that does not exist, or letters, give an invalid QDateTime.
        QTest::newRow("seconds") << "2025-03-01 10:20:30" << QDateTime(day, QTime(10, 20, 30));
        QTest::newRow("milliseconds") << "2025-03-01 10:20:30.125" << QDateTime(day, QTime(10, 20, 30, 125));
        QTest::newRow("T separator") << "2025-03-01T10:20:30" << QDateTime(day, QTime(10, 20, 30));
        QTest::newRow("minutes") << "2025-03-01 10:20" << QDateTime(day, QTime(10, 20));
        QTest::newRow("ISO minutes") << "2025-03-01T10:20" << QDateTime(day, QTime(10, 20));
        QTest::newRow("date only") << "2025-03-01" << QDateTime(day, QTime(0, 0));
        QTest::newRow("padded") << " 2025-03-01 10:20:30 " << QDateTime(day, QTime(10, 20, 30));
        QTest::newRow("no such day") << "2025-02-30 10:00:00" << QDateTime();
        QTest::newRow("no such hour") << "2025-03-01 25:00:00" << QDateTime();
        QTest::newRow("letters") << "2025-0a-01 10:00:00" << QDateTime();
    }

    void storedTimesAreRead()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime got = Sql::toDateTime(text);
        // Validity is compared first, and the values only when a valid time is expected.
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid()) QCOMPARE(got, expected);
    }

    void chargeableTime_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        // Seconds are dropped before counting. Days and hours are at least 1 even when start
        // equals end, and any part of a day or hour counts whole: 24 h 1 min = 1441 min gives 2
        // days and 25 hours. An end before the start gives 0 for all three.
        QTest::newRow("same minute") << "2026-03-01 10:00" << "2026-03-01 10:00" << 1 << 1 << 0;
        QTest::newRow("seconds ignored") << "2026-03-01 10:00:59" << "2026-03-01 10:01:00" << 1 << 1 << 1;
        QTest::newRow("exactly 24 hours") << "2026-03-01 10:00" << "2026-03-02 10:00" << 1 << 24 << 1440;
        QTest::newRow("24 hours and a minute") << "2026-03-01 10:00" << "2026-03-02 10:01" << 2 << 25 << 1441;
        QTest::newRow("across midnight") << "2026-03-01 23:00" << "2026-03-02 01:00" << 1 << 2 << 120;
        QTest::newRow("end before start") << "2026-03-02 10:00" << "2026-03-01 10:00" << 0 << 0 << 0;
        QTest::newRow("leap day") << "2028-02-28 12:00" << "2028-03-01 12:00" << 2 << 48 << 2880;
    }
    void chargeableTime()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, days);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        const QDateTime a = Sql::toDateTime(start), b = Sql::toDateTime(end);
        QCOMPARE(fn_GetSumUseCarDay(a, b), days);
        QCOMPARE(fn_GetSumUseCarHour(a, b), hours);
        QCOMPARE(fn_GetSumUseCarMin(a, b), minutes);
        // The same rule inside SQL, on this engine.
        if (!m_shared.isValid()) m_shared = TestDb::fresh();
        const Database &db = m_shared;
        // The same start and end are passed as text to the SQL functions, which must give the same
        // three numbers.
        const auto row = Sql::rows(db, QStringLiteral(
            "SELECT fn_GetSumUseCarDay(?, ?), fn_GetSumUseCarHour(?, ?), fn_GetSumUseCarMin(?, ?)"),
            {start, end, start, end, start, end}).first();
        QCOMPARE(row.value(0).toInt(), days);
        QCOMPARE(row.value(1).toInt(), hours);
        QCOMPARE(row.value(2).toInt(), minutes);
    }

    void documentNumbersAdvance()
    {
        Database db = TestDb::fresh();
        // Counter 4 is set to 122 with prefix XS. A number is the prefix, the date as yyyyMMdd, a
        // dash and the next counter value in six digits.
        Sql::exec(db, QStringLiteral("UPDATE SetXuhaoNo SET CurrNo = 122, Qianzui = 'XS' WHERE XuNo = 4"));
        const QDate today = db.serverNow().date();
        // fn_GetDanCode shows the next number, 123, without storing it.
        QCOMPARE(fn_GetDanCode(db, today, 4), QStringLiteral("XS") + today.toString("yyyyMMdd") + QStringLiteral("-000123"));
        // Reading does not draw.
        QCOMPARE(fn_GetDanCode(db, today, 4), fn_GetDanCode(db, today, 4));
        // NewDanCode issues 123 and stores it, so the following draw gives 124.
        const QString first = NewDanCode(db, 4);
        QCOMPARE(first, QStringLiteral("XS") + today.toString("yyyyMMdd") + QStringLiteral("-000123"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT CurrNo FROM SetXuhaoNo WHERE XuNo = 4")).toInt(), 123);
        QCOMPARE(NewDanCode(db, 4).right(6), QStringLiteral("000124"));
        // A caller that read the server's date already hands it over.
        QCOMPARE(NewDanCode(db, 4, QDate(2030, 1, 2)), QStringLiteral("XS20300102-000125"));
        // A counter number that does not exist gives an empty string.
        QVERIFY(NewDanCode(db, 9999).isEmpty());
        // At the top of the range the counter starts again at the bottom.
        Sql::exec(db, QStringLiteral("UPDATE SetXuhaoNo SET CurrNo = MaxNo WHERE XuNo = 4"));
        // A counter standing at MaxNo wraps to 000001.
        QCOMPARE(NewDanCode(db, 4).right(6), QStringLiteral("000001"));
        db.close();
    }

    // A log line that cannot be written inside a caller's transaction is
    // reported and left out; the caller's own work still commits.
    void failedLogLineKeepsTheTransaction()
    {
        Database db = TestDb::fresh();
        // Every insert into z_sys_log fails from here on.
        TestDb::failOn(db, QStringLiteral("z_sys_log"), QStringLiteral("INSERT"));
        {
            TransactionGuard tx(db);
            addTerminal(db, QStringLiteral("T1"));
            // The failed log write must not abort the guard's transaction: both terminals commit
            // and no log row exists.
            write_sys_log(db, QStringLiteral("ADMIN"), QStringLiteral("租赁单"), QStringLiteral("新增租赁单号：ZL1"));
            addTerminal(db, QStringLiteral("T2"));
            tx.commit();
        }
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(countRows(db, QStringLiteral("T1")) + countRows(db, QStringLiteral("T2")), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log")).toInt(), 0);
        db.close();
    }

    // The top of the range is issued itself before the counter starts again
    // at the bottom; a counter below the range starts at its bottom.
    void documentNumbersStayInRange_data()
    {
        QTest::addColumn<int>("minNo");
        QTest::addColumn<int>("maxNo");
        QTest::addColumn<int>("currNo");
        QTest::addColumn<QStringList>("drawn");
        // Max 5 from 4 issues 5, then wraps to the minimum, 1. A minimum of 0 wraps to 1. A
        // counter below the range starts at its minimum. A 7..7 range issues 7 every time.
        QTest::newRow("max itself, then min") << 1 << 5 << 4 << QStringList{"000005", "000001", "000002"};
        QTest::newRow("wraps to a min above one") << 3 << 5 << 4 << QStringList{"000005", "000003"};
        QTest::newRow("no min wraps to one") << 0 << 5 << 5 << QStringList{"000001"};
        QTest::newRow("below the range") << 3 << 5 << 0 << QStringList{"000003", "000004"};
        QTest::newRow("one-number range") << 7 << 7 << 6 << QStringList{"000007", "000007"};
    }
    void documentNumbersStayInRange()
    {
        QFETCH(int, minNo);
        QFETCH(int, maxNo);
        QFETCH(int, currNo);
        QFETCH(QStringList, drawn);
        if (!m_shared.isValid()) m_shared = TestDb::fresh();
        const Database &db = m_shared;
        Sql::exec(db, QStringLiteral("UPDATE SetXuhaoNo SET MinNo = ?, MaxNo = ?, CurrNo = ? WHERE XuNo = 6"), {minNo, maxNo, currNo});
        for (const QString &tail : drawn) QCOMPARE(NewDanCode(db, 6).right(6), tail);
    }

    // Before every statement of workstation A's draw, workstation B draws a
    // number: a draw that reads the counter in one statement and advances
    // it in another hands out one number twice, every time, on both engines.
    void documentNumbersNeverRepeatAcrossWorkstations()
    {
        Database db = TestDb::fresh();
        Database stationA = TestDb::sibling(db);
        Database stationB = TestDb::sibling(db);
        // A draw that locks the counter makes B wait: B gives up instead of
        // waiting for a lock its own thread holds.
        if (TestDb::isPostgres()) Sql::exec(stationB, QStringLiteral("SET lock_timeout = '2s'"));
        QStringList drawnByA, drawnByB;
        int blocked = 0;
        bool inHook = false;
        // Before each statement from station A, B draws a number. inHook stops B's draw from
        // starting nested draws.
        Sql::setStatementHook([&](const Database &on, const QString &) {
            if (inHook || on.connectionName() != stationA.connectionName()) return;
            inHook = true;
            try {
                drawnByB << NewDanCode(stationB, 2);
            } catch (const DbError &) {
                // A draw refused because it would wait on A's lock still counts as B's attempt.
                ++blocked;
            }
            inHook = false;
        });
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        for (int i = 0; i < 3; ++i) drawnByA << NewDanCode(stationA, 2);
        Sql::setStatementHook({});
        // Three draws by A make at least three attempts by B, either drawn or blocked.
        QVERIFY(drawnByB.size() + blocked >= 3);
        const QStringList all = drawnByA + drawnByB;
        // Every number drawn on either station is unique. On failure the message lists them all.
        QVERIFY2(QSet<QString>(all.begin(), all.end()).size() == all.size(), qPrintable(all.join(QLatin1Char(' '))));
        QVERIFY(!all.contains(QString()));
        stationA.close();
        stationB.close();
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestDbLayer)
#include "tst_dblayer.moc"

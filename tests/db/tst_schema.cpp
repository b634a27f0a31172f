/*
 * Checks the schema builder on a fresh database: Schema::check must report it current, seed rows
 * must be present, identity columns must keep counting after seeded rows, and createMissingIndexes
 * must add back only indexes that were dropped. Schema::ensure must refuse a database stamped with
 * another version and leave it unchanged. Two threads with separate connections to one empty
 * database must both succeed, leaving a single seeded schema.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include "core/Passwords.h"

#include <QtTest>
#include <atomic>
#include <thread>

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void createsEveryTableWithSeed()
    {
        Database db = TestDb::fresh();
        const auto check = Schema::check(db);
        QCOMPARE(int(check.state), int(Schema::State::Current));
        // A floor of 50 tables rather than an exact count.
        QVERIFY(Schema::tableNames(db).size() >= 50);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT SoftVision FROM SysSetInfo WHERE Infocode = 1")).toString().trimmed(),
                 QStringLiteral("2.0.200306"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sysinfo WHERE userID = 9999")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = 34")).toInt(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'ADMIN'")).toInt(), 1);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PowerQX")).toInt() > 100);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SetXuhaoNo")).toInt() >= 20);
        db.close();
    }

    void sysbaseRowsFollowTheirNumbers()
    {
        // The login cache fills slot i with the i-th row: the seed keeps row i = parameter i.
        Database db = TestDb::fresh();
        const auto rows = Sql::rows(db, QStringLiteral("SELECT SysID FROM Sysbase ORDER BY SysID"));
        QVERIFY(rows.size() >= 36);
        // The first 36 rows must carry SysID 1 to 36 with no gap or duplicate: rows[0] holds 1 and
        // rows[35] holds 36.
        for (int i = 0; i < 36; ++i) QCOMPARE(rows[i].value(0).toInt(), i + 1);
        db.close();
    }

    void identitiesContinueAfterSeedRows()
    {
        Database db = TestDb::fresh();
        // insertId is given the identity column name i_id to read the new key back; a positive key
        // shows the insert succeeded on a seeded table.
        const qint64 id = Sql::insertId(db, QStringLiteral("INSERT INTO z_sys_log (c_userid, c_menu, c_remarks, c_yylb) VALUES (?, ?, ?, ?)"),
                                        {QStringLiteral("ADMIN"), QStringLiteral("m"), QStringLiteral("r"), QString()},
                                        QStringLiteral("i_id"));
        QVERIFY(id > 0);
        db.close();
    }

    void missingIndexesAreCreatedOnce()
    {
        // A database made before two indexes were added (one of them partial)
        // gets exactly those, and a second call finds nothing to do.
        Database db = TestDb::fresh();
        // On a complete schema nothing is missing, so it returns 0.
        QCOMPARE(Schema::createMissingIndexes(db), 0);
        Sql::exec(db, QStringLiteral("DROP INDEX IX_CarRepInfo_MobilePhone"));
        Sql::exec(db, QStringLiteral("DROP INDEX IX_StoreGoodsInOut_Open"));
        // The return value counts the indexes created: 2 after two were dropped, then 0 because
        // both exist again.
        QCOMPARE(Schema::createMissingIndexes(db), 2);
        QCOMPARE(Schema::createMissingIndexes(db), 0);
        db.close();
    }

    void refusesAnotherVersionWithoutChangingIt()
    {
        Database db = TestDb::fresh();
        // Stamps an unsupported version directly, bypassing Schema.
        Sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET Version = 99"));
        const auto check = Schema::check(db);
        QCOMPARE(int(check.state), int(Schema::State::OtherVersion));
        QVERIFY(!check.message.isEmpty());
        // ensure throws DbError instead of touching the database, and the version still reads 99
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, Schema::ensure(db, QStringLiteral("x")));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT Version FROM SchemaVersion")).toInt(), 99);
        db.close();
    }

    void twoWorkstationsStartingOnAnEmptyDatabase()
    {
        // Both create the schema at the same moment: one builds it, the other
        // waits and finds it in place.
        const DbConfig config = TestDb::emptyConfig();
        const QString hash = Passwords::hash(QStringLiteral("1"));
        // Atomic because both threads may increment it at once.
        std::atomic<int> failures{0};
        auto start = [&](const QString &conn) {
            try {
                // Each thread opens its own named connection, since a Qt database connection may
                // only be used in the thread that created it.
                Database station = Database::open(config, conn);
                Schema::ensure(station, hash);
                station.close();
            } catch (const DbError &) {
                ++failures;
            }
        };
        std::thread a(start, QStringLiteral("station_a"));
        std::thread b(start, QStringLiteral("station_b"));
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        Database db = Database::open(config, QStringLiteral("check"));
        QCOMPARE(int(Schema::check(db).state), int(Schema::State::Current));
        // Exactly one ADMIN user and one SchemaVersion row show that the seed ran once and not
        // once per station.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'ADMIN'")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SchemaVersion")).toInt(), 1);
        db.close();
    }

    void uniqueCodesAreEnforced_data()
    {
        QTest::addColumn<QString>("insert");
        // ADMIN already exists from the seed, so this insert must break the unique operator id.
        QTest::newRow("operator id") << "INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES ('ADMIN', 'x', 'x', 1)";
    }
    void uniqueCodesAreEnforced()
    {
        QFETCH(QString, insert);
        Database db = TestDb::fresh();
        QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(db, insert));
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"

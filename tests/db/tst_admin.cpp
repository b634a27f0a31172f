#include "TestDb.h"

#include "admin/DemoData.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QtTest>

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void demoFillsASampleShopOnce()
    {
        Database db = TestDb::fresh();
        DemoData::fill(db);
        // Two stores, a head office and its finance room.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Department")).toInt(), 4);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Department WHERE DepartCode = 'ZB01' AND Paths LIKE ',%,%,'")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user")).toInt(), 4);
        // The finance operator sees both stores and holds the accounts menu.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia WHERE C_code = '0004' AND Typeflag = 0")).toInt(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = '0004' AND PowerId IN (500000, 500100, 104000, 104020)")).toInt(), 4);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo")).toInt() >= 4);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")).toInt() >= 3);
        // Rights are stored with their parents.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = '0001' AND PowerId = 200000")).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, DemoData::fill(db));
        db.close();
    }

    // "vandrel-admin info" counts the rows of every table the catalogue
    // lists: a table whose name holds quotes and SQL is counted as a name.
    void rowCountsQuoteTableNames()
    {
        Database db = TestDb::fresh();
        const QString name = QStringLiteral("x\" ; DELETE FROM Sysbase; --");
        const QString quoted = db.dialect().quoteIdentifier(name);
        QCOMPARE(quoted, QStringLiteral("\"x\"\" ; DELETE FROM Sysbase; --\""));
        Sql::exec(db, QStringLiteral("CREATE TABLE ") + quoted + QStringLiteral(" (a INTEGER)"));
        Sql::exec(db, QStringLiteral("INSERT INTO ") + quoted + QStringLiteral(" (a) VALUES (1), (2)"));
        const qint64 sysbase = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Sysbase")).toLongLong();
        QVERIFY(sysbase > 0);
        const auto counts = Schema::rowCounts(db);
        QCOMPARE(counts.value(name, -1), qint64(2));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Sysbase")).toLongLong(), sysbase);
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"

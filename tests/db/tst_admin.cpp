#include "TestDb.h"

#include "admin/DemoData.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QtTest>

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void demoFillsASampleShopOnce()
    {
        Database db = TestDb::fresh();
        DemoData::fill(db);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Department")).toInt(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user")).toInt(), 3);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo")).toInt() >= 4);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")).toInt() >= 3);
        // Rights are stored with their parents.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = '0001' AND PowerId = 200000")).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, DemoData::fill(db));
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"

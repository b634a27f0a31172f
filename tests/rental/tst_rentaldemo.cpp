#include "TestDb.h"

#include "admin/DemoData.h"
#include "db/Sql.h"
#include "rental/RentalService.h"

#include <QtTest>

// The sample shop's rental orders: one in every state and every billing
// mode, their money in the journal, the settled ones in the customers'
// consumption.
class TestRentalDemo : public QObject {
    Q_OBJECT
private slots:
    void ordersInEveryState()
    {
        Database db = TestDb::fresh();
        DemoData::fill(db);
        const QDateTime now = db.serverNow();
        QStringList states;
        const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + Rental::statusSql() + QStringLiteral(" FROM CarRepInfo a WHERE (a.DanjuFlags & 4) = 0"),
                                    Rental::statusSqlBinds(now));
        for (const QSqlRecord &r : rows) states << r.value(0).toString();
        for (const char *state : {"已开单", "已取车租赁中", "超期未还", "已还车未结算", "已结算"})
            QVERIFY2(states.contains(QString::fromUtf8(state)), state);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE (DanjuFlags & 4) = 4")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(DISTINCT QixianType) FROM CarRepInfo")).toInt(), 4);
        // Deposits: one partly refunded, one fully.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE JiesuanDate IS NOT NULL AND YTYajinMoney > 0 "
                                                "AND YTYajinMoney < YajinMoneys")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE JiesuanDate IS NOT NULL AND YTYajinMoney = YajinMoneys")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Xf WHERE XFtype = 0")).toInt(), 2);
        // Every deposit taken is in the journal, split over cash and the bank.
        const QString number = Sql::scalar(db, QStringLiteral("SELECT CarCode FROM CarRepInfo WHERE QixianType = '按时'")).toString();
        QVERIFY(RentalService::fn_ShouKuanTypeInfo(db, number).contains(QLatin1Char(',')));
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestRentalDemo)
#include "tst_rentaldemo.moc"

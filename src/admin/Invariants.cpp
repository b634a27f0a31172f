#include "admin/Invariants.h"

#include "admin/Generator.h"
#include "db/Sql.h"

namespace Invariants {

qint64 doubleBookings(const Database &db)
{
    // An order holds its vehicle while it is not returned, not void (bit 4)
    // and a rental (FixType 0 or 2), over its period or its renewal.
    const QString open = QStringLiteral(
        "SELECT FixNum, CarCPH, CarBeginDate AS B, COALESCE(XuzuEndDate, CarEndDate) AS E FROM CarRepInfo "
        "WHERE HuanCarDate IS NULL AND (COALESCE(DanjuFlags, 0) & 4) = 0 AND COALESCE(FixType, 0) IN (0, 2)");
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (") + open + QStringLiteral(") a JOIN (") + open
                               + QStringLiteral(") b ON b.CarCPH = a.CarCPH AND b.FixNum > a.FixNum AND b.B < a.E AND a.B < b.E"))
        .toLongLong();
}

QStringList check(const Database &db)
{
    QStringList broken = Generator::checkInvariants(db);
    const auto count = [&](const QString &what, const QString &sql) {
        const qint64 n = Sql::scalar(db, sql).toLongLong();
        if (n) broken << QStringLiteral("%1: %2").arg(what).arg(n);
    };
    count(QStringLiteral("vouchers used by no receipt"),
          QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo v WHERE (COALESCE(v.DjFlag, 0) & 1) <> 0 AND v.SyDanCode IS NOT NULL "
                         "AND NOT EXISTS (SELECT 1 FROM FinSyInfo j WHERE j.DanJucode = v.SyDanCode)"));
    // An approval pays once and a reversal once, each against its own row.
    count(QStringLiteral("documents paid twice"),
          QStringLiteral("SELECT COUNT(*) FROM (SELECT j.FixNum FROM FinSyInfo j JOIN qtsk d ON d.SkRecnum = j.FixNum "
                         "WHERE j.SyType IN (2, 3, 4) GROUP BY j.FixNum, j.SyType, j.SyInout HAVING COUNT(*) > 1) t"));
    count(QStringLiteral("documents paid but not approved"),
          QStringLiteral("SELECT COUNT(*) FROM FinSyInfo j JOIN qtsk d ON d.SkRecnum = j.FixNum "
                         "WHERE j.SyType IN (2, 3, 4) AND (COALESCE(d.InOutFlags, 0) & 2) = 0"));
    count(QStringLiteral("documents reversed twice"),
          QStringLiteral("SELECT COUNT(*) FROM (SELECT Skcode FROM qtsk WHERE Skcode LIKE '%-HC' GROUP BY Skcode HAVING COUNT(*) > 1) t"));
    count(QStringLiteral("sales or purchases collected beyond their amount"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE ABS(COALESCE(SYmoneys, 0)) > ABS(COALESCE(DJMoneys, 0)) + 0.005"));
    // What a purchase or sale says was paid or collected is what its journal
    // rows hold (documents written in bulk keep it in SKMoneys).
    count(QStringLiteral("sales or purchases whose collected money differs from their journal"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut h WHERE h.InOutType IN (0, 1, 2, 3) AND ABS("
                         "COALESCE(h.SYmoneys, h.SKMoneys, 0) - COALESCE((SELECT SUM(j.SumMoneys) FROM FinSyInfo j "
                         "WHERE j.FixNum = h.InOutRecnum AND j.SyType IN (11, 12)), 0)) > 0.005"));
    // A sale is audited at its save or its print, before any money is taken.
    count(QStringLiteral("sales collected before their audit"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 2 AND (COALESCE(InOutFlags, 0) & 4) = 0 "
                         "AND ABS(COALESCE(SYmoneys, 0)) > 0.005"));
    // Half-written documents: a number never drawn, a stock document without
    // lines or whose amount is not what its lines add up to.
    count(QStringLiteral("stock documents whose amount differs from their lines"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut h WHERE h.InOutType IN (0, 1, 2, 3) AND ABS(COALESCE(h.DJMoneys, 0) - "
                         "COALESCE((SELECT SUM(d.Amount * d.SalePrice) FROM StoreGoodsInOutDetail d WHERE d.InOutRecnum = h.InOutRecnum), 0)) "
                         "> 0.005"));
    count(QStringLiteral("stock documents without a number"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutNo IS NULL OR InOutNo = ''"));
    count(QStringLiteral("orders without a number"), QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE CarCode IS NULL OR CarCode = ''"));
    count(QStringLiteral("journal rows without a number"),
          QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE DanJucode IS NULL OR DanJucode = ''"));
    count(QStringLiteral("documents without a number"), QStringLiteral("SELECT COUNT(*) FROM qtsk WHERE Skcode IS NULL OR Skcode = ''"));
    count(QStringLiteral("audited stock documents without lines"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut h WHERE (h.InOutFlags & 4) <> 0 AND NOT EXISTS "
                         "(SELECT 1 FROM StoreGoodsInOutDetail d WHERE d.InOutRecnum = h.InOutRecnum)"));
    count(QStringLiteral("message numbers used twice"),
          QStringLiteral("SELECT COUNT(*) FROM (SELECT bh FROM dx WHERE bh IS NOT NULL GROUP BY bh HAVING COUNT(*) > 1) t"));
    return broken;
}

} // namespace Invariants

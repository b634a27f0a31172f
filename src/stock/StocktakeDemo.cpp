/*
 * Fills stocktake sample data. It finds warehouses KF01 and KF02 and three goods by their codes,
 * then moves stock from KF01 to KF02 in one transfer that is printed and audited. A second
 * transfer is saved and left pending. It then counts KF02, edits two lines and applies the count,
 * and finally counts KF01 and saves one edit without applying. Everything runs as ADMIN.
 */
#include "stock/StocktakeDemo.h"

#include "db/Sql.h"
#include "stock/Stocktake.h"
#include "stock/Transfer.h"

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

// A missing row gives a null value, which converts to 0; the guard in fillStocktakeDemo catches
// this.
qint64 idOf(const Database &db, const QString &sql, const char *code)
{
    return Sql::scalar(db, sql, {QString::fromLatin1(code)}).toLongLong();
}
qint64 store(const Database &db, const char *code)
{
    return idOf(db, QStringLiteral("SELECT StoreID FROM YansecimaKf WHERE TypeFlags = 2 AND TypeCode = ?"), code);
}
qint64 goods(const Database &db, const char *code) { return idOf(db, QStringLiteral("SELECT GoodsCode FROM GoodsInfoList WHERE SelfCode = ?"), code); }

Trade::GridLine line(qint64 goodsCode, int amount, const char *price)
{
    Trade::GridLine g;
    g.line.goodsCode = goodsCode;
    g.line.amount = Money::fromInt(amount);
    g.line.salePrice = Money::parse(QString::fromLatin1(price));
    g.inSalePrice = g.line.salePrice;
    return g;
}

void setCounted(const Database &db, qint64 pdId, qint64 goodsCode, int counted)
{
    // Only the line in condition '完好' is edited. If there is none, rec is 0 and saveCounted
    // throws.
    const qint64 rec = Sql::scalar(db, QStringLiteral("SELECT PDRecNum FROM StorePDDetail WHERE PDID = ? AND GoodsCode = ? AND GoodsState = '完好'"),
                                   {pdId, goodsCode})
                           .toLongLong();
    // The cost is left null, so saveCounted keeps the line's AvePrice.
    Stocktake::saveCounted(db, pdId, {{rec, QVariant::fromValue(Money::fromInt(counted)), {}}}, kAdmin);
}

} // namespace

void fillStocktakeDemo(const Database &db)
{
    const qint64 main = store(db, "KF01"), shop = store(db, "KF02");
    const qint64 helmet = goods(db, "SP0010"), lock = goods(db, "SP0012"), pads = goods(db, "SP0006");
    // The lock and the pads are not checked here, so a missing code reaches the save calls as 0.
    if (main <= 0 || shop <= 0 || helmet <= 0) return;
    QString man = Sql::scalar(db, QStringLiteral("SELECT C_code FROM DepartPeson ORDER BY C_code LIMIT 1")).toString();
    // Without any staff row, the transfers name ADMIN as the salesman.
    if (man.isEmpty()) man = kAdmin;

    Transfer::Header h;
    h.outStoreId = main;
    h.inStoreId = shop;
    h.sellMan = man;
    h.note = QStringLiteral("门店补货");
    const QVariant moved = Transfer::save(db, std::nullopt, h, {line(helmet, 5, "40"), line(lock, 3, "25")}, kAdmin).key;
    Transfer::print(db, moved, kAdmin);   // audits with the print unless the shop audits on its own step
    if (!Transfer::auditsAtPrint(db)) Transfer::audit(db, moved, kAdmin);
    h.note = QStringLiteral("待发货");
    Transfer::save(db, std::nullopt, h, {line(pads, 2, "12")}, kAdmin);

    // The shop's count: one helmet missing, one lock more than booked; applied.
    const qint64 counted = Stocktake::P_StoreNumber_Pandian(db, kAdmin, shop, db.serverNow());
    setCounted(db, counted, helmet, 4);
    setCounted(db, counted, lock, 4);
    Stocktake::apply(db, counted, kAdmin);
    // The main warehouse's count, saved and waiting.
    const qint64 saved = Stocktake::P_StoreNumber_Pandian(db, kAdmin, main, db.serverNow());
    setCounted(db, saved, pads, 37);
}

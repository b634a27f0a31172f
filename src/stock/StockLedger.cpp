#include "stock/StockLedger.h"

#include "db/DbError.h"
#include "db/RowLock.h"
#include "db/Sql.h"
#include "stock/StockTables.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace StockLedger {

namespace {

const QString kBalanceWhere = QStringLiteral("StoreID = ? AND GoodsCode = ? AND GoodsState = ?");

struct Balance {
    Money quantity, average, value;
    bool hasAverage = false;
};

Balance readBalance(const Database &db, qint64 storeId, qint64 goodsCode, const QString &state)
{
    Balance b;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT CurrNumber, AvePrice, SPMoney FROM StoreGoodsShu WHERE ") + kBalanceWhere,
                                {storeId, goodsCode, state});
    if (rows.isEmpty()) return b;
    b.quantity = Money::fromVariant(rows[0].value(0));
    b.hasAverage = !rows[0].value(1).isNull();
    b.average = Money::fromVariant(rows[0].value(1));
    b.value = Money::fromVariant(rows[0].value(2));
    return b;
}

Money buyPrice(const Database &db, qint64 goodsCode)
{
    return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT BuyPrice FROM GoodsInfoList WHERE GoodsCode = ?"), {goodsCode}));
}

void ensureBalanceRow(const Database &db, qint64 storeId, qint64 goodsCode, const QString &state)
{
    Sql::exec(db, QStringLiteral("INSERT INTO StoreGoodsShu (StoreID, GoodsCode, GoodsState, CurrNumber, SPMoney) "
                                 "VALUES (?, ?, ?, 0, 0) ON CONFLICT DO NOTHING"),
              {storeId, goodsCode, state});
}

struct GoodsInfo {
    QString selfCode, name;
    qint64 flags = 0;
};

GoodsInfo goodsInfo(const Database &db, qint64 goodsCode)
{
    GoodsInfo g;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT SelfCode, GoodsName, GoodsFlag FROM GoodsInfoList WHERE GoodsCode = ?"), {goodsCode});
    if (rows.isEmpty()) throw RuleError(QStringLiteral("商品不存在：") + QString::number(goodsCode));
    g.selfCode = rows[0].value(0).toString().trimmed();
    g.name = rows[0].value(1).toString().trimmed();
    g.flags = rows[0].value(2).toLongLong();
    return g;
}

QString negativeMessage(const GoodsInfo &g, const QString &verb)
{
    return QStringLiteral("商品编号/名称:") + g.selfCode + QLatin1Char('/') + g.name + QStringLiteral("是负库不允许") + verb
         + QStringLiteral("！");
}

void applyMove(const Database &db, qint64 storeId, qint64 goodsCode, const QString &state, Money delta,
               const std::optional<Money> &inCost)
{
    if (delta.isZero()) return;
    ensureBalanceRow(db, storeId, goodsCode, state);
    RowLock::exclusive(db, QStringLiteral("StoreGoodsShu"), kBalanceWhere, {storeId, goodsCode, state});
    const Balance b = readBalance(db, storeId, goodsCode, state);
    const Money current = b.hasAverage ? b.average : buyPrice(db, goodsCode);
    const Money newQuantity = b.quantity + delta;
    Money valueDelta, average = current;
    if (delta > Money()) {
        const Money cost = inCost ? *inCost : current;
        valueDelta = delta * cost;
        const Money newValue = b.value + valueDelta;
        average = newQuantity > Money() ? newValue.dividedBy(newQuantity) : cost;
    } else {
        // Leaving at the average; the last units take what value is left.
        valueDelta = newQuantity.isZero() ? -b.value : delta * current;
    }
    Sql::exec(db, QStringLiteral("UPDATE StoreGoodsShu SET CurrNumber = CurrNumber + ?, SPMoney = COALESCE(SPMoney, 0) + ?, "
                                 "AvePrice = ? WHERE ") + kBalanceWhere,
              {delta.toPlainString(), valueDelta.toPlainString(), average.toPlainString(), storeId, goodsCode, state});
}

// The cost the out row of a transfer kept for the goods: what its in row
// brings into the destination.
QVariant transferOutCost(const Database &db, const QString &number, qint64 goodsCode, const QString &state)
{
    if (number.trimmed().isEmpty()) return {};
    return Sql::scalar(db, QStringLiteral("SELECT d.CBPrice FROM StoreGoodsInOutDetail d JOIN StoreGoodsInOut a ON a.InOutRecnum = d.InOutRecnum "
                                          "WHERE a.InOutNo = ? AND a.InOutType = 4 AND (a.InOutFlags & 1) = 1 AND d.GoodsCode = ? "
                                          "AND d.GoodsState = ? AND d.CBPrice IS NOT NULL ORDER BY d.MXRecNum LIMIT 1"),
                       {number, goodsCode, state});
}

} // namespace

Money fn_StoreNumber_DQ(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState)
{
    return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT CurrNumber FROM StoreGoodsShu WHERE ") + kBalanceWhere,
                                          {storeId, goodsCode, goodsState}));
}

Money fn_StoreNumber_KD(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState, int mode,
                        qint64 excludeDocument)
{
    QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN (a.InOutFlags & 1) = 1 AND d.Amount > 0 THEN d.Amount"
        " WHEN (a.InOutFlags & 1) = 0 AND d.Amount < 0 THEN -d.Amount ELSE 0 END), 0)"
        " FROM StoreGoodsInOutDetail d JOIN StoreGoodsInOut a ON a.InOutRecnum = d.InOutRecnum"
        " WHERE a.StoreID = ? AND d.GoodsCode = ? AND d.GoodsState = ? AND (a.InOutFlags & 4) = 0 AND a.InOutType <> 5");
    QVariantList binds{storeId, goodsCode, goodsState};
    if (mode == 0 && excludeDocument > 0) {
        sql += QStringLiteral(" AND a.InOutRecnum <> ?");
        binds << excludeDocument;
    }
    return Money::fromVariant(Sql::scalar(db, sql, binds));
}

Money fn_StoreNumber_CB(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState, Money)
{
    const Balance b = readBalance(db, storeId, goodsCode, goodsState);
    return b.hasAverage ? b.average : buyPrice(db, goodsCode);
}

QVector<Demand> demandsOf(const QVector<Demand> &lines, bool outgoing)
{
    QVector<Demand> out;
    for (const Demand &l : lines) {
        const Money q = outgoing ? l.quantity : -l.quantity;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Demand &d) { return d.goodsCode == l.goodsCode && d.goodsState == l.goodsState; });
        if (it == out.end())
            out << Demand{l.goodsCode, l.goodsState, q};
        else
            it->quantity += q;
    }
    return out;
}

void lockBalances(const Database &db, qint64 storeId, const QVector<Demand> &demands)
{
    QVector<Demand> sorted = demands;
    std::sort(sorted.begin(), sorted.end(), [](const Demand &a, const Demand &b) {
        return a.goodsCode != b.goodsCode ? a.goodsCode < b.goodsCode : a.goodsState < b.goodsState;
    });
    for (const Demand &d : sorted) {
        ensureBalanceRow(db, storeId, d.goodsCode, d.goodsState);
        RowLock::exclusive(db, QStringLiteral("StoreGoodsShu"), kBalanceWhere, {storeId, d.goodsCode, d.goodsState});
    }
}

void checkSave(const Database &db, qint64 storeId, const QVector<Demand> &demands, qint64 document)
{
    lockBalances(db, storeId, demands);
    for (const Demand &d : demands) {
        if (d.quantity <= Money()) continue;
        const GoodsInfo g = goodsInfo(db, d.goodsCode);
        if (g.flags & Stock::GoodsNegativeAllowed) continue;
        const Money kc = fn_StoreNumber_DQ(db, storeId, d.goodsCode, d.goodsState);
        const Money kd = fn_StoreNumber_KD(db, storeId, d.goodsCode, d.goodsState, 0, document);
        if ((kc - kd - d.quantity).isNegative()) throw RuleError(negativeMessage(g, QStringLiteral("保存")));
    }
}

void checkAudit(const Database &db, qint64 storeId, const QVector<Demand> &demands)
{
    lockBalances(db, storeId, demands);
    if (Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = 32")).toInt() == 1) return;
    for (const Demand &d : demands) {
        if (d.quantity <= Money()) continue;
        const Money kc = fn_StoreNumber_DQ(db, storeId, d.goodsCode, d.goodsState);
        if ((kc - d.quantity).isNegative()) throw RuleError(negativeMessage(goodsInfo(db, d.goodsCode), QStringLiteral("审核")));
    }
}

void post(const Database &db, qint64 document)
{
    const auto head = Sql::rows(db, QStringLiteral("SELECT StoreID, InOutFlags, InOutType, InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"),
                                {document});
    if (head.isEmpty()) throw RuleError(QStringLiteral("该单据已不存在，请刷新后再试!"));
    const qint64 storeId = head[0].value(0).toLongLong();
    const bool outgoing = (head[0].value(1).toLongLong() & Stock::FlagOut) != 0;
    const bool transferIn = !outgoing && head[0].value(2).toInt() == Stock::Transfer;
    const QString number = head[0].value(3).toString();
    const auto lines = Sql::rows(db, QStringLiteral("SELECT GoodsCode, GoodsState, Amount, SalePrice, CBPrice FROM StoreGoodsInOutDetail "
                                                    "WHERE InOutRecnum = ? ORDER BY MXRecNum"),
                                 {document});
    for (const QSqlRecord &l : lines) {
        const Money amount = Money::fromVariant(l.value(2));
        const Money delta = outgoing ? -amount : amount;
        std::optional<Money> cost;
        QVariant kept = l.value(4);
        if (kept.isNull() && transferIn) kept = transferOutCost(db, number, l.value(0).toLongLong(), l.value(1).toString());
        if (!kept.isNull())
            cost = Money::fromVariant(kept);
        else if (!outgoing)
            cost = Money::fromVariant(l.value(3));
        applyMove(db, storeId, l.value(0).toLongLong(), l.value(1).toString(), delta, cost);
    }
}

} // namespace StockLedger

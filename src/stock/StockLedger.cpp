/*
 * Keeps per-warehouse stock balances in StoreGoodsShu (quantity, value and moving average) and
 * guards them against going negative. demandsOf nets a document's lines into signed demands, where
 * positive means taken out. checkSave and checkAudit lock the balance rows through lockedBalances,
 * then compare them with those demands; checkSave also subtracts what other unaudited documents
 * will take. post rereads a stored document, settles each line's entry cost, locks the rows,
 * applies the lines in memory through applyMove and writes one relative UPDATE per row. Every lock
 * needs an open transaction, and statements name at most kPerStatement goods codes at a time.
 */
#include "stock/StockLedger.h"

#include "db/DbError.h"
#include "db/Placeholders.h"
#include "db/Sql.h"
#include "stock/StockTables.h"

#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace StockLedger {

namespace {

// Matches one balance row; binds warehouse, goods code and condition in that order.
const QString kBalanceWhere = QStringLiteral("StoreID = ? AND GoodsCode = ? AND GoodsState = ?");

// hasAverage records whether AvePrice was NULL; where it is false, callers use the goods' BuyPrice
// as the current cost.
struct Balance {
    Money quantity, average, value;
    bool hasAverage = false;
};

// CurrNumber, AvePrice, SPMoney from `at` on.
Balance balanceOf(const QSqlRecord &r, int at)
{
    Balance b;
    b.quantity = Money::fromVariant(r.value(at));
    b.hasAverage = !r.value(at + 1).isNull();
    b.average = Money::fromVariant(r.value(at + 1));
    b.value = Money::fromVariant(r.value(at + 2));
    return b;
}

// `count` placeholders for an IN list.

// Goods items a statement names at most (IN lists, VALUES rows, OR terms):
// far below both engines' limits on bound values and expression depth.
constexpr int kPerStatement = 100;

BalanceKey keyOf(const Demand &d) { return {d.goodsCode, d.goodsState}; }

// The goods codes of these demands, each once, in chunks of kPerStatement.
QVector<QVariantList> codeChunks(const QVector<Demand> &demands)
{
    // Example: demands naming 230 distinct codes give chunks of 100, 100 and 30; a code held in
    // two conditions appears once.
    QVector<QVariantList> out;
    QSet<qint64> seen;
    for (const Demand &d : demands) {
        if (seen.contains(d.goodsCode)) continue;
        seen.insert(d.goodsCode);
        if (out.isEmpty() || out.last().size() == kPerStatement) out.append(QVariantList());
        out.last() << d.goodsCode;
    }
    return out;
}

Balance readBalance(const Database &db, qint64 storeId, qint64 goodsCode, const QString &state)
{
    const auto rows = Sql::rows(db, QStringLiteral("SELECT CurrNumber, AvePrice, SPMoney FROM StoreGoodsShu WHERE ") + kBalanceWhere,
                                {storeId, goodsCode, state});
    // A missing balance row gives an empty Balance with hasAverage false, which fn_StoreNumber_CB
    // turns into the purchase price.
    return rows.isEmpty() ? Balance() : balanceOf(rows[0], 0);
}

Money buyPrice(const Database &db, qint64 goodsCode)
{
    return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT BuyPrice FROM GoodsInfoList WHERE GoodsCode = ?"), {goodsCode}));
}

struct GoodsInfo {
    QString selfCode, name;
    qint64 flags = 0;
};

GoodsInfo goodsInfoOf(const QSqlRecord &r, int at)
{
    GoodsInfo g;
    g.selfCode = r.value(at).toString().trimmed();
    g.name = r.value(at + 1).toString().trimmed();
    g.flags = r.value(at + 2).toLongLong();
    return g;
}

RuleError unknownGoods(qint64 goodsCode) { return RuleError(QStringLiteral("商品不存在：") + QString::number(goodsCode)); }

GoodsInfo goodsInfo(const Database &db, qint64 goodsCode)
{
    const auto rows = Sql::rows(db, QStringLiteral("SELECT SelfCode, GoodsName, GoodsFlag FROM GoodsInfoList WHERE GoodsCode = ?"), {goodsCode});
    if (rows.isEmpty()) throw unknownGoods(goodsCode);
    return goodsInfoOf(rows[0], 0);
}

// The goods facts of every goods item of these demands.
QHash<qint64, GoodsInfo> goodsInfos(const Database &db, const QVector<Demand> &demands)
{
    QHash<qint64, GoodsInfo> out;
    for (const QVariantList &codes : codeChunks(demands)) {
        const auto rows = Sql::rows(db, QStringLiteral("SELECT GoodsCode, SelfCode, GoodsName, GoodsFlag FROM GoodsInfoList WHERE GoodsCode IN (")
                                            + Sql::placeholders(int(codes.size())) + QStringLiteral(")"),
                                    codes);
        // Codes missing from GoodsInfoList are simply absent here; checkSave throws unknownGoods
        // for them.
        for (const QSqlRecord &r : rows) out.insert(r.value(0).toLongLong(), goodsInfoOf(r, 1));
    }
    return out;
}

// What the unaudited documents of a warehouse will take out of it ("开单数"):
// the sum over their lines, selected by the caller's conditions on d and a.
const QString kPendingSum = QStringLiteral(
    "COALESCE(SUM(CASE WHEN (a.InOutFlags & 1) = 1 AND d.Amount > 0 THEN d.Amount"
    " WHEN (a.InOutFlags & 1) = 0 AND d.Amount < 0 THEN -d.Amount ELSE 0 END), 0)"
    " FROM StoreGoodsInOutDetail d JOIN StoreGoodsInOut a ON a.InOutRecnum = d.InOutRecnum"
    " WHERE a.StoreID = ? AND (a.InOutFlags & 4) = 0 AND a.InOutType <> 5");

// fn_StoreNumber_KD in mode 0 of every goods item and condition of these
// demands, grouped in one statement per chunk of goods.
QHash<BalanceKey, Money> pendingOf(const Database &db, qint64 storeId, const QVector<Demand> &demands, qint64 excludeDocument)
{
    // Pairs with no pending lines get no entry, so value() yields an empty Money. The exclusion is
    // added only for a positive document key.
    QHash<BalanceKey, Money> out;
    for (const QVariantList &codes : codeChunks(demands)) {
        QString sql = QStringLiteral("SELECT d.GoodsCode, d.GoodsState, ") + kPendingSum + QStringLiteral(" AND d.GoodsCode IN (")
                    + Sql::placeholders(int(codes.size())) + QStringLiteral(")");
        QVariantList binds{storeId};
        binds << codes;
        if (excludeDocument > 0) {
            sql += QStringLiteral(" AND a.InOutRecnum <> ?");
            binds << excludeDocument;
        }
        const auto rows = Sql::rows(db, sql + QStringLiteral(" GROUP BY d.GoodsCode, d.GoodsState"), binds);
        for (const QSqlRecord &r : rows)
            out.insert({r.value(0).toLongLong(), r.value(1).toString()}, Money::fromVariant(r.value(2)));
    }
    return out;
}

// The balance rows of these goods items and conditions, created empty where
// there are none yet, read and (on an engine that locks rows) locked by the
// same statement. Chunks end only between goods codes and go in code order,
// the rows of a chunk in the statement's order, so two workstations always
// lock in the same order.
QHash<BalanceKey, Balance> lockedBalances(const Database &db, qint64 storeId, const QVector<Demand> &demands)
{
    // Outside a transaction the locks would end with the statement.
    if (db.transactionDepth() <= 0) throw std::logic_error("stock balances locked outside a transaction");
    // Duplicate pairs are dropped, then the keys are sorted by code and condition so the lock
    // order never depends on the document's line order.
    QVector<BalanceKey> keys;
    {
        QSet<BalanceKey> seen;
        for (const Demand &d : demands)
            if (!seen.contains(keyOf(d))) {
                seen.insert(keyOf(d));
                keys << keyOf(d);
            }
    }
    std::sort(keys.begin(), keys.end());
    QHash<BalanceKey, Balance> out;
    for (int from = 0; from < keys.size();) {
        int to = std::min<int>(from + kPerStatement, int(keys.size()));
        while (to < keys.size() && keys[to].first == keys[to - 1].first) ++to;
        QStringList rows, terms;
        QVariantList rowBinds, lockBinds{storeId};
        for (int i = from; i < to; ++i) {
            rows << QStringLiteral("(?, ?, ?, 0, 0)");
            rowBinds << storeId << keys[i].first << keys[i].second;
            terms << QStringLiteral("(GoodsCode = ? AND GoodsState = ?)");
            lockBinds << keys[i].first << keys[i].second;
        }
        // Missing rows are created with zero quantity and value and no AvePrice given; existing
        // rows are left as they are, so the read below finds a row for each key.
        Sql::exec(db, QStringLiteral("INSERT INTO StoreGoodsShu (StoreID, GoodsCode, GoodsState, CurrNumber, SPMoney) VALUES ")
                          + rows.join(QStringLiteral(", ")) + QStringLiteral(" ON CONFLICT DO NOTHING"),
                  rowBinds);
        // The dialect's locking clause follows ORDER BY, so one statement both reads and locks the
        // rows.
        const auto read = Sql::rows(db, QStringLiteral("SELECT GoodsCode, GoodsState, CurrNumber, AvePrice, SPMoney FROM StoreGoodsShu WHERE StoreID = ? AND (")
                                            + terms.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY GoodsCode, GoodsState")
                                            + db.dialect().lockForDeleteSql(),
                                    lockBinds);
        for (const QSqlRecord &r : read) out.insert({r.value(0).toLongLong(), r.value(1).toString()}, balanceOf(r, 2));
        from = to;
    }
    return out;
}

QString negativeMessage(const GoodsInfo &g, const QString &verb)
{
    return QStringLiteral("商品编号/名称:") + g.selfCode + QLatin1Char('/') + g.name + QStringLiteral("是负库不允许") + verb
         + QStringLiteral("！");
}

// One line's move applied to a balance as read (or as moved by the
// document's earlier lines); the value's change is returned. `current` is
// the cost of goods leaving now.
Money applyMove(Balance &b, const Money &current, const Money &delta, const std::optional<Money> &inCost)
{
    // Example: 10 units worth 100.00, then an in move of 5 at cost 16.00 adds 80.00, giving 15
    // units worth 180.00 at an average of 12.00. An out move of 3 then removes 36.00 and keeps
    // 12.00. If an in move leaves the quantity at or below zero, the average becomes the entry
    // cost.
    const Money newQuantity = b.quantity + delta;
    Money valueDelta, average = current;
    if (delta > Money()) {
        // An in move without its own cost enters at the current cost.
        const Money cost = inCost ? *inCost : current;
        valueDelta = delta * cost;
        const Money newValue = b.value + valueDelta;
        average = newQuantity > Money() ? newValue.dividedBy(newQuantity) : cost;
    } else {
        // Leaving at the average; the last units take what value is left.
        valueDelta = newQuantity.isZero() ? -b.value : delta * current;
    }
    // Out moves set the average to `current`, which is the buy price when the row had none, so
    // hasAverage is true after any move.
    b.quantity = newQuantity;
    b.value += valueDelta;
    b.average = average;
    b.hasAverage = true;
    return valueDelta;
}

// The costs the out row of a transfer kept per goods item and condition
// (the first line's): what its in row brings into the destination.
QHash<BalanceKey, Money> transferOutCosts(const Database &db, const QString &number)
{
    QHash<BalanceKey, Money> out;
    // A blank number yields no costs, and post then falls back to each line's price.
    if (number.trimmed().isEmpty()) return out;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT d.GoodsCode, d.GoodsState, d.CBPrice FROM StoreGoodsInOutDetail d "
                                                   "JOIN StoreGoodsInOut a ON a.InOutRecnum = d.InOutRecnum "
                                                   "WHERE a.InOutNo = ? AND a.InOutType = 4 AND (a.InOutFlags & 1) = 1 "
                                                   "AND d.CBPrice IS NOT NULL ORDER BY d.MXRecNum"),
                                {number});
    for (const QSqlRecord &r : rows) {
        const BalanceKey k{r.value(0).toLongLong(), r.value(1).toString()};
        // Rows arrive in MXRecNum order, so only the first costed line of each goods and condition
        // is kept.
        if (!out.contains(k)) out.insert(k, Money::fromVariant(r.value(2)));
    }
    return out;
}

} // namespace

Money fn_StoreNumber_DQ(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState)
{
    // Reads CurrNumber without locking the row.
    return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT CurrNumber FROM StoreGoodsShu WHERE ") + kBalanceWhere,
                                          {storeId, goodsCode, goodsState}));
}

Money fn_StoreNumber_KD(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState, int mode,
                        qint64 excludeDocument)
{
    QString sql = QStringLiteral("SELECT ") + kPendingSum + QStringLiteral(" AND d.GoodsCode = ? AND d.GoodsState = ?");
    QVariantList binds{storeId, goodsCode, goodsState};
    // Only mode 0 leaves a document out; any other mode sums every matching unaudited document.
    if (mode == 0 && excludeDocument > 0) {
        sql += QStringLiteral(" AND a.InOutRecnum <> ?");
        binds << excludeDocument;
    }
    return Money::fromVariant(Sql::scalar(db, sql, binds));
}

Money fn_StoreNumber_CB(const Database &db, qint64 storeId, qint64 goodsCode, const QString &goodsState, Money)
{
    const Balance b = readBalance(db, storeId, goodsCode, goodsState);
    // The trailing Money argument is ignored.
    return b.hasAverage ? b.average : buyPrice(db, goodsCode);
}

QHash<BalanceKey, Money> unitCosts(const Database &db, qint64 storeId, const QVector<Demand> &items)
{
    // The average where the warehouse has one, else the goods' purchase price
    // (0 for a goods item that is gone), as fn_StoreNumber_CB.
    QHash<qint64, Money> buy;
    QHash<BalanceKey, Money> average;
    for (const QVariantList &codes : codeChunks(items)) {
        QVariantList binds{storeId};
        binds << codes;
        // The LEFT JOIN gives one row per condition the warehouse holds for a code, or a single
        // row with NULL condition and average when it holds none; BuyPrice is taken from every
        // row.
        const auto rows = Sql::rows(db, QStringLiteral("SELECT g.GoodsCode, g.BuyPrice, s.GoodsState, s.AvePrice FROM GoodsInfoList g "
                                                       "LEFT JOIN StoreGoodsShu s ON s.StoreID = ? AND s.GoodsCode = g.GoodsCode "
                                                       "WHERE g.GoodsCode IN (")
                                            + Sql::placeholders(int(codes.size())) + QStringLiteral(")"),
                                    binds);
        for (const QSqlRecord &r : rows) {
            const qint64 code = r.value(0).toLongLong();
            buy.insert(code, Money::fromVariant(r.value(1)));
            if (!r.value(3).isNull()) average.insert({code, r.value(2).toString()}, Money::fromVariant(r.value(3)));
        }
    }
    QHash<BalanceKey, Money> out;
    // Each item gets its own condition's average when that row has one, else its code's BuyPrice;
    // items sharing a key fill the same entry.
    for (const Demand &d : items) out.insert(keyOf(d), average.contains(keyOf(d)) ? average.value(keyOf(d)) : buy.value(d.goodsCode));
    return out;
}

QVector<Demand> demandsOf(const QVector<Demand> &lines, bool outgoing)
{
    QVector<Demand> out;
    for (const Demand &l : lines) {
        // Outgoing rows keep the amount's sign and incoming rows flip it. Example: a sale of 4 and
        // then 2 of one goods and condition merges to 6, and a receipt of 5 gives -5.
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
    // Takes the locks and discards what was read; like every lock, it needs an open transaction.
    lockedBalances(db, storeId, demands);
}

void checkSave(const Database &db, qint64 storeId, const QVector<Demand> &demands, qint64 document)
{
    // Every demanded row is locked, incoming ones included, before the outgoing ones are picked
    // out.
    const QHash<BalanceKey, Balance> onHand = lockedBalances(db, storeId, demands);
    QVector<Demand> taking;
    for (const Demand &d : demands)
        if (d.quantity > Money()) taking << d;
    // A document that only brings stock in needs no goods facts or pending sums.
    if (taking.isEmpty()) return;
    const QHash<qint64, GoodsInfo> goods = goodsInfos(db, taking);
    const QHash<BalanceKey, Money> pending = pendingOf(db, storeId, taking, document);
    // In the document's order, so the first failing goods item is named.
    for (const Demand &d : taking) {
        const auto g = goods.constFind(d.goodsCode);
        if (g == goods.constEnd()) throw unknownGoods(d.goodsCode);
        if (g->flags & Stock::GoodsNegativeAllowed) continue;
        const Money kc = onHand.value(keyOf(d)).quantity;
        const Money kd = pending.value(keyOf(d));
        // Example: 10 on hand, 4 pending in other unaudited documents and 7 taken here give 10 − 4
        // − 7 = −1, so the save is refused; a result of exactly 0 passes.
        if ((kc - kd - d.quantity).isNegative()) throw RuleError(negativeMessage(*g, QStringLiteral("保存")));
    }
}

void checkAudit(const Database &db, qint64 storeId, const QVector<Demand> &demands)
{
    const QHash<BalanceKey, Balance> onHand = lockedBalances(db, storeId, demands);
    // The locks are taken before this setting is read, so they are held even when a ValueInt of 1
    // skips the check.
    if (Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = 32")).toInt() == 1) return;
    for (const Demand &d : demands) {
        // Unlike checkSave, pending documents are not subtracted and goods flags are not read;
        // only the locked quantity on hand counts.
        if (d.quantity <= Money()) continue;
        const Money kc = onHand.value(keyOf(d)).quantity;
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
    struct Move {
        BalanceKey key;
        Money delta;
        std::optional<Money> cost;
        Money price;
    };
    QVector<Move> moves;
    QVector<Demand> moved;
    bool uncostedTransfer = false;
    for (const QSqlRecord &l : lines) {
        const Money amount = Money::fromVariant(l.value(2));
        // Zero-amount lines move nothing and are neither costed nor locked.
        if (amount.isZero()) continue;
        Move mv{{l.value(0).toLongLong(), l.value(1).toString()}, outgoing ? -amount : amount, std::nullopt, Money::fromVariant(l.value(3))};
        // Cost order: the line's CBPrice; for a transfer in row without one, the out row's cost
        // resolved below; for other in rows, the line's price. Out rows without CBPrice stay
        // uncosted, since applyMove prices them at the current cost.
        if (!l.value(4).isNull())
            mv.cost = Money::fromVariant(l.value(4));
        else if (transferIn)
            uncostedTransfer = true;
        else if (!outgoing)
            mv.cost = mv.price;
        moves << mv;
        moved << Demand{mv.key.first, mv.key.second, {}};
    }
    if (moves.isEmpty()) return;
    // An in row without a kept cost enters at its out row's; failing that,
    // at the line's price.
    if (uncostedTransfer) {
        const QHash<BalanceKey, Money> kept = transferOutCosts(db, number);
        for (Move &mv : moves)
            if (!mv.cost) {
                const auto k = kept.constFind(mv.key);
                // Falls back to the line's price when the out row kept no cost for that goods and
                // condition.
                mv.cost = k != kept.constEnd() ? *k : mv.price;
            }
    }
    // Locked only after costs are settled; when called from auditPosting, checkAudit has already
    // locked the same rows in this transaction.
    QHash<BalanceKey, Balance> balances = lockedBalances(db, storeId, moved);
    QHash<qint64, Money> buy;
    {
        QVector<Demand> unaveraged;
        for (const Demand &d : moved)
            if (!balances.value(keyOf(d)).hasAverage) unaveraged << d;
        for (const QVariantList &codes : codeChunks(unaveraged)) {
            const auto rows = Sql::rows(db, QStringLiteral("SELECT GoodsCode, BuyPrice FROM GoodsInfoList WHERE GoodsCode IN (")
                                                + Sql::placeholders(int(codes.size())) + QStringLiteral(")"),
                                        codes);
            for (const QSqlRecord &r : rows) buy.insert(r.value(0).toLongLong(), Money::fromVariant(r.value(1)));
        }
    }
    // The lines in their order against the balances in memory, then one
    // relative update per balance row.
    QVector<BalanceKey> order;
    QHash<BalanceKey, std::pair<Money, Money>> change;   // quantity, value
    for (const Move &mv : moves) {
        // Each move sees the balance as left by the document's earlier lines.
        Balance &b = balances[mv.key];
        const Money current = b.hasAverage ? b.average : buy.value(mv.key.first);
        const Money valueDelta = applyMove(b, current, mv.delta, mv.cost);
        // `order` keeps each key's first appearance, so the updates run in the document's line
        // order.
        if (!change.contains(mv.key)) order << mv.key;
        change[mv.key].first += mv.delta;
        change[mv.key].second += valueDelta;
    }
    // Quantity and value are added to the stored row, while AvePrice is set to the final in-memory
    // average. Example: lines of +5 and -3 for one key make one update adding 2 units and the
    // summed value change.
    for (const BalanceKey &k : order)
        Sql::exec(db, QStringLiteral("UPDATE StoreGoodsShu SET CurrNumber = CurrNumber + ?, SPMoney = COALESCE(SPMoney, 0) + ?, "
                                     "AvePrice = ? WHERE ") + kBalanceWhere,
                  {change[k].first.toPlainString(), change[k].second.toPlainString(), balances[k].average.toPlainString(), storeId,
                   k.first, k.second});
}

} // namespace StockLedger

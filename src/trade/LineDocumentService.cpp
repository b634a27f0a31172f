/*
 * Saves, prints, audits and deletes stock line documents by wrapping StockDocuments calls in one
 * TransactionGuard per function. A two-row kind is an out row plus an in row that shares its
 * number; rowsOf and secondRowOf find that pair, and each action runs once per row. The ledger is
 * told to stay quiet (kQuiet), so every action writes exactly one system-log line of its own. The
 * money functions read what is still owed and add collections with a conditional relative update.
 * The line readers join detail rows with goods data and pair in-row lines with out-row lines by
 * position. findSource and negatedLines build a return from its source document.
 */
#include "trade/LineDocumentService.h"

#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"

#include <QSqlRecord>

namespace LineDocumentService {

namespace {

// Turns grid lines into the lines stored for one row, in grid order. With inSide, each line takes
// the in row's goods state and price, and loses old price, discount and cost price. For example,
// an out line priced 10 at discount 0.9 becomes an in line at its inSalePrice with no discount.
QVector<StockDocuments::Line> storedLines(const QVector<GridLine> &lines, bool inSide)
{
    QVector<StockDocuments::Line> out;
    out.reserve(lines.size());
    for (const GridLine &g : lines) {
        StockDocuments::Line l = g.line;
        if (inSide) {
            l.goodsState = g.inGoodsState;
            l.salePrice = g.inSalePrice;
            l.oldSalePrice = {};
            l.discount = {};
            l.cbPrice = {};
        }
        out << l;
    }
    return out;
}

// Every row of the document: the row itself, and a transfer's in row.
QVariantList rowsOf(const Database &db, const LineDocumentKind &kind, const QVariant &key)
{
    // The given key always comes first, so callers that keep "the record of `key`" get the out
    // row; a single-row kind stops here.
    QVariantList rows{key};
    if (!kind.twoRows) return rows;
    // A two-row document whose out row has vanished is refused as gone rather than handled
    // half-way.
    const std::optional<Record> out = RecordStore(db, Stock::storeGoodsInOut()).load(key);
    if (!out) throw RuleError(Documents::goneMessage());
    const QVariant in = secondRowOf(db, *out);
    // When no in row is found, only the out row is acted on.
    if (in.isValid()) rows << in;
    return rows;
}

// The window's own log lines: the ledger below writes none for these
// actions (LedgerLog::Quiet), so each action is logged once, in the words
// of the window that ran it.
constexpr auto kQuiet = StockDocuments::LedgerLog::Quiet;

void log(const Database &db, const QString &userId, const QString &module, const QString &text)
{
    write_sys_log(db, userId, module, text);
}

// The audit line goes under auditLogModule, or under the caption when that is empty; its text is
// auditNoun followed by the number.
void logAudit(const Database &db, const LineDocumentKind &kind, const QString &userId, const QString &number)
{
    log(db, userId, kind.auditLogModule.isEmpty() ? kind.caption : kind.auditLogModule, kind.auditNoun + number);
}

} // namespace

SaveResult save(const Database &db, const LineDocumentKind &kind, const std::optional<Record> &loaded, const Record &header,
                const QVector<GridLine> &lines, const QString &userId, bool auditNow, const std::optional<SecondRow> &second)
{
    SaveResult result;
    // Every write below shares this transaction; a throw anywhere before tx.commit() skips the
    // commit, so no partial document is kept.
    TransactionGuard tx(db);
    StockDocuments::SaveOptions o;
    o.outgoing = kind.outgoing;
    // A two-row kind audits both rows together once both are written.
    o.auditNow = auditNow && !kind.twoRows;
    o.log = kQuiet;
    // The out row is saved first because its number is needed for the in row.
    const Documents::SaveResult first = StockDocuments::save(db, kind.inOutType, loaded, header, storedLines(lines, false), userId, o);
    result.key = first.key;
    result.number = first.number;
    if (kind.twoRows) {
        // Precondition for two-row kinds: the caller must pass the in row.
        if (!second) throw std::invalid_argument("a two-row document needs its second row");
        Record in = second->header;
        // The in row takes the number just assigned to the out row; secondRowOf later finds the in
        // row by exactly this number.
        in.setValue(QStringLiteral("InOutNo"), first.number);
        StockDocuments::SaveOptions io;
        // The in row is always saved as incoming, and auditNow is left unset so that it is not
        // audited on its own.
        io.outgoing = false;
        io.log = kQuiet;
        result.secondKey = StockDocuments::save(db, kind.inOutType, second->loaded, in, storedLines(lines, true), userId, io).key;
        if (auditNow)
            for (const QVariant &k : {result.key, result.secondKey}) {
                // A copy of the stock kind is used that does not demand a prior print and logs
                // nothing itself; the callback re-runs the transfer stock check and then posts
                // each row to the ledger.
                Documents::DocumentKind atSave = Stock::documentKind(kind.inOutType);
                atSave.auditNeedsPrinted = false;
                atSave.logModule.clear();
                Documents::audit(db, atSave, k, userId, [](const Database &d, const Record &doc) {
                    checkAuditable(d, Trade::lineDocumentKind(Stock::Transfer), doc.key());
                    StockLedger::post(d, doc.key().toLongLong());
                });
            }
    }
    // Logged in the save's own transaction: one commit for the whole save.
    if (auditNow) logAudit(db, kind, userId, result.number);
    // The save line is written on every save, after the audit line when there is one.
    log(db, userId, kind.caption, kind.logNoun + result.number);
    tx.commit();
    return result;
}

void checkAuditable(const Database &db, const LineDocumentKind &kind, const QVariant &key)
{
    Q_UNUSED(kind);
    TransactionGuard tx(db);   // never committed: the check only reads and locks
    // Only the store and the flags are needed; a missing row is refused as gone.
    const auto head = Sql::rows(db, QStringLiteral("SELECT StoreID, InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key});
    if (head.isEmpty()) throw RuleError(Documents::goneMessage());
    const qint64 storeId = head[0].value(0).toLongLong();
    // The direction comes from the stored FlagOut bit, not from the kind.
    const bool outgoing = (head[0].value(1).toLongLong() & Stock::FlagOut) != 0;
    QVector<StockLedger::Demand> q;
    // Each stored line becomes one demand of goods, condition and amount; demandsOf then turns
    // them into demands in the document's direction before checkAudit.
    for (const StockDocuments::Line &l : StockDocuments::lines(db, key)) q << StockLedger::Demand{l.goodsCode, l.goodsState, l.amount};
    StockLedger::checkAudit(db, storeId, StockLedger::demandsOf(q, outgoing));
}

Record markPrinted(const Database &db, const LineDocumentKind &kind, const QVariant &key, const QString &userId, bool auditToo,
                   const AlsoDo &also)
{
    TransactionGuard tx(db);
    const QVariantList rows = rowsOf(db, kind, key);
    Record doc;
    for (const QVariant &k : rows) {
        // Each row is printed (and audited when auditToo) in turn; only the record of the
        // requested key is kept for the caller.
        Record r = StockDocuments::print(db, kind.inOutType, k, userId, auditToo, kQuiet);
        if (k == key) doc = r;
    }
    // `also` runs after every row has changed and inside the same transaction, so a throw from it
    // undoes the print as well.
    if (also) also(db, doc);
    tx.commit();
    const QString number = doc.text(QStringLiteral("InOutNo")).trimmed();
    // Logging comes after the commit, so the log lines only record a print that was actually kept.
    if (auditToo) logAudit(db, kind, userId, number);
    log(db, userId, kind.caption, kind.printNoun + number);
    return doc;
}

Record audit(const Database &db, const LineDocumentKind &kind, const QVariant &key, const QString &userId, const AlsoDo &also)
{
    TransactionGuard tx(db);
    Record doc;
    // Same pattern as markPrinted: every row is audited, and the record of `key` is returned and
    // logged after the commit.
    for (const QVariant &k : rowsOf(db, kind, key)) {
        Record r = StockDocuments::audit(db, kind.inOutType, k, userId, kQuiet);
        if (k == key) doc = r;
    }
    if (also) also(db, doc);
    tx.commit();
    logAudit(db, kind, userId, doc.text(QStringLiteral("InOutNo")).trimmed());
    return doc;
}

void remove(const Database &db, const LineDocumentKind &kind, const QVariant &key, const QString &userId)
{
    TransactionGuard tx(db);
    // The number is read before the rows are deleted, because it is needed afterwards for the
    // business rows and the log; a missing row gives an empty number.
    const QString number = Sql::scalar(db, QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key})
                               .toString()
                               .trimmed();
    const QVariantList rows = rowsOf(db, kind, key);
    for (const QVariant &k : rows) StockDocuments::remove(db, kind.inOutType, k, userId, kQuiet);
    // ClientYewu rows are removed by number only for types up to SaleReturn; an empty number skips
    // this, so no rows with a blank DanCode are removed.
    if (!number.isEmpty() && kind.inOutType <= Stock::SaleReturn)
        Sql::exec(db, QStringLiteral("DELETE FROM ClientYewu WHERE DanCode = ?"), {number});
    tx.commit();
    log(db, userId, kind.caption, kind.deleteNoun + number);
}

// ---------------------------------------------------------------- money

std::optional<Owed> owed(const Database &db, const QVariant &key, const QVector<int> &types)
{
    // The types are ints written as digits into the IN list; the key stays a bound value.
    QStringList in;
    for (int t : types) in << QString::number(t);
    const auto rows = Sql::rows(db, QStringLiteral("SELECT a.InOutNo, a.CustomCode, a.ClientID, a.DepartID, "
                                                   "COALESCE(a.DJMoneys, 0) - COALESCE(a.SYmoneys, 0) AS WSMoneys, "
                                                   "(SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.ClientID) AS ClientName "
                                                   "FROM StoreGoodsInOut a WHERE a.InOutType IN (")
                                        + in.join(QLatin1Char(',')) + QStringLiteral(") AND a.InOutRecnum = ?"),
                                {key});
    // No row matching both the key and one of the types gives nullopt.
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &r = rows.first();
    Owed o;
    o.number = r.value(0).toString().trimmed();
    o.customCode = r.value(1).toString().trimmed();
    o.clientId = r.value(2).toLongLong();
    o.departId = r.value(3).toLongLong();
    // The amount still owed, with NULLs read as 0: DJMoneys 100 and SYmoneys 30 give 70.
    o.amount = Money::fromVariant(r.value(4));
    o.clientName = r.value(5).toString().trimmed();
    return o;
}

QString overCollectedMessage() { return QStringLiteral("收款金额超过单据未收余款，请刷新后再试！"); }

void addCollected(const Database &db, const QVariant &key, const Money &amount, const QDateTime &nextDate)
{
    // A zero amount changes nothing and opens no transaction.
    if (amount.isZero()) return;
    TransactionGuard tx(db);
    const QString m = db.dialect().money(QStringLiteral("?"));
    const QString left = QStringLiteral("(COALESCE(DJMoneys, 0) - COALESCE(SYmoneys, 0) - ") + m + QStringLiteral(")");
    // The amount may not go past what is still owed, in the owed amount's
    // direction: a second workstation collecting the same money finds it
    // already collected.
    const QString within = amount.isNegative() ? left + QStringLiteral(" <= 0.00005") : left + QStringLiteral(" >= -0.00005");
    // The amount is bound twice, in SET and in the WHERE condition, so the bind order is a, date,
    // key, a.
    const QVariant a = QVariant::fromValue(amount);
    // A missing or invalid nextDate binds a typed NULL and clears NextSkDate. SYDate is reset to
    // NULL here and is set again just below only if the balance reached zero.
    const int changed = Sql::execCount(
        db,
        QStringLiteral("UPDATE StoreGoodsInOut SET SYmoneys = COALESCE(SYmoneys, 0) + ") + m
            + QStringLiteral(", NextSkDate = ?, SYDate = NULL WHERE InOutRecnum = ? AND ") + within,
        {a, nextDate.isValid() ? QVariant(nextDate) : QVariant(QMetaType(QMetaType::QDateTime)), key, a});
    // Settled when this money cleared the balance.
    if (changed > 0)
        Sql::exec(db, QStringLiteral("UPDATE StoreGoodsInOut SET SYDate = ? WHERE InOutRecnum = ? "
                                     "AND ABS(COALESCE(DJMoneys, 0) - COALESCE(SYmoneys, 0)) < 0.00005"),
                  {db.serverNow(), key});
    // No row changed means either the row is gone or the amount went past the balance; the extra
    // SELECT decides which message to raise.
    if (changed == 0) {
        if (Sql::rows(db, QStringLiteral("SELECT 1 FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).isEmpty())
            throw RuleError(Documents::goneMessage());
        throw RuleError(overCollectedMessage());
    }
    tx.commit();
}

// ---------------------------------------------------------------- lines

QVariant secondRowOf(const Database &db, const Record &outRow)
{
    const QString number = outRow.text(QStringLiteral("InOutNo")).trimmed();
    // A row with no number has no partner, so the result is an invalid QVariant.
    if (number.isEmpty()) return {};
    // The in row is the lowest-numbered row with this number and type 4 whose bit 1 is clear; the
    // window's list takes out rows as those with bit 1 set.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT InOutRecnum FROM StoreGoodsInOut WHERE InOutNo = ? AND InOutType = 4 "
                                                   "AND (InOutFlags & 1) = 0 ORDER BY InOutRecnum LIMIT 1"),
                                {number});
    return rows.isEmpty() ? QVariant() : rows[0].value(0);
}

static QVector<GridLine> goodsLines(const Database &db, const QVariant &key)
{
    QVector<GridLine> out;
    // The inner join drops any detail line whose goods are missing from GoodsInfoList; MXRecNum
    // keeps the stored order, which readLines relies on.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT a.GoodsCode, a.GoodsState, a.Amount, a.SalePrice, a.OldSalePrice, a.Discount, "
                                                   "a.CBPrice, a.Notes, b.SelfCode, b.ChucangCode, b.GoodsName, b.Model, b.Style, b.Unit "
                                                   "FROM StoreGoodsInOutDetail a JOIN GoodsInfoList b ON b.GoodsCode = a.GoodsCode "
                                                   "WHERE a.InOutRecnum = ? ORDER BY a.MXRecNum"),
                                {key});
    for (const QSqlRecord &r : rows) {
        GridLine g;
        g.line.goodsCode = r.value(0).toLongLong();
        g.line.goodsState = r.value(1).toString();
        g.line.amount = Money::fromVariant(r.value(2));
        g.line.salePrice = Money::fromVariant(r.value(3));
        // Nullable prices stay invalid QVariants when NULL, so the grid shows them blank instead
        // of 0.
        if (!r.value(4).isNull()) g.line.oldSalePrice = QVariant::fromValue(Money::fromVariant(r.value(4)));
        if (!r.value(5).isNull()) g.line.discount = QVariant::fromValue(Money::fromVariant(r.value(5)));
        if (!r.value(6).isNull()) g.line.cbPrice = QVariant::fromValue(Money::fromVariant(r.value(6)));
        g.line.notes = r.value(7).toString();
        g.selfCode = r.value(8).toString().trimmed();
        g.chucangCode = r.value(9).toString().trimmed();
        g.goodsName = r.value(10).toString().trimmed();
        g.model = r.value(11).toString().trimmed();
        g.style = r.value(12).toString().trimmed();
        g.unit = r.value(13).toString().trimmed();
        out << g;
    }
    return out;
}

QVector<GridLine> readLines(const Database &db, const QVariant &key, const QVariant &secondKey)
{
    QVector<GridLine> out = goodsLines(db, key);
    if (secondKey.isValid() && !secondKey.isNull()) {
        const QVector<GridLine> in = goodsLines(db, secondKey);
        // In lines are paired with out lines by position, since save writes both from the same
        // grid order. Surplus in lines are ignored, and out lines without a partner keep their
        // default in state and price.
        for (int i = 0; i < out.size() && i < in.size(); ++i) {
            out[i].inGoodsState = in[i].line.goodsState;
            out[i].inSalePrice = in[i].line.salePrice;
        }
    }
    return out;
}

QString noSourceMessage() { return QStringLiteral("该单号不存在！"); }

std::optional<qint64> findSource(const Database &db, const LineDocumentKind &kind, const QString &number, const QString &scopeFilter,
                                 const QString &ownDocsUser)
{
    // A negative sourceType means the kind takes no source document.
    if (kind.sourceType < 0 || number.trimmed().isEmpty()) return std::nullopt;
    // `(flags & sourceFlags) = sourceFlags` requires every one of the kind's source bits to be
    // set.
    QString sql = QStringLiteral("SELECT InOutRecnum FROM StoreGoodsInOut WHERE (InOutFlags & ?) = ? AND InOutType = ? AND InOutNo = ?");
    QVariantList binds{kind.sourceFlags, kind.sourceFlags, kind.sourceType, number.trimmed()};
    // The scope filter is the session's own SQL fragment (ids only).
    if (kind.sourceInScope && !scopeFilter.isEmpty()) sql += QStringLiteral(" AND (") + scopeFilter + QStringLiteral(" OR DepartID IS NULL)");
    if (kind.sourceInScope && !ownDocsUser.isEmpty()) {
        sql += QStringLiteral(" AND ZDMan = ?");
        binds << ownDocsUser;
    }
    // When several rows qualify, the lowest key wins.
    const auto rows = Sql::rows(db, sql + QStringLiteral(" ORDER BY InOutRecnum LIMIT 1"), binds);
    if (rows.isEmpty()) return std::nullopt;
    return rows[0].value(0).toLongLong();
}

QVector<GridLine> negatedLines(const Database &db, const QVariant &sourceKey)
{
    // Prices and notes are kept; only the quantity flips (3 becomes −3), and the cost price is
    // cleared.
    QVector<GridLine> lines = goodsLines(db, sourceKey);
    for (GridLine &g : lines) {
        g.line.amount = -g.line.amount;
        g.line.cbPrice = {};
    }
    return lines;
}

} // namespace LineDocumentService

/*
 * Implements the stocktake workflow over StorePD (one row per count) and StorePDDetail (one row
 * per goods item and condition). P_StoreNumber_Pandian copies the warehouse's balance rows into
 * lines. saveCounted can then be called any number of times to write counted quantities and costs
 * while the Applied bit of PDFlags is clear. apply sets that bit once and posts each line's
 * difference from the current balance as stocktake documents. Each of these three writes runs in
 * one TransactionGuard, checks RightStocktake inside it, and commits only as its last step, so a
 * throw partway leaves nothing committed.
 */
#include "stock/Stocktake.h"

#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "core/FilterBuilder.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "stock/StockDocuments.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"

namespace Stocktake {

namespace {

// PDType value that every count here is written with and searched by; the list screen binds the
// same text.
const QString kType = QStringLiteral("盘点");

QString appliedMessage() { return QStringLiteral("该盘点已盘盈盘亏，不能再操作！"); }

// Reads the columns by position, so it must follow the column order of kCountColumns exactly.
Count countOf(const QSqlRecord &r)
{
    Count c;
    c.pdId = r.value(0).toLongLong();
    c.storeId = r.value(1).toLongLong();
    c.pdDate = Sql::toDateTime(r.value(2));
    c.czy = r.value(3).toString();
    c.flags = r.value(4).toLongLong();
    return c;
}

// The trailing space lets callers append their WHERE clause directly.
const QString kCountColumns = QStringLiteral("SELECT PDID, StoreID, PDDate, CZY, PDFlags FROM StorePD ");

void requireRight(const Database &db, const QString &userId, const QString &verb)
{
    if (!Documents::operatorHasRight(db, userId, RightStocktake)) throw RuleError(Documents::noRightMessage(verb));
}

// Takes the count's row for this transaction while it is still open: a
// count applied meanwhile (another workstation) is refused.
void claimOpen(const Database &db, qint64 pdId)
{
    // A no-op update that matches only while the Applied bit is clear. One changed row means the
    // count is open and its row is now written in this transaction. Zero means the count is gone
    // or already applied, and load tells the two apart. For example, PDFlags 1 gives 1 & 1 = 1, so
    // nothing matches; load still finds the row, so the applied message is thrown.
    const int n = Sql::execCount(db, QStringLiteral("UPDATE StorePD SET PDFlags = PDFlags WHERE PDID = ? AND (PDFlags & 1) = 0"), {pdId});
    if (n == 1) return;
    if (!load(db, pdId)) throw RuleError(Documents::goneMessage());
    throw RuleError(appliedMessage());
}

QString warehouseName(const Database &db, qint64 storeId)
{
    // A warehouse with no row yields a null value, which becomes an empty name in the log text.
    return Sql::scalar(db, QStringLiteral("SELECT TypeName FROM YansecimaKf WHERE StoreID = ?"), {storeId}).toString();
}

} // namespace

QDateTime lastCount(const Database &db, qint64 storeId)
{
    // MAX returns a single NULL row when the warehouse has no counts, which maps to an invalid
    // QDateTime.
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT MAX(PDDate) FROM StorePD WHERE PDType = ? AND StoreID = ?"), {kType, storeId});
    return v.isNull() ? QDateTime() : Sql::toDateTime(v);
}

std::optional<Count> countOn(const Database &db, qint64 storeId, const QDate &day)
{
    const auto rows = Sql::rows(db, kCountColumns + QStringLiteral("WHERE PDType = ? AND StoreID = ? AND PDDay = ?"),
                                {kType, storeId, Sql::bindable(day)});
    if (rows.isEmpty()) return std::nullopt;
    // Takes the first row; the unique key on (PDType, StoreID, PDDay) allows at most one per day.
    return countOf(rows.first());
}

std::optional<Count> load(const Database &db, qint64 pdId)
{
    const auto rows = Sql::rows(db, kCountColumns + QStringLiteral("WHERE PDID = ?"), {pdId});
    if (rows.isEmpty()) return std::nullopt;
    return countOf(rows.first());
}

qint64 P_StoreNumber_Pandian(const Database &db, const QString &userId, qint64 storeId, const QDateTime &when)
{
    if (storeId <= 0) throw InputError(QStringLiteral("请选择库房！"), QStringLiteral("StoreID"));
    // An invalid moment falls back to the server's clock, not the workstation's.
    const QDateTime at = when.isValid() ? when : db.serverNow();
    TransactionGuard tx(db);
    requireRight(db, userId, QStringLiteral("盘点"));
    const QDateTime last = lastCount(db, storeId);
    // Compares the chosen day's midnight with the last count's moment. If the last count was at
    // 10:00 on day D, any time on D gives midnight D < 10:00 D and is refused, while day D+1
    // passes. So the day of the last count and every earlier day are refused.
    if (last.isValid() && QDateTime(at.date(), QTime(0, 0)) < last)
        throw RuleError(QStringLiteral("盘点日期小于最后一次盘点日期,不允许再盘点。"));
    // Catches a same-day count that the comparison above lets through, such as a last count made
    // exactly at midnight.
    if (countOn(db, storeId, at.date())) throw RuleError(QStringLiteral("盘点日期小于最后一次盘点日期,不允许再盘点。"));
    // The unique key (PDType, StoreID, PDDay) refuses a second count of the
    // same day made at the same moment by another workstation.
    qint64 pdId = 0;
    // Any DbError from this insert, whatever its cause, is reported with the same refusal text.
    try {
        pdId = Sql::insertId(db, QStringLiteral("INSERT INTO StorePD (PDType, StoreID, PDDate, CZY, PDFlags, PDDay) VALUES (?, ?, ?, ?, 0, ?)"),
                             {kType, storeId, Sql::bindable(at), userId, Sql::bindable(at.date())}, QStringLiteral("PDID"));
    } catch (const DbError &) {
        throw RuleError(QStringLiteral("盘点日期小于最后一次盘点日期,不允许再盘点。"));
    }
    // Goods the warehouse has held, at the book quantity; the cost is the
    // average, or the goods' purchase price when there is none yet.
    Sql::exec(db, QStringLiteral("INSERT INTO StorePDDetail (PDID, GoodsCode, GoodsState, ZMNumber, SRNumber, AvePrice, OldAvePrice, PDMXFlag) "
                                 "SELECT ?, s.GoodsCode, s.GoodsState, s.CurrNumber, s.CurrNumber, "
                                 "COALESCE(s.AvePrice, g.BuyPrice, 0), COALESCE(s.AvePrice, g.BuyPrice, 0), 0 "
                                 "FROM StoreGoodsShu s JOIN GoodsInfoList g ON g.GoodsCode = s.GoodsCode WHERE s.StoreID = ?"),
              {pdId, storeId});
    // The log line is written inside the transaction, so it commits or disappears together with
    // the count.
    write_sys_log(db, userId, QStringLiteral("库房盘点"), QStringLiteral("库房盘点:") + warehouseName(db, storeId));
    tx.commit();
    return pdId;
}

void saveCounted(const Database &db, qint64 pdId, const QVector<LineEdit> &edits, const QString &userId)
{
    for (const LineEdit &e : edits) {
        // Validation runs before the transaction opens. Null means "unchanged" and is skipped, so
        // only supplied values are checked.
        if (!e.srNumber.isNull() && Money::fromVariant(e.srNumber).isNegative())
            throw InputError(QStringLiteral("实际数量不能小于零！"), QStringLiteral("SRNumber"));
        if (!e.avePrice.isNull() && Money::fromVariant(e.avePrice).isNegative())
            throw InputError(QStringLiteral("均价不能小于零！"), QStringLiteral("AvePrice"));
    }
    TransactionGuard tx(db);
    requireRight(db, userId, QStringLiteral("保存"));
    claimOpen(db, pdId);
    for (const LineEdit &e : edits) {
        // A null value is bound as SQL NULL, so the COALESCE below keeps the stored column.
        const QVariant sr = e.srNumber.isNull() ? QVariant() : QVariant(Money::fromVariant(e.srNumber).toPlainString());
        const QVariant ave = e.avePrice.isNull() ? QVariant() : QVariant(Money::fromVariant(e.avePrice).toPlainString());
        const int n = Sql::execCount(db, QStringLiteral("UPDATE StorePDDetail SET SRNumber = COALESCE(?, SRNumber), AvePrice = COALESCE(?, AvePrice) "
                                                        "WHERE PDRecNum = ? AND PDID = ?"),
                                     {sr, ave, e.pdRecNum, pdId});
        // The PDID condition keeps the edit inside this count. A line number from another count,
        // or one that is gone, matches nothing and abandons the whole save.
        if (n != 1) throw RuleError(Documents::goneMessage());
    }
    // Recomputes the flag for every line of the count, not only the edited ones, and treats NULLs
    // as 0. For example, ZMNumber 5 with SRNumber 4 gives 1; setting SRNumber back to 5 with
    // AvePrice equal to OldAvePrice gives 0 again.
    Sql::exec(db, QStringLiteral("UPDATE StorePDDetail SET PDMXFlag = CASE WHEN COALESCE(SRNumber, 0) <> COALESCE(ZMNumber, 0) "
                                 "OR COALESCE(AvePrice, 0) <> COALESCE(OldAvePrice, 0) THEN 1 ELSE 0 END WHERE PDID = ?"),
              {pdId});
    tx.commit();
}

ApplyResult apply(const Database &db, qint64 pdId, const QString &userId)
{
    TransactionGuard tx(db);
    requireRight(db, userId, QStringLiteral("盘盈盘亏"));
    // The Applied bit is set before anything is read, so only one caller can apply a given count.
    const int n = Sql::execCount(db, QStringLiteral("UPDATE StorePD SET PDFlags = PDFlags | 1 WHERE PDID = ? AND (PDFlags & 1) = 0"), {pdId});
    const std::optional<Count> count = load(db, pdId);
    // A missing count is checked before n, so it reports gone rather than already applied.
    if (!count) throw RuleError(Documents::goneMessage());
    if (n != 1) throw RuleError(appliedMessage());

    struct PdLine {
        qint64 recNum, goods;
        QString state;
        Money counted, cost;
    };
    QVector<PdLine> pdLines;
    QVector<StockLedger::Demand> all;
    // Lines whose counted quantity is NULL are left out and produce no movement.
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT PDRecNum, GoodsCode, GoodsState, SRNumber, AvePrice FROM StorePDDetail "
                                                            "WHERE PDID = ? AND SRNumber IS NOT NULL ORDER BY PDRecNum"),
                                        {pdId})) {
        pdLines << PdLine{r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toString(), Money::fromVariant(r.value(3)),
                          Money::fromVariant(r.value(4))};
        all << StockLedger::Demand{pdLines.last().goods, pdLines.last().state, {}};
    }
    // The balances as they are now, rows locked until the commit: a document
    // audited after the count is already in them.
    StockLedger::lockBalances(db, count->storeId, all);
    QVector<StockDocuments::Line> gains, losses;
    QVector<qint64> moved;
    for (const PdLine &l : pdLines) {
        // The difference is taken against the locked balance now, not the book quantity copied at
        // creation. For example, counted 4 against a balance of 5 gives -1, a loss of 1; counted 4
        // against a balance of 3 gives +1, a gain of 1.
        const Money diff = l.counted - StockLedger::fn_StoreNumber_DQ(db, count->storeId, l.goods, l.state);
        if (diff == Money()) continue;
        StockDocuments::Line line;
        line.goodsCode = l.goods;
        line.goodsState = l.state;
        // Document lines carry a positive amount; the direction comes from which list the line
        // joins.
        line.amount = diff.isNegative() ? Money() - diff : diff;
        line.salePrice = l.cost;
        // Only gains get a cost price; losses leave cbPrice empty for StockDocuments::save to
        // settle.
        if (!diff.isNegative()) line.cbPrice = QVariant::fromValue(l.cost);
        line.notes = QStringLiteral("盘点");
        (diff.isNegative() ? losses : gains) << line;
        moved << l.recNum;
    }
    ApplyResult result;
    result.gains = int(gains.size());
    result.losses = int(losses.size());
    if (!gains.isEmpty() || !losses.isEmpty()) {
        // One serial number is drawn and shared by the gains document and the losses document.
        result.number = NewDanCode(db, SerialKind);
        const QDateTime now = db.serverNow();
        // An empty list posts nothing, so one or two documents are saved under that number.
        const auto post = [&](const QVector<StockDocuments::Line> &lines, bool outgoing) {
            if (lines.isEmpty()) return;
            Record header(&Stock::storeGoodsInOut());
            header.setValue(QStringLiteral("StoreID"), count->storeId);
            header.setValue(QStringLiteral("InOutNo"), result.number);
            header.setValue(QStringLiteral("InOutDate"), now);
            header.setValue(QStringLiteral("Note"), QStringLiteral("库房盘点 ") + count->pdDate.toString(QStringLiteral("yyyy-MM-dd")));
            StockDocuments::SaveOptions o;
            o.outgoing = outgoing;
            o.auditNow = true;
            StockDocuments::save(db, Stock::Stocktake, std::nullopt, header, lines, userId, o);
        };
        post(gains, false);
        post(losses, true);
        // Lines that actually moved are flagged, so "only changed" shows them even when
        // saveCounted never flagged them.
        for (qint64 rec : moved) Sql::exec(db, QStringLiteral("UPDATE StorePDDetail SET PDMXFlag = 1 WHERE PDRecNum = ?"), {rec});
    }
    write_sys_log(db, userId, QStringLiteral("库房盘点"),
                  QStringLiteral("盘盈盘亏:") + warehouseName(db, count->storeId) + (result.number.isEmpty() ? QString() : QStringLiteral(" ") + result.number));
    tx.commit();
    return result;
}

StockQueries::Built linesQuery(const Database &db, qint64 pdId, const StockQueries::GoodsFilter &goods, bool onlyChanged)
{
    // The goods conditions go after WHERE b.PDID = ?, so pdId is bound first and the builder's
    // binds follow in order.
    FilterBuilder f(db.dialect());
    StockQueries::addGoods(f, goods, QStringLiteral("a"));
    QString sql = QStringLiteral("SELECT a.SelfCode, a.GoodsName, a.Model, a.Style, a.Unit, a.ChucangCode, b.ZMNumber, b.SRNumber, b.AvePrice, "
                                 "b.OldAvePrice, ROUND(COALESCE(b.SRNumber, 0) * COALESCE(b.AvePrice, 0), 4) AS KCmoney, b.PDMXFlag, b.PDID, "
                                 "b.GoodsState, b.PDRecNum "
                                 "FROM GoodsInfoList a JOIN StorePDDetail b ON a.GoodsCode = b.GoodsCode WHERE b.PDID = ?");
    if (onlyChanged) sql += QStringLiteral(" AND b.PDMXFlag = 1");
    sql += f.where();
    return {sql, QVariantList{pdId} + f.binds()};
}

QString listSelect()
{
    // Only a PDFlags value of exactly 1 shows 已盘盈盘亏. The operator's name falls back from the
    // person, to the user, to the raw CZY code. A warehouse row without ZTFlags 0 leaves StoreName
    // NULL.
    return QStringLiteral("SELECT a.PDID, a.PDType, a.StoreID, a.PDDate, a.CZY, a.PDFlags, k.TypeName AS StoreName, "
                          "COALESCE(p.C_name, u.C_username, a.CZY) AS CZYName, "
                          "CASE WHEN a.PDFlags = 1 THEN '已盘盈盘亏' ELSE '只盘点' END AS PDFlagsName "
                          "FROM StorePD a LEFT JOIN YansecimaKf k ON k.StoreID = a.StoreID AND k.ZTFlags = 0 "
                          "LEFT JOIN DepartPeson p ON p.C_code = a.CZY LEFT JOIN Z_sys_user u ON u.C_userid = a.CZY");
}

} // namespace Stocktake

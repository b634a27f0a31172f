/*
 * Saves, prints, audits and deletes stock documents, which are a StoreGoodsInOut header with
 * StoreGoodsInOutDetail lines, each action inside a TransactionGuard. save sets the header's flags
 * and total, then hands the header to Documents::save. In the callback of that call it rewrites
 * the lines, fills missing unit costs from StockLedger::unitCosts and, for kinds that take stock
 * out, runs StockLedger::checkSave. Auditing goes through Documents::audit with auditPosting as
 * its callback, which rereads the stored document, runs the audit stock check and then posts it to
 * the ledger. kindFor supplies the kind description every action passes on, with its log module
 * cleared when the caller asks for Quiet.
 */
#include "stock/StockDocuments.h"

#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"

#include <QStringList>
#include <algorithm>

namespace StockDocuments {

namespace {

// Makes one ledger demand per line, keeping the amount as stored; StockLedger::demandsOf later
// merges equal goods and condition pairs and signs them by direction.
QVector<StockLedger::Demand> lineQuantities(const QVector<Line> &lines)
{
    QVector<StockLedger::Demand> out;
    for (const Line &l : lines) out << StockLedger::Demand{l.goodsCode, l.goodsState, l.amount};
    return out;
}

// Turns an optional Money into a bind value. A null stays null, so the column gets NULL. A variant
// already holding Money is written directly as plain text, and any other variant is parsed through
// Money::fromVariant first.
QVariant moneyOrNull(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toPlainString();
    return Money::fromVariant(v).toPlainString();
}

// Lines per INSERT: 9 bound values each, far below both engines' limits.
constexpr int kLinesPerInsert = 100;

// Inserts the lines in their order (MXRecNum keeps it) with a few
// multi-row INSERTs; a line without a CBPrice takes its cost from `costs`
// when there is one there.
void insertLines(const Database &db, const QVariant &key, const QVector<Line> &lines,
                 const QHash<StockLedger::BalanceKey, Money> &costs)
{
    // Example: 250 lines make three INSERTs of 100, 100 and 50 rows, with the key bound again in
    // every row.
    for (int from = 0; from < lines.size(); from += kLinesPerInsert) {
        const int to = std::min<int>(from + kLinesPerInsert, int(lines.size()));
        QStringList rows;
        QVariantList binds;
        for (int i = from; i < to; ++i) {
            const Line &l = lines[i];
            QVariant cb = moneyOrNull(l.cbPrice);
            const auto cost = costs.constFind({l.goodsCode, l.goodsState});
            // A CBPrice given on the line always wins. The looked-up cost only fills a null, and
            // where neither exists the column stays NULL.
            if (cb.isNull() && cost != costs.constEnd()) cb = cost->toPlainString();
            // TcMoney and TcMoney2 are written as literal zeros; the nine placeholders match the
            // nine values bound for the line below.
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)");
            binds << key << l.goodsCode << l.goodsState << l.amount.toPlainString() << l.salePrice.toPlainString()
                  << moneyOrNull(l.oldSalePrice) << moneyOrNull(l.discount) << cb << l.notes;
        }
        Sql::exec(db, QStringLiteral("INSERT INTO StoreGoodsInOutDetail (InOutRecnum, GoodsCode, GoodsState, Amount, SalePrice, "
                                     "OldSalePrice, Discount, CBPrice, TcMoney, TcMoney2, Notes) VALUES ")
                          + rows.join(QStringLiteral(", ")),
                  binds);
    }
}

// The document's lines and header as the ledger needs them.
struct Posting {
    qint64 storeId = 0;
    bool outgoing = false;
    QVector<StockLedger::Demand> demands;
};

// Reads the direction from the stored header's FlagOut bit and the lines as stored, so an audit
// posts what was last saved. A missing header throws the documents' gone message before any ledger
// work.
Posting postingOf(const Database &db, const QVariant &key)
{
    Posting p;
    const auto head = Sql::rows(db, QStringLiteral("SELECT StoreID, InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key});
    if (head.isEmpty()) throw RuleError(Documents::goneMessage());
    p.storeId = head[0].value(0).toLongLong();
    p.outgoing = (head[0].value(1).toLongLong() & Stock::FlagOut) != 0;
    p.demands = StockLedger::demandsOf(lineQuantities(lines(db, key)), p.outgoing);
    return p;
}

// The callback for both audit paths, the auditNow save and audit(). The stock check runs first, so
// a shortage throws before post touches any balance.
void auditPosting(const Database &db, const Record &doc)
{
    const Posting p = postingOf(db, doc.key());
    StockLedger::checkAudit(db, p.storeId, p.demands);
    StockLedger::post(db, doc.key().toLongLong());
}

// The kind as the document service sees it; Quiet leaves its log module
// empty, so the service writes no line of its own.
const Documents::DocumentKind &kindFor(int inOutType, LedgerLog log)
{
    // Built once, on the first call: a copy of each kind from PurchaseReceipt to Stocktake with
    // logModule emptied.
    static const QVector<Documents::DocumentKind> quiet = [] {
        QVector<Documents::DocumentKind> out;
        for (int t = Stock::PurchaseReceipt; t <= Stock::Stocktake; ++t) {
            Documents::DocumentKind k = Stock::documentKind(t);
            k.logModule.clear();
            out << k;
        }
        return out;
    }();
    // Looked up even for Quiet, so an unknown kind throws before the quiet table is indexed.
    const Documents::DocumentKind &kind = Stock::documentKind(inOutType);   // throws for an unknown kind
    return log == LedgerLog::Quiet ? quiet[inOutType] : kind;
}

} // namespace

// Differs from keepsCost in one kind each. Purchase returns are checked but keep no cost; sales
// returns keep a cost but are not checked.
bool checkedOnSave(int t, bool outgoing)
{
    return t == Stock::Sale || t == Stock::PurchaseReturn || (t == Stock::Transfer && outgoing);
}

bool keepsCost(int t, bool outgoing)
{
    return t == Stock::Sale || t == Stock::SaleReturn || (t == Stock::Transfer && outgoing);
}

// NULL optional money columns come back as null QVariants and others as Money, matching what
// moneyOrNull writes. MXRecNum order gives back the insert order.
QVector<Line> lines(const Database &db, const QVariant &key)
{
    QVector<Line> out;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT GoodsCode, GoodsState, Amount, SalePrice, OldSalePrice, Discount, CBPrice, Notes "
                                                   "FROM StoreGoodsInOutDetail WHERE InOutRecnum = ? ORDER BY MXRecNum"),
                                {key});
    for (const QSqlRecord &r : rows) {
        Line l;
        l.goodsCode = r.value(0).toLongLong();
        l.goodsState = r.value(1).toString();
        l.amount = Money::fromVariant(r.value(2));
        l.salePrice = Money::fromVariant(r.value(3));
        if (!r.value(4).isNull()) l.oldSalePrice = QVariant::fromValue(Money::fromVariant(r.value(4)));
        if (!r.value(5).isNull()) l.discount = QVariant::fromValue(Money::fromVariant(r.value(5)));
        if (!r.value(6).isNull()) l.cbPrice = QVariant::fromValue(Money::fromVariant(r.value(6)));
        l.notes = r.value(7).toString();
        out << l;
    }
    return out;
}

Documents::SaveResult save(const Database &db, int inOutType, const std::optional<Record> &loaded, Record header,
                           const QVector<Line> &docLines, const QString &userId, const SaveOptions &options)
{
    const Documents::DocumentKind &kind = kindFor(inOutType, options.log);
    // Transfers and stocktakes use the direction the caller gives; every other kind uses the one
    // fixed for it.
    const bool outgoing = (inOutType == Stock::Transfer || inOutType == Stock::Stocktake) ? options.outgoing : Stock::kindIsOutgoing(inOutType);
    // Only the FlagHidden bit survives a re-save. Every other flag is rebuilt, so FlagOut always
    // follows the current direction.
    const qint64 keptFlags = loaded ? (loaded->integer(QStringLiteral("InOutFlags")) & Stock::FlagHidden) : 0;
    header.setValue(QStringLiteral("InOutFlags"), keptFlags | (outgoing ? Stock::FlagOut : 0));
    header.setValue(QStringLiteral("YewuFlag"), 0);
    Money total;
    // Example: lines of 2 × 10.00 and 3 × 5.00 give DJMoneys 35.00; lines with negative amounts
    // lower it.
    for (const Line &l : docLines) total += l.amount * l.salePrice;
    header.setValue(QStringLiteral("DJMoneys"), QVariant::fromValue(total));
    const qint64 storeId = header.integer(QStringLiteral("StoreID"));
    // Checked before the transaction opens, so a header without a warehouse is refused before any
    // statement runs.
    if (storeId <= 0) throw InputError(QStringLiteral("请选择库房!"), QStringLiteral("StoreID"));

    TransactionGuard tx(db);
    const Documents::SaveResult result = Documents::save(db, kind, loaded, header, userId, [&](const Database &d, const QVariant &key) {
        // The old lines are deleted first, so the document's lines are replaced as a whole rather
        // than merged.
        Sql::exec(d, QStringLiteral("DELETE FROM StoreGoodsInOutDetail WHERE InOutRecnum = ?"), {key});
        // The costs of the lines that keep one and have none yet, all read at once.
        QHash<StockLedger::BalanceKey, Money> costs;
        if (keepsCost(inOutType, outgoing)) {
            QVector<StockLedger::Demand> uncosted;
            for (const Line &l : docLines)
                if (l.cbPrice.isNull()) uncosted << StockLedger::Demand{l.goodsCode, l.goodsState, l.amount};
            // Only lines with a null CBPrice are looked up, and nothing is read when every line
            // already has one.
            if (!uncosted.isEmpty()) costs = StockLedger::unitCosts(d, storeId, uncosted);
        }
        insertLines(d, key, docLines, costs);
        // Passing the document's own key leaves its just-inserted lines out of the pending sum.
        // Without it they would count once as pending and again as this demand.
        if (checkedOnSave(inOutType, outgoing))
            StockLedger::checkSave(d, storeId, StockLedger::demandsOf(lineQuantities(docLines), outgoing), key.toLongLong());
    });
    // Only on a re-save of a kind up to SaleReturn that has a number: the partner business rows of
    // that number are dropped.
    if (inOutType <= Stock::SaleReturn && !result.number.isEmpty() && loaded)
        Sql::exec(db, QStringLiteral("DELETE FROM ClientYewu WHERE DanCode = ?"), {result.number});
    if (options.log == LedgerLog::Write) write_sys_log(db, userId, kind.logModule, kind.logNoun + result.number);
    if (options.auditNow) {
        // A copy with auditNeedsPrinted off, so auditing at save does not require a print that
        // cannot have happened yet; the shared kind stays unchanged.
        Documents::DocumentKind atSave = kind;
        atSave.auditNeedsPrinted = false;
        Documents::audit(db, atSave, result.key, userId, auditPosting);
    }
    // The header, lines, checks, log line and optional audit are committed together here.
    tx.commit();
    return result;
}

Record audit(const Database &db, int inOutType, const QVariant &key, const QString &userId, LedgerLog log)
{
    return Documents::audit(db, kindFor(inOutType, log), key, userId, auditPosting);
}

Record print(const Database &db, int inOutType, const QVariant &key, const QString &userId, bool auditToo, LedgerLog log)
{
    TransactionGuard tx(db);
    Record doc = Documents::markPrinted(db, kindFor(inOutType, log), key, userId);
    // The audit runs inside this transaction, so a failing audit check throws before commit is
    // reached, taking the print mark with it.
    if (auditToo) doc = audit(db, inOutType, key, userId, log);
    tx.commit();
    return doc;
}

Record privilegedPrint(const Database &db, const QVariant &key, const QString &userId)
{
    TransactionGuard tx(db);
    if (!Documents::operatorHasRight(db, userId, Stock::RightPrivilegedPrint))
        throw RuleError(Documents::noRightMessage(QStringLiteral("打印")));
    // Counts the print in one statement. A document that is missing, or whose InOutFlags lack the
    // 2 bit, matches no row and is refused below.
    const int changed = Sql::execCount(db, QStringLiteral("UPDATE StoreGoodsInOut SET PrintNum = COALESCE(PrintNum, 0) + 1 "
                                                          "WHERE InOutRecnum = ? AND (InOutFlags & 2) = 2"),
                                       {key});
    if (changed == 0) throw RuleError(QStringLiteral("该单未打印!"));
    const std::optional<Record> doc = RecordStore(db, Stock::storeGoodsInOut()).load(key);
    tx.commit();
    // The log line is written after commit, under the kind text of the stored InOutType.
    write_sys_log(db, userId, Stock::kindText(int(doc->integer(QStringLiteral("InOutType")))),
                  QStringLiteral("特权打印单号：") + doc->text(QStringLiteral("InOutNo")).trimmed());
    return *doc;
}

void remove(const Database &db, int inOutType, const QVariant &key, const QString &userId, LedgerLog log)
{
    TransactionGuard tx(db);
    Documents::remove(db, kindFor(inOutType, log), key, userId);
    // The lines go in the same transaction as the header's removal.
    Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsInOutDetail WHERE InOutRecnum = ?"), {key});
    tx.commit();
}

} // namespace StockDocuments

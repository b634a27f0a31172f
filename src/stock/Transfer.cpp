/*
 * Implements the transfer document on top of the shared line-document service in its two-row mode.
 * Each transfer is an out row on the source warehouse and an in row on the destination, both built
 * by rowHeader from one Header. save validates first, then writes both rows and their lines
 * through LineDocumentService in one call. load starts from the out row, follows it to its in row
 * and reads the paired lines. print, audit and remove pass the out row's key and the transfer kind
 * to the service.
 */
#include "stock/Transfer.h"

#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "stock/StockTables.h"

namespace Transfer {

namespace {

// Starts from the loaded row, so its key and any unlisted columns are kept, or from a new
// StoreGoodsInOut row. An invalid date leaves InOutDate as it was. A department of 0 or less is
// stored as null.
Record rowHeader(const std::optional<Record> &loaded, const Header &h, qint64 storeId)
{
    Record r = loaded ? *loaded : Record(&Stock::storeGoodsInOut());
    if (h.date.isValid()) r.setValue(QStringLiteral("InOutDate"), h.date);
    r.setValue(QStringLiteral("StoreID"), storeId);
    r.setValue(QStringLiteral("SellMan"), h.sellMan);
    r.setValue(QStringLiteral("DepartID"), h.departId > 0 ? QVariant(h.departId) : QVariant());
    r.setValue(QStringLiteral("Note"), h.note);
    return r;
}

} // namespace

const Trade::LineDocumentKind &kind() { return Trade::lineDocumentKind(Stock::Transfer); }

// Everything except the destination comes from the out row. With no in row loaded, inStoreId is 0,
// which validate rejects on save.
Header Loaded::header() const
{
    Header h;
    h.date = out.value(QStringLiteral("InOutDate")).toDateTime();
    h.outStoreId = out.integer(QStringLiteral("StoreID"));
    h.inStoreId = in ? in->integer(QStringLiteral("StoreID")) : 0;
    h.sellMan = out.text(QStringLiteral("SellMan"));
    h.departId = out.integer(QStringLiteral("DepartID"));
    h.note = out.text(QStringLiteral("Note"));
    return h;
}

// The first failing check throws, so only one message is shown. The same-store check runs only
// after both ids are positive: 3 and 3 gives "出库和入库库房不能相同！", but 0 and 0 stops at the first check.
void validate(const Header &h, const QVector<Trade::GridLine> &lines)
{
    if (h.outStoreId <= 0) throw InputError(QStringLiteral("请选择出库库房！"), QStringLiteral("OutStoreID"));
    if (h.inStoreId <= 0) throw InputError(QStringLiteral("请选择入库库房！"), QStringLiteral("InStoreID"));
    if (h.outStoreId == h.inStoreId) throw InputError(QStringLiteral("出库和入库库房不能相同！"), QStringLiteral("InStoreID"));
    if (h.sellMan.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择责任人！"), QStringLiteral("SellMan"));
    if (lines.isEmpty()) throw InputError(QStringLiteral("商品列表不能为空！"), QStringLiteral("Lines"));
}

LineDocumentService::SaveResult save(const Database &db, const std::optional<Loaded> &loaded, const Header &header,
                                     const QVector<Trade::GridLine> &lines, const QString &userId)
{
    // Validation runs before anything is written, so a rejected header leaves the stored rows
    // untouched.
    validate(header, lines);
    const std::optional<Record> out = loaded ? std::optional<Record>(loaded->out) : std::nullopt;
    // The in row can be absent even for a loaded transfer; rowHeader then builds a fresh in row
    // for the destination.
    const std::optional<Record> in = loaded ? loaded->in : std::nullopt;
    LineDocumentService::SecondRow second{in, rowHeader(in, header, header.inStoreId)};
    return LineDocumentService::save(db, kind(), out, rowHeader(out, header, header.outStoreId), lines, userId, false, second);
}

// Returns nullopt for a missing key, a row of another type, or a row without the out flag. An in
// row's key therefore loads nothing; map it with outRowOf first.
std::optional<Loaded> load(const Database &db, const QVariant &outKey)
{
    const RecordStore store(db, Stock::storeGoodsInOut());
    const std::optional<Record> out = store.load(outKey);
    if (!out || out->integer(QStringLiteral("InOutType")) != Stock::Transfer || !(out->integer(QStringLiteral("InOutFlags")) & Stock::FlagOut))
        return std::nullopt;
    Loaded l;
    l.out = *out;
    const QVariant inKey = LineDocumentService::secondRowOf(db, *out);
    // The in row is loaded only when secondRowOf gives a usable key. The lines are read with both
    // keys so the out and in lines stay paired.
    if (inKey.isValid() && !inKey.isNull()) l.in = store.load(inKey);
    l.lines = LineDocumentService::readLines(db, outKey, inKey);
    return l;
}

std::optional<qint64> findOpen(const Database &db, const QString &number)
{
    // A blank number returns without querying. The number is trimmed before it is compared.
    if (number.trimmed().isEmpty()) return std::nullopt;
    // Keeps type-4 rows with flag bit 1 set and bit 4 clear. Per the kinds' source flags, 6 means
    // printed and audited, so bit 4 is the audited bit. If several rows match, the lowest key
    // wins.
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT InOutRecnum FROM StoreGoodsInOut WHERE InOutType = 4 AND (InOutFlags & 5) = 1 "
                                                      "AND InOutNo = ? ORDER BY InOutRecnum LIMIT 1"),
                                   {number.trimmed()});
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> outRowOf(const Database &db, const QVariant &anyRowKey)
{
    // Self-join on the number. The joined row must carry flag bit 1, so an out or an in key both
    // resolve to the out row. A key that is not a type-4 row gives null.
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT o.InOutRecnum FROM StoreGoodsInOut r JOIN StoreGoodsInOut o "
                                                      "ON o.InOutNo = r.InOutNo AND o.InOutType = 4 AND (o.InOutFlags & 1) = 1 "
                                                      "WHERE r.InOutRecnum = ? AND r.InOutType = 4"),
                                   {anyRowKey});
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

bool auditsAtPrint(const Database &db)
{
    // Parameter 36 is the transfer kind's auditParam. A null value reads as 0, and for this
    // non-sales kind that means the audit goes with the print.
    return Trade::auditsAtPrint(kind(), Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = 36")).toInt());
}

Record print(const Database &db, const QVariant &outKey, const QString &userId)
{
    const bool auditToo = auditsAtPrint(db);
    // The audit-time check runs before anything is marked, so a refused audit leaves the transfer
    // unprinted.
    if (auditToo) LineDocumentService::checkAuditable(db, kind(), outKey);
    return LineDocumentService::markPrinted(db, kind(), outKey, userId, auditToo);
}

Record audit(const Database &db, const QVariant &outKey, const QString &userId)
{
    return LineDocumentService::audit(db, kind(), outKey, userId);
}

void remove(const Database &db, const QVariant &outKey, const QString &userId)
{
    LineDocumentService::remove(db, kind(), outKey, userId);
}

} // namespace Transfer

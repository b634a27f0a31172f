/*
 * Turns each spreadsheet row of CashCouponInfo into one new voucher. VoucherImporter checks the
 * operator's add right and the required cells, sets the dates to midnight, looks up the department
 * from its text and passes the values, with the run's target store list, to
 * VoucherService::insertOne. A row that fails a check throws RuleError with the operator's
 * message.
 */
#include "vouchers/VoucherImport.h"
#include "core/DocumentService.h"
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "staff/StaffImport.h"
#include "vouchers/VoucherService.h"

namespace VoucherImport {

namespace {

using namespace SpreadsheetImport;

// A cell that already holds a date-time keeps its time; any other value is read as a date at
// 00:00, so a plain date cell gives that day at midnight.
QDateTime atMidnight(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return QDateTime(v.toDate(), QTime(0, 0));
}

class VoucherImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        using namespace VoucherService;
        // The right is checked for every row before any cell is read, so without it each row fails
        // with the same message.
        if (!Documents::operatorHasRight(db, options.userId, RightAdd)) throw RuleError(QStringLiteral("你没有此操作的权限!"));
        const QString code = row.text(QStringLiteral("DjCode"));
        if (code.isEmpty()) throw RuleError(QStringLiteral("请输入代金券号!"));
        if (!row.has(QStringLiteral("Moneys"))) throw RuleError(QStringLiteral("请输入发行金额!"));
        if (!row.has(QStringLiteral("BeginDate"))) throw RuleError(QStringLiteral("请输入开始日期!"));
        if (!row.has(QStringLiteral("EndDate"))) throw RuleError(QStringLiteral("请输入结束日期!"));
        Values v;
        v.moneys = Money::fromVariant(row.values.value(QStringLiteral("Moneys")));
        v.beginDate = atMidnight(row.values.value(QStringLiteral("BeginDate")));
        v.endDate = atMidnight(row.values.value(QStringLiteral("EndDate")));
        if (row.has(QStringLiteral("FabuDate"))) v.fabuDate = atMidnight(row.values.value(QStringLiteral("FabuDate")));
        if (row.has(QStringLiteral("DepartID"))) v.departId = StaffImport::departmentId(db, row.text(QStringLiteral("DepartID")));
        // Without a JsrMan cell, the importing operator becomes the handler.
        v.jsrMan = row.has(QStringLiteral("JsrMan")) ? row.text(QStringLiteral("JsrMan")) : options.userId;
        v.notes = row.text(QStringLiteral("Notes"));
        // The target is the list of department ids set by the import dialog's prepareRun; an empty
        // list leaves v.stores empty.
        for (const QVariant &store : options.target.toList()) v.stores << store.toLongLong();
        insertOne(db, code, v, options.userId);
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    SpreadsheetImport::registerImporter(QStringLiteral("CashCouponInfo"), [] { return std::make_unique<VoucherImporter>(); });
}

} // namespace VoucherImport

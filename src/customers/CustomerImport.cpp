/*
 * Imports customers from spreadsheet rows under the table name "CustomInfo". Each row is found by
 * its customer code: a new customer is built from the code, or in update mode the stored customer
 * is loaded and changed. Each mapped column is then set, with type, store and sex checked or
 * looked up by name. Any other column must be declared in customInfo() and must not be an id or
 * input-stamp column. Every refusal throws a RuleError for that row, and accepted rows are saved
 * through CustomerService::save with Origin::Import.
 */
#include "customers/CustomerImport.h"
#include "customers/CustomerService.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "staff/StaffImport.h"
#include "core/SpreadsheetImport.h"

namespace CustomerImport {

namespace {

using namespace SpreadsheetImport;

qint64 customerType(const Database &db, const QString &name)
{
    // Only TypeFlag 0 rows (customer types, not gifts) are searched, by exact name, and an unknown
    // name refuses the whole row.
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT CustomType FROM CustomInfo_Type WHERE TypeFlag = 0 AND TypeName = ?"), {name});
    if (v.isNull()) throw RuleError(QStringLiteral("客户类型“%1”不存在").arg(name));
    return v.toLongLong();
}

class CustomerImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        using namespace CustomerService;
        const QString code = row.text(QStringLiteral("CustomCode"));
        // The code is the key that rows are matched on, so a row without one is refused.
        if (code.isEmpty()) throw RuleError(QStringLiteral("客户编号不能为空!"));
        const bool update = options.mode == Mode::Update;

        std::optional<Record> loaded;
        Record r(&customInfo());
        if (update) {
            // Update mode requires an existing code. r starts as a copy of the stored record, so
            // columns the sheet leaves out keep their stored values.
            const QVariant id = Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomCode = ?"), {code});
            if (id.isNull()) throw RuleError(QStringLiteral("客户编号“%1”不存在").arg(code));
            loaded = RecordStore(db, customInfo()).load(id);
            if (!loaded) throw RuleError(QStringLiteral("客户编号“%1”不存在").arg(code));
            r = *loaded;
        } else {
            // A new customer starts with only its code; the mapped columns fill the rest.
            r.setValue(QStringLiteral("CustomCode"), code);
        }

        for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
            const QString &field = it.key();
            // Column names are compared case-insensitively. The code was already applied above, so
            // it is skipped here.
            if (field.compare(QStringLiteral("CustomCode"), Qt::CaseInsensitive) == 0) continue;
            if (field.compare(QStringLiteral("CustomType"), Qt::CaseInsensitive) == 0) {
                r.setValue(QStringLiteral("CustomType"), customerType(db, row.text(field)));
            } else if (field.compare(QStringLiteral("DepartID"), Qt::CaseInsensitive) == 0) {
                // The store name is turned into a department id through StaffImport::departmentId.
                r.setValue(QStringLiteral("DepartID"), StaffImport::departmentId(db, row.text(field)));
            } else if (field.compare(QStringLiteral("CustomSex"), Qt::CaseInsensitive) == 0) {
                const QString sex = row.text(field);
                // Sex must be exactly one of the two texts the edit window offers.
                if (sex != QStringLiteral("男") && sex != QStringLiteral("女")) throw RuleError(QStringLiteral("性别只能是“男”或“女”"));
                r.setValue(QStringLiteral("CustomSex"), sex);
            } else {
                // Only declared columns: a mapping row naming anything else
                // refuses the row instead of writing a column by outside text.
                const ColumnDef *c = customInfo().column(field);
                if (!c || field.compare(QStringLiteral("CustomID"), Qt::CaseInsensitive) == 0
                    || field.compare(QStringLiteral("InputMan"), Qt::CaseInsensitive) == 0
                    || field.compare(QStringLiteral("InPutDate"), Qt::CaseInsensitive) == 0)
                    throw RuleError(QStringLiteral("不能导入“%1”").arg(field));
                // Values are written under the declared column name, not the sheet's spelling.
                // Money and Decimal columns go through Money::fromVariant, text is trimmed, and
                // every other type is stored as given.
                const QVariant v = it.value();
                if (c->type == ColumnType::Money || c->type == ColumnType::Decimal)
                    r.setValue(c->name, QVariant::fromValue(Money::fromVariant(v)));
                else if (c->type == ColumnType::Text)
                    r.setValue(c->name, v.toString().trimmed());
                else
                    r.setValue(c->name, v);
            }
        }
        // A new customer's balance starts at its opening amount unless the
        // sheet gives the current one.
        if (!update && !row.has(QStringLiteral("DanMoneys")) && row.has(QStringLiteral("InitMoneys")))
            r.setValue(QStringLiteral("DanMoneys"), r.value(QStringLiteral("InitMoneys")));
        // The same rule applies to points: a new row with InitJifen 500 and no DanJifen starts
        // with DanJifen 500. In update mode the stored current values stay unless the sheet names
        // them.
        if (!update && !row.has(QStringLiteral("DanJifen")) && row.has(QStringLiteral("InitJifen")))
            r.setValue(QStringLiteral("DanJifen"), r.value(QStringLiteral("InitJifen")));
        // loaded is empty for a new customer, which makes save insert. Any refusal arrives as an
        // exception, so reaching this point always means the row was imported.
        save(db, loaded, r, options.userId, Origin::Import);
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    // The factory builds a fresh importer each time it is called.
    SpreadsheetImport::registerImporter(QStringLiteral("CustomInfo"), [] { return std::make_unique<CustomerImporter>(); });
}

} // namespace CustomerImport

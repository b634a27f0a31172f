/*
 * Imports spreadsheet rows of staff records: each row becomes a StaffRecord saved through
 * StaffService, so an import keeps the same rules as the staff window. In New mode a row builds a
 * record from scratch; in Update mode it loads the record named by C_code and overwrites only the
 * columns the sheet has. Department and dictionary columns arrive as text and are turned into ids
 * by departmentId and dictionaryValue, which throw RuleError for text that names nothing.
 */
#include "staff/StaffImport.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "staff/StaffService.h"
#include "core/SpreadsheetImport.h"

namespace StaffImport {

namespace {

using namespace SpreadsheetImport;

class StaffImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        using StaffService::StaffRecord;
        const QString code = row.text(QStringLiteral("C_code"));
        if (code.isEmpty()) throw RuleError(QStringLiteral("人员编号不能为空!"));

        const bool update = options.mode == Mode::Update;
        StaffRecord r;
        if (update) {
            auto existing = StaffService::load(db, code);
            if (!existing) throw RuleError(QStringLiteral("人员编号“%1”不存在").arg(code));
            r = *existing;
        } else {
            r.C_code = code;
            // The server's date is only a default; an OnWorkDate column, applied below, replaces
            // it.
            r.OnWorkDate = db.serverNow().date();
        }

        int department = -1;
        if (row.has(QStringLiteral("DepartID"))) department = departmentId(db, row.text(QStringLiteral("DepartID")));
        else if (!update) throw RuleError(QStringLiteral("部门不能为空!"));
        // In Update mode the department is not written into the record; the move happens after
        // save through changeDepartment.
        if (!update) r.DepartID = department;

        if (row.has(QStringLiteral("C_name"))) r.C_name = row.text(QStringLiteral("C_name"));
        if (row.has(QStringLiteral("C_sex"))) {
            const QString sex = row.text(QStringLiteral("C_sex"));
            if (sex != QStringLiteral("男") && sex != QStringLiteral("女"))
                throw RuleError(QStringLiteral("性别只能是“男”或“女”"));
            r.C_sex = sex;
        }
        // Only columns present in the row overwrite a field, so an update keeps whatever the sheet
        // leaves out.
        const auto text = [&](const char *field, QString &target) {
            if (row.has(QLatin1String(field))) target = row.text(QLatin1String(field));
        };
        text("C_addtel", r.C_addtel);
        text("C_sfnumber", r.C_sfnumber);
        text("C_sremark", r.C_sremark);
        const auto date = [&](const char *field, QDate &target) {
            if (row.has(QLatin1String(field))) target = row.values.value(QLatin1String(field)).toDate();
        };
        date("DT_birthday", r.DT_birthday);
        date("OnWorkDate", r.OnWorkDate);
        if (row.has(QStringLiteral("C_dutyS")))
            r.C_dutyS = dictionaryValue(db, 2, QStringLiteral("职位"), row.text(QStringLiteral("C_dutyS")));
        if (row.has(QStringLiteral("C_duty")))
            r.C_duty = dictionaryValue(db, 3, QStringLiteral("职称"), row.text(QStringLiteral("C_duty")));

        StaffService::save(db, r, update ? StaffService::Mode::Edit : StaffService::Mode::New, code, options.userId);
        // Skipped when the sheet has no department column (department stays -1) or names the
        // department the person is already in.
        if (update && department > 0 && department != r.DepartID) StaffService::changeDepartment(db, {code}, department);
        return Outcome::Imported;
    }
};

} // namespace

int departmentId(const Database &db, const QString &text)
{
    // A code names one department; a name only when no other department has it.
    const auto byCode = Sql::rows(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = ? LIMIT 2"), {text});
    if (byCode.size() == 1) return byCode.first().value(0).toInt();
    const auto byName = Sql::rows(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartName = ? LIMIT 2"), {text});
    if (byName.size() == 1) return byName.first().value(0).toInt();
    // The unknown message only when code and name both found nothing; every other way here means
    // several matches.
    if (byName.isEmpty() && byCode.isEmpty()) throw RuleError(QStringLiteral("部门“%1”不存在").arg(text));
    throw RuleError(QStringLiteral("有多个部门叫“%1”，请填写部门编码").arg(text));
}

int dictionaryValue(const Database &db, int itemId, const QString &caption, const QString &text)
{
    const QVariant v = Sql::scalar(db,
        QStringLiteral("SELECT ValueOrder FROM SBItemValue WHERE ItemID = ? AND SBValues = ? ORDER BY ValueOrder"),
        {itemId, text});
    if (v.isNull()) throw RuleError(QStringLiteral("%1“%2”不在数据字典中").arg(caption, text));
    return v.toInt();
}

void registerImporter()
{
    SpreadsheetImport::registerImporter(QStringLiteral("DepartPeson"),
                                        [] { return std::make_unique<StaffImporter>(); });
}

} // namespace StaffImport

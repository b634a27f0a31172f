/*
 * Turns spreadsheet rows into partners. The importer registered for ClientInfo builds one record
 * per row: the directory comes from the run's target, the kind is converted from the row's
 * LeixingFlag text, and each other mapped column is copied as text. A column outside the allowed
 * list refuses the whole row. Each row then goes through the partner service's save as a new
 * record under the run's operator.
 */
#include "partners/PartnerImport.h"
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "partners/PartnerService.h"

namespace PartnerImport {

namespace {

using namespace SpreadsheetImport;

// The texts an import may fill; the kind is converted from its name.
const QStringList &textColumns()
{
    // These are the table's column names. A mapped column is accepted only when its table column's
    // name is in this list.
    static const QStringList c{QStringLiteral("ClientCode"), QStringLiteral("ClientName"), QStringLiteral("Connector"),
                               QStringLiteral("TelePhone"),  QStringLiteral("MobilePhone"), QStringLiteral("Address"),
                               QStringLiteral("Fax"),        QStringLiteral("Email"),      QStringLiteral("KaihuBank"),
                               QStringLiteral("KaihuBankCode"), QStringLiteral("Notes")};
    return c;
}

class PartnerImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        using namespace PartnerService;
        // The check is repeated for every row, so a run without a target directory refuses each
        // row with the same message.
        if (!options.target.isValid() || options.target.isNull()) throw RuleError(QStringLiteral("请先选择导入的目录!"));
        Record r(&clientInfo());
        r.setValue(QStringLiteral("TypeID"), options.target);
        r.setValue(QStringLiteral("LeixingFlag"), kindFromText(row.text(QStringLiteral("LeixingFlag"))));
        for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
            // LeixingFlag has already been converted above. Matching it without regard to case
            // keeps its raw text out of the loop below, where it would otherwise be refused as a
            // column that is not in the list.
            if (it.key().compare(QStringLiteral("LeixingFlag"), Qt::CaseInsensitive) == 0) continue;
            // Only the listed columns: a mapping row naming anything else
            // refuses the row instead of writing a column by outside text.
            const ColumnDef *c = clientInfo().column(it.key());
            // The name is looked up in the table first. The stored column name from that lookup,
            // not the mapping's spelling, is both checked against the list and written.
            if (!c || !textColumns().contains(c->name)) throw RuleError(QStringLiteral("不能导入“%1”").arg(it.key()));
            r.setValue(c->name, row.text(it.key()));
        }
        save(db, std::nullopt, r, options.userId);
        // Reaching this line means save returned. Refusals leave through the throws above or
        // through save's own errors.
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    // The factory makes a fresh importer object each time the spreadsheet import asks for one.
    SpreadsheetImport::registerImporter(QStringLiteral("ClientInfo"), [] { return std::make_unique<PartnerImporter>(); });
}

} // namespace PartnerImport

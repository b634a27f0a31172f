/*
 * Keeps the blacklist table CustomInfo_Hmd: its column definitions, loading, saving, deleting, the
 * list statement and a spreadsheet importer. Saving trims texts, requires a name and an identity
 * number, and refuses a name-and-number pair that is already stored, inside one transaction. It
 * also fills a missing publish date and, for a new entry, the recorder. The importer turns each
 * spreadsheet row into a new record and passes it to the same save, so imported rows meet the same
 * checks as entries typed in by hand.
 */
#include "service/BlacklistService.h"
#include "core/SpreadsheetImport.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

namespace BlacklistService {

namespace {

// Builds a column definition from a Latin-1 field name and a UTF-8 caption, with 0 in the third
// member.
ColumnDef col(const char *name, ColumnType type, const char *caption)
{
    return {QString::fromLatin1(name), type, 0, QString::fromUtf8(caption)};
}

class BlacklistImporter : public SpreadsheetImport::TableImporter {
public:
    SpreadsheetImport::Outcome importRow(const Database &db, const SpreadsheetImport::Row &row,
                                         const SpreadsheetImport::Options &options) override
    {
        // Each cell header must name a known column other than the key, InputMan or InputDate; any
        // other header stops the row with a RuleError that names it.
        Record r(&table());
        for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
            const ColumnDef *c = table().column(it.key());
            if (!c || c->name == table().key() || c->name == QLatin1String("InputMan") || c->name == QLatin1String("InputDate"))
                throw RuleError(QStringLiteral("不能导入“%1”").arg(it.key()));
            // A date-time cell keeps its full value when it converts to a valid date-time;
            // otherwise only the cell's date part is used, with an empty time. Every other column
            // takes the cell's text.
            if (c->type == ColumnType::DateTime)
                r.setValue(c->name, it.value().toDateTime().isValid() ? it.value().toDateTime() : QDateTime(it.value().toDate(), {}));
            else
                r.setValue(c->name, row.text(it.key()));
        }
        // Always saved as a new entry under the importing user, so a pair already in the table
        // makes the row fail with the duplicate InputError.
        save(db, std::nullopt, r, options.userId);
        return SpreadsheetImport::Outcome::Imported;
    }
};

} // namespace

const TableDef &table()
{
    static const TableDef def{QStringLiteral("CustomInfo_Hmd"), QStringLiteral("CustomID"), {
        col("CustomID", ColumnType::Integer, "记录号"),
        col("CustomName", ColumnType::Text, "姓名单位"),
        col("ZhengjianCode", ColumnType::Text, "证件号码"),
        col("FabuMan", ColumnType::Text, "发布机构"),
        col("Notes", ColumnType::Text, "黑名事由"),
        col("FabuDate", ColumnType::DateTime, "发布日期"),
        col("InputMan", ColumnType::Text, "登记人员"),
        col("InputDate", ColumnType::DateTime, "系统生成日期"),
    }};
    return def;
}

std::optional<Record> load(const Database &db, const QVariant &key) { return RecordStore(db, table()).load(key); }

QVariant save(const Database &db, const std::optional<Record> &loaded, Record e, const QString &userId)
{
    e = e.trimmedTexts();
    const QString name = e.text(QStringLiteral("CustomName"));
    const QString code = e.text(QStringLiteral("ZhengjianCode"));
    if (name.isEmpty()) throw InputError(QStringLiteral("姓名单位不能为空!"), QStringLiteral("CustomName"));
    if (code.isEmpty()) throw InputError(QStringLiteral("证件号码不能为空!"), QStringLiteral("ZhengjianCode"));
    TransactionGuard tx(db);
    // A new entry is compared against key -1, so any stored row with the same name and number
    // counts as a duplicate; an existing entry leaves itself out of the check.
    const QVariant other = loaded ? loaded->key() : QVariant(-1);
    if (Sql::scalar(db, QStringLiteral("SELECT 1 FROM CustomInfo_Hmd WHERE CustomName = ? AND ZhengjianCode = ? AND CustomID <> ?"),
                    {name, code, other})
            .isValid())
        throw InputError(QStringLiteral("信息重复，不能保存!"), QStringLiteral("CustomName"));
    // A missing publish date becomes the database server's time, not the client's.
    if (e.isNull(QStringLiteral("FabuDate"))) e.setValue(QStringLiteral("FabuDate"), db.serverNow());
    RecordStore store(db, table());
    QVariant key;
    // An existing entry writes only its changed columns; InputMan is set only on insert, so the
    // first recorder is kept.
    if (loaded) {
        key = loaded->key();
        store.updateChanged(*loaded, e);
    } else {
        e.setValue(QStringLiteral("InputMan"), userId);
        key = store.insert(e);
    }
    tx.commit();
    return key;
}

void remove(const Database &db, const QVariant &key) { RecordStore(db, table()).remove(key); }

QString listSelect()
{
    // The recorder's name comes from the first DepartPeson row whose code matches InputMan, and is
    // null when no row matches.
    return QStringLiteral("SELECT (SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.InputMan LIMIT 1) AS InputManName, a.* "
                          "FROM CustomInfo_Hmd a");
}

void registerImporter()
{
    // Registers a factory, so each import run gets a fresh BlacklistImporter for CustomInfo_Hmd.
    SpreadsheetImport::registerImporter(QStringLiteral("CustomInfo_Hmd"), [] { return std::make_unique<BlacklistImporter>(); });
}

} // namespace BlacklistService

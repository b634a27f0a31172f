/*
 * Registers a spreadsheet importer for GoodsInfoList that turns each mapped row into a goods
 * record and saves it through GoodsService::save. The row's SelfCode decides between updating
 * existing goods and creating new goods in the chosen catalogue. Existing goods are loaded whole
 * and then overwritten by the row's columns. In Add mode, rows for existing codes are skipped.
 * Only columns in textColumns or numberColumns may be written; any other mapped name refuses the
 * row.
 */
#include "stock/GoodsImport.h"
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "stock/GoodsService.h"
#include "stock/StockTables.h"

namespace GoodsImport {

namespace {

using namespace SpreadsheetImport;

const QStringList &textColumns()
{
    static const QStringList c{QStringLiteral("SelfCode"), QStringLiteral("GoodsName"), QStringLiteral("Style"),
                               QStringLiteral("ChucangCode"), QStringLiteral("Unit"), QStringLiteral("Changjia"),
                               QStringLiteral("Memos"), QStringLiteral("ChucangCode2"), QStringLiteral("Model"),
                               QStringLiteral("GoodsNameMin"), QStringLiteral("ShihePmxh")};
    return c;
}

const QStringList &numberColumns()
{
    static const QStringList c{QStringLiteral("Tiji"), QStringLiteral("BuyPrice"), QStringLiteral("SalePrice2"),
                               QStringLiteral("SalePrice"), QStringLiteral("TichengFee"), QStringLiteral("GoodsJifen")};
    return c;
}

// Money cells are printed with toPlainString, so a numeric cell keeps a plain number form for
// numberOrNull; other cells become trimmed text.
QString cellText(const Row &row, const QString &field)
{
    const QVariant v = row.values.value(field);
    if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toPlainString();
    return v.toString().trimmed();
}

class GoodsImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        // A target catalogue is required for every row, even rows that only update existing goods.
        if (!options.target.isValid() || options.target.isNull()) throw RuleError(QStringLiteral("请先选择商品目录!"));
        const QString code = row.text(QStringLiteral("SelfCode"));
        // A blank code skips the lookup, so the row is always treated as new goods.
        const QVariant existing = code.isEmpty() ? QVariant()
                                                 : Sql::scalar(db, QStringLiteral("SELECT GoodsCode FROM GoodsInfoList WHERE SelfCode = ?"), {code});
        if (!existing.isNull() && options.mode == Mode::Add) return Outcome::Skipped;

        Record r(&Stock::goodsInfoList());
        std::optional<Record> loaded;
        if (!existing.isNull()) {
            loaded = RecordStore(db, Stock::goodsInfoList()).load(existing);
            if (loaded) r = *loaded;
        } else {
            // Only new goods take the chosen catalogue; existing goods keep their MuluID.
            r.setValue(QStringLiteral("MuluID"), options.target);
        }
        // "辅料" is auxiliary material; anything else imports as goods.
        if (row.has(QStringLiteral("SPType")) || !loaded)
            r.setValue(QStringLiteral("SPType"), row.text(QStringLiteral("SPType")) == QStringLiteral("辅料") ? 0 : 1);
        // SPType is written when the row maps it or the goods are new. New goods without an SPType
        // column get 1, because empty text is not the auxiliary label.
        for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
            // SPType was handled above; the case-insensitive match also skips a mapping named in
            // another letter case.
            if (it.key().compare(QStringLiteral("SPType"), Qt::CaseInsensitive) == 0) continue;
            // Only the listed columns: a mapping row naming anything else
            // refuses the row instead of writing a column by outside text.
            const ColumnDef *c = Stock::goodsInfoList().column(it.key());
            if (c && textColumns().contains(c->name))
                r.setValue(c->name, cellText(row, it.key()));
            else if (c && numberColumns().contains(c->name))
                r.setValue(c->name, GoodsService::numberOrNull(cellText(row, it.key())));
            else
                throw RuleError(QStringLiteral("不能导入“%1”").arg(it.key()));
        }
        // loaded is empty for new goods, or when the load found no row, and GoodsService::save
        // receives it that way.
        GoodsService::save(db, loaded, r, options.userId);
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    SpreadsheetImport::registerImporter(QStringLiteral("GoodsInfoList"), [] { return std::make_unique<GoodsImporter>(); });
}

} // namespace GoodsImport

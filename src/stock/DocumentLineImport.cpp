/*
 * Turns spreadsheet rows into stock document lines. importLines asks the supplied RowSource for
 * rows first..last and looks up each row's goods number in GoodsInfoList. It fills an ImportedLine
 * with the goods columns plus the row's quantity, price and optional remark. caption names the
 * import kinds and isReturn is derived from it; checkSetup validates the dialog's choices before
 * an import runs. Rows whose goods number is not found add a message and count as not imported.
 */
#include "stock/DocumentLineImport.h"

#include "db/Sql.h"

namespace DocumentLineImport {

namespace {

// A cell as a money value: a number, or text that reads as one.
bool moneyOf(const QVariant &cell, Money *out)
{
    // Numeric cells convert through double. Text is trimmed and parsed, and empty or unparsable
    // text fails. On failure *out is left as it was, so the caller's default stands.
    if (!cell.isValid() || cell.isNull()) return false;
    const int t = cell.typeId();
    if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Float) {
        *out = Money::fromDouble(cell.toDouble());
        return true;
    }
    bool ok = false;
    const QString text = cell.toString().trimmed();
    const Money m = Money::parse(text, &ok);
    if (ok && !text.isEmpty()) *out = m;
    return ok && !text.isEmpty();
}

// A column of -1 or past the row's end gives an invalid QVariant: moneyOf rejects it and toString
// gives empty text.
QVariant cellAt(const QVariantList &cells, int column) { return column >= 0 && column < cells.size() ? cells.at(column) : QVariant(); }

} // namespace

QString caption(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("调拨单明细导入");
    case 6: return QStringLiteral("采购入库明细导入");
    case 7: return QStringLiteral("采购退货明细导入");
    case 9: return QStringLiteral("销售单明细导入");
    case 10: return QStringLiteral("销售退货单明细导入");
    default: return {};
    }
}

// True for kinds 7 and 10, the two captions that contain the return word; an unknown kind's empty
// caption gives false.
bool isReturn(int kind) { return caption(kind).contains(QStringLiteral("退货")); }

QString checkSetup(bool workbookOpen, bool sheetOpen, const QString &startRow, const QString &endRow, const Columns &c)
{
    if (!workbookOpen) return QStringLiteral("外部数据库没有连接!");
    if (!sheetOpen) return QStringLiteral("工作表没有打开!");
    bool ok = false;
    const int start = startRow.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("导入起始行错误!");
    const int end = endRow.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("导入终止行错误!");
    // The checks run in a fixed order and the first failure is returned, so the dialog shows one
    // refusal at a time.
    if (end < start) return QStringLiteral("导入终止行比起始行小!");
    if (!c.selfCodeTicked) return QStringLiteral("商品编码为必选项!");
    if (c.selfCode < 0) return QStringLiteral("请给商品编码选择数据!");
    if (!c.amountTicked) return QStringLiteral("数量为必选项!");
    if (c.amount < 0) return QStringLiteral("请给数量选择数据!");
    if (!c.priceTicked) return QStringLiteral("单价为必选项!");
    if (c.price < 0) return QStringLiteral("请给单价选择数据!");
    if (c.noteTicked && c.note < 0) return QStringLiteral("请给说明选择数据!");
    return {};
}

QString Result::summary() const
{
    return QStringLiteral("数据导入完成! 成功导入数据:%1条,%2条数据未能导入").arg(imported).arg(notImported);
}

Result importLines(const Database &db, int kind, int first, int last, const Columns &c, const RowSource &rows)
{
    Result r;
    // Return documents store negative quantities.
    const bool negate = isReturn(kind);
    rows(first, last, [&](int, const QVariantList &cells) {
        const QString code = cellAt(cells, c.selfCode).toString().trimmed();
        const auto found = Sql::rows(db, QStringLiteral("SELECT GoodsCode, SelfCode, GoodsName, Model, Style, Unit, GoodsFlag, ChucangCode, "
                                                        "BuyPrice, SalePrice FROM GoodsInfoList WHERE SelfCode = ?"),
                                     {code});
        if (found.isEmpty()) {
            r.messages << QStringLiteral("商品不存在：") + code;
            // Returning true goes on to the next row; the missing goods only adds a message.
            return true;
        }
        const QSqlRecord &g = found.first();
        ImportedLine l;
        l.line.goodsCode = g.value(0).toLongLong();
        l.selfCode = g.value(1).toString().trimmed();
        l.goodsName = g.value(2).toString().trimmed();
        l.model = g.value(3).toString().trimmed();
        l.style = g.value(4).toString().trimmed();
        l.unit = g.value(5).toString().trimmed();
        l.goodsFlag = g.value(6).toLongLong();
        l.chucangCode = g.value(7).toString().trimmed();
        l.buyPrice = Money::fromVariant(g.value(8));
        l.listPrice = Money::fromVariant(g.value(9));
        // An empty or unreadable quantity cell leaves 1; an unreadable price gives a zero Money.
        Money amount = Money::fromInt(1), price;
        moneyOf(cellAt(cells, c.amount), &amount);
        if (!moneyOf(cellAt(cells, c.price), &price)) price = Money();
        // Example: a quantity of 3 on a sales return (kind 10) becomes -3.
        l.line.amount = negate ? -amount : amount;
        l.line.salePrice = price;
        l.line.goodsState = QStringLiteral("完好");
        if (c.noteTicked) l.line.notes = cellAt(cells, c.note).toString().trimmed();
        // Transfers also fill the in-row's condition and price from the same cell.
        if (kind == 2) {
            l.inGoodsState = l.line.goodsState;
            l.inSalePrice = price;
        }
        // Sales and sales returns keep the price as the original price and set the discount to 1.
        if (kind == 9 || kind == 10) {
            l.line.oldSalePrice = QVariant::fromValue(price);
            l.line.discount = QVariant::fromValue(Money::fromInt(1));
        }
        r.lines << l;
        return true;
    });
    r.imported = r.lines.size();
    // Example: rows 2 to 11 with 8 lines made give 10 - 8 = 2 not imported.
    r.notImported = (last - first + 1) - r.imported;
    return r;
}

} // namespace DocumentLineImport

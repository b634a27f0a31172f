#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "stock/StockDocuments.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

// Document lines from a spreadsheet ("商品明细导入"): each row's goods number
// is looked up (stopped goods included) and a line is made with the row's
// quantity, price and remark. Import kinds: 2 transfer, 6 purchase
// receipt, 7 purchase return, 9 sales, 10 sales return.
namespace DocumentLineImport {

// "调拨单明细导入" ... ; empty for an unknown kind.
QString caption(int importKind);
bool isReturn(int importKind);

// Cell columns, 0-based; -1 when not chosen.
struct Columns {
    bool selfCodeTicked = true, amountTicked = true, priceTicked = true, noteTicked = false;
    int selfCode = -1, amount = -1, price = -1, note = -1;
};

// The checks before importing, in order; the refusal text, empty when the
// import can run.
QString checkSetup(bool workbookOpen, bool sheetOpen, const QString &startRow, const QString &endRow, const Columns &c);

// One imported line with the goods columns the document grids show.
struct ImportedLine {
    StockDocuments::Line line;
    QString selfCode, goodsName, model, style, unit, chucangCode;
    qint64 goodsFlag = 0;
    Money buyPrice, listPrice;
    // transfers: the in-row's condition and price
    QString inGoodsState;
    Money inSalePrice;
};

struct Result {
    QVector<ImportedLine> lines;
    QStringList messages;   // "商品不存在：<code>"
    int imported = 0, notImported = 0;
    QString summary() const;   // "数据导入完成! 成功导入数据:n条,m条数据未能导入"
};

// Reads the rows first..last through `rows` (the reader's row function) and
// makes the lines.
using RowSource = std::function<bool(int first, int last, const std::function<bool(int, const QVariantList &)> &fn)>;
Result importLines(const Database &db, int importKind, int first, int last, const Columns &c, const RowSource &rows);

} // namespace DocumentLineImport

#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class FilterBuilder;

// The selects of the stock query, the goods movement summary and the stock
// movement query, built from plain filter structs with every value bound.
// None of them has an ORDER BY (the paged grid orders by its key).
namespace StockQueries {

struct Built {
    QString sql;
    QVariantList binds;
};

// Goods conditions the three screens share: parts of the number, name and
// model, and a catalogue node with everything below it.
struct GoodsFilter {
    QString selfCode, goodsName, model;
    qint64 muluId = -1;
};

// The goods conditions on the goods table of `alias`: number, name and model
// contain the text, the catalogue node or any node below it.
void addGoods(FilterBuilder &f, const GoodsFilter &g, const QString &alias);

// Stock query rows: every goods item crossed with every warehouse in use,
// also those without stock. Key: RowKey.
Built stockQuery(const Database &db, const GoodsFilter &goods, qint64 storeId = -1, bool onlyInStock = false);

// Goods movement summary over audited documents by audit date (to: the
// last day included). Key: RowKey.
struct SummaryFilter {
    GoodsFilter goods;
    QDate from, to;
    qint64 storeId = -1, clientId = -1, departId = -1;
    QString ownDocsUser;   // set: only documents this operator made
};
Built movementSummary(const Database &db, const SummaryFilter &f);

// Stock movement rows: one per document line. Key: MXRecNum.
struct MovementFilter {
    GoodsFilter goods;
    // Date ranges: column index 0 InOutDate, 1 PrintDate, 2 CheckDate, 3 NextSkDate; -1 off.
    int range1Column = -1, range2Column = -1;
    QDate from1, to1, from2, to2;
    qint64 storeId = -1, clientId = -1, departId = -1;
    QString userName, userTele, userAddress, inOutNo, customCode, note, lineNotes;
    int direction = 0;       // 0 any, 1 "入库", 2 "出库"
    int printState = 0;      // 0 any, 1 "未打印", 2 "已打印", 3 "未审核", 4 "已打印未审核", 5 "已审核"
    int payState = 0;        // 0 any, 1 "未收付款", 2 "已收付部分", 3 "已全款", 4 "预约收付款"
    int payDaysAhead = 0;    // system parameter 29, for "预约收付款"
    QDate today;             // the server's day, for "预约收付款"
    int kind = -1;           // InOutType; -1 any
    int personRole = 0;      // 0 none, 1 "销售员责任人", 2 "审核人", 3 "制单员", 4 "打印员"
    QString personCode;
    QString departScope;     // GetDepartScopeFilter(), checked by the caller; empty: none
    QString ownDocsUser;
};
Built movementQuery(const Database &db, const MovementFilter &f);

// Sums of result columns of a built select, as four-decimal values.
QVector<Money> totals(const Database &db, const Built &b, const QStringList &columns);

// "入库" / "出库"... choices of the screen, in order after the blank entry.
const QStringList &printStateChoices();
const QStringList &payStateChoices();
const QStringList &kindChoices();
const QStringList &dateColumnChoices();
const QStringList &personRoleChoices();

} // namespace StockQueries

#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "stock/StockQueries.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

// Stocktaking: a count of one warehouse on one day (StorePD) with one line
// per goods item and condition the warehouse holds (StorePDDetail), the
// counted quantities entered and saved while the count is open, and the
// application of gains and losses ("盘盈盘亏"), after which the stock equals
// the count and the count is frozen. See docs/stock.md for the rules.
namespace Stocktake {

// The right of the stocktaking screen; "盘点", "保存数据" and "盘盈盘亏" need it.
constexpr int RightStocktake = 800600;
// StorePD.PDFlags
constexpr qint64 Applied = 1;
// Serial kind of the gains and losses documents ("盘点单")
constexpr int SerialKind = 9;

struct Count {
    qint64 pdId = 0;
    qint64 storeId = 0;
    QDateTime pdDate;
    QString czy;
    qint64 flags = 0;
    bool applied() const { return (flags & Applied) != 0; }
};

// The moment of the warehouse's last count; invalid when it was never counted.
QDateTime lastCount(const Database &db, qint64 storeId);
// The count of that warehouse on that day, if any.
std::optional<Count> countOn(const Database &db, qint64 storeId, const QDate &day);
std::optional<Count> load(const Database &db, qint64 pdId);

// Creates the count of the warehouse at that moment in one transaction: the
// StorePD row (type "盘点", CZY = the operator, PDFlags 0) and one line per
// balance row of the warehouse with the book quantity, the average cost as
// both AvePrice and OldAvePrice, the counted quantity starting at the book
// quantity and PDMXFlag 0. Refuses a day before the last count
// ("盘点日期小于最后一次盘点日期,不允许再盘点。") and a second count of the
// warehouse on that day (the unique key settles two workstations at once).
// Writes the log line "库房盘点:" + warehouse name. Returns PDID.
qint64 P_StoreNumber_Pandian(const Database &db, const QString &userId, qint64 storeId, const QDateTime &when);

// An edited line: the counted quantity and the unit cost.
struct LineEdit {
    qint64 pdRecNum = 0;
    QVariant srNumber;   // Money or null: unchanged
    QVariant avePrice;   // Money or null: unchanged
};

// "保存数据": writes the edited lines in one transaction, provided the count
// is still open; marks every line whose counted quantity differs from the
// book or whose cost was edited (PDMXFlag 1). A negative counted quantity
// is refused (InputError on "SRNumber").
void saveCounted(const Database &db, qint64 pdId, const QVector<LineEdit> &edits, const QString &userId);

struct ApplyResult {
    QString number;   // InOutNo of the documents; empty when nothing moved
    int gains = 0;    // lines that brought stock in
    int losses = 0;   // lines that took stock out
};

// "盘盈盘亏": in one transaction, marks the count applied (a conditional
// change: a count already applied, here or at another workstation, is
// refused with "该盘点已盘盈盘亏，不能再操作！"), reads every line's balance
// with the rows locked, and posts the differences as stocktake documents
// (kind 5: gains incoming at the line's cost, losses outgoing at the
// average), numbered and audited in the same transaction. Afterwards every
// balance of the count equals its counted quantity.
ApplyResult apply(const Database &db, qint64 pdId, const QString &userId);

// The lines of a count as the stocktaking grid shows them (key PDRecNum, no
// ORDER BY), with the goods conditions and, with onlyChanged, only the
// lines marked changed ("只显示变动数据").
StockQueries::Built linesQuery(const Database &db, qint64 pdId, const StockQueries::GoodsFilter &goods, bool onlyChanged);
// Select of the stocktaking list with StoreName, CZYName and PDFlagsName.
QString listSelect();

} // namespace Stocktake

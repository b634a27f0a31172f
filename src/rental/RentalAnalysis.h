#pragma once
#include "core/FilterBuilder.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// Rental orders summed by a grouping dimension: the day-of-month cross
// tabulation of the rental analysis and the ranking. The database groups;
// the service pivots and ranks.
namespace RentalAnalysis {

// "年月", "门店", "车辆", "信息来源", "业务员".
enum Dimension { ByMonth = 0, ByStore, ByVehicle, BySource, BySalesperson };
QStringList dimensionCaptions();

// The orders counted: void orders never are.
struct Filter {
    Dimension dimension = ByMonth;
    int dateType = 0;          // index into dateTypeCaptions()
    QDate from, to;            // invalid: no date condition
    qint64 departId = -1;
    QString plate, customer, phone, source, salesperson;   // salesperson: code or name
};
QStringList dateTypeCaptions();
// The filter's conditions on alias a (without the FixType condition).
void addConditions(FilterBuilder &f, const Filter &filter);

// ---- analysis
struct PivotRow {
    QString label;
    bool total = false;               // the "合计" row
    double count = 0;                 // weighted in the salesperson dimension
    std::array<double, 31> countByDay{};
    Money amount;
    std::array<Money, 31> amountByDay{};
};
// One row per group, newest month (or label descending as text) first, then
// "合计" over all orders matching the filter, each counted once. Counts cover
// FixType 0 and 2; amounts (SumMoneys) FixType 0, or 0 and 2 by salesperson.
// An order with two salespersons counts half for each.
QVector<PivotRow> analyse(const Database &db, const Filter &filter);

// ---- ranking
struct RankRow {
    int place = 0;
    QString label;
    double orders = 0;
    double days = 0, hours = 0, minutes = 0, uses = 0;
    Money receivable, collected, outstanding, deposit, refunded, remaining, cost;
    Money margin() const { return receivable - cost; }
};
// "应收款", "已收款", "欠款", "押金", "已退押金", "剩余押金", "笔数", "天数",
// "小时数", "分钟数", "按次数".
QStringList measureCaptions();
// Groups sorted by the measure, largest first; equal measures by label;
// places 1, 2, 3 ... in that order.
QVector<RankRow> rank(const Database &db, const Filter &filter, int measure);
// The one statement rank runs for the filter, with its binds.
Sql::Statement rankStatement(const Database &db, const Filter &filter);

} // namespace RentalAnalysis

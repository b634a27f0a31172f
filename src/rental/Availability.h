#pragma once
#include "core/FilterBuilder.h"
#include "db/Database.h"
#include "db/Sql.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// Which vehicle can be rented out: the available-vehicle list for a period
// and the status board of the next 15 days. Both only read.
//
// An open rental order (FixType 0 or 2, not void, vehicle not returned)
// occupies its vehicle from its begin to the end in force (XuzuEndDate once
// renewed, else CarEndDate); once that end has passed it no longer does, even
// while the vehicle is not back. An unfinished maintenance record
// (underRepairCondition) puts the vehicle under repair from its begin.
// Reservations (FixType 1) and internal-use records never hold a vehicle:
// the board marks the days they cover so that "预定" and "内用" can list them,
// but the vehicle's state stays free, rented or under repair.
namespace Availability {

constexpr int kDays = 15;

// The state of a vehicle on one day (rented wins over repair).
enum DayState { Free = 0, Rented = 1, UnderRepair = 2 };
// Marks added to a day's value.
enum DayMark { ReservedMark = 4, InternalUseMark = 8 };

inline int stateOf(int dayValue) { return dayValue & 3; }

// ---- available-vehicle list
struct Period {
    QDateTime begin, end;
    bool excludeUnderRepair = true;   // "含维修保养"
};
// The start actually used: a begin on an earlier day than today becomes now.
QDateTime effectiveBegin(const QDateTime &begin, const QDateTime &now);
// The select of the list (vehicles in service with their names), alias a.
QString availableSelect();
// Appends to f: the vehicle is in service, no open order overlaps the
// period (end in force after the begin, begin on or before the last day)
// and, when asked, the vehicle is not under repair by the last day.
void addAvailableConditions(FilterBuilder &f, const Period &period, const QDateTime &now);

// ---- status board
struct BoardFilter {
    qint64 departId = -1;
    qint64 typeId = -1;
    QString colour;    // empty: every colour
};
struct BoardRow {
    qint64 recnum = 0;
    QString plate, name, colour, typeName, chargingName, departName, pailiang;
    QVariant seats;
    std::array<int, kDays> day{};   // DayState | DayMark bits
};
// All vehicles in service in the operator's scope, by plate and name, with
// the value of each of the 15 days from now (day 0 = today). Two statements
// whatever the number of vehicles: the vehicles, then the orders,
// reservations, repairs and internal use that reach into the 15 days; the
// days are worked out here.
QVector<BoardRow> loadBoard(const Database &db, const BoardFilter &filter, const QDateTime &now);
// The two statements loadBoard runs, with their binds: the vehicles, then the holds.
std::array<Sql::Statement, 2> boardStatements(const Database &db, const BoardFilter &filter, const QDateTime &now);

// The board's state filter: "状态" (all), "可用", "已租", "预定", "内用", "维修中".
QStringList stateFilterCaptions();
bool matchesStateFilter(int dayValue, int filterIndex);

// Captions of the day tabs: "今天", "明天", then the date of each day, as
// "MM-dd周六" with weekday style on, else "5月3日".
QStringList dayCaptions(const QDate &today, bool weekdayStyle);

} // namespace Availability

#include "rental/Availability.h"

#include "core/Session.h"
#include "db/Sql.h"
#include "rental/RentalTable.h"
#include "vehicles/MaintenanceService.h"

#include <QHash>
#include <optional>

using MaintenanceService::underRepairCondition;

namespace Availability {

namespace {

QString names()
{
    return QStringLiteral(
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 4 AND x.ValueOrder = a.CarType) AS CarTypeName, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 6 AND x.ValueOrder = a.RanyouType) AS RanyouTypeName, "
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, ");
}

// Rental orders that hold their vehicle: not void, vehicle not returned.
// `byEnd`: the statement finds them by their end in force (the index of
// orders not back by that end); the "+" keeps SQLite from going by kind and
// return instead, which also reads every void order ever written.
QString openOrderRows(const QString &alias, bool byEnd = false)
{
    return QStringLiteral("%1%2.FixType IN (0, 2) AND %2.DanjuFlags & 4 = 0 AND %2.HuanCarDate IS NULL")
        .arg(byEnd ? QStringLiteral("+") : QString(), alias);
}

// An open order of the vehicle a.CarCPH whose end in force is after the
// first "?" and whose begin is before the second.
QString openOrderOverlaps()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM CarRepInfo o WHERE o.CarCPH = a.CarCPH AND ") + openOrderRows(QStringLiteral("o"))
        + QStringLiteral(" AND ") + Rental::effectiveEndSql(QStringLiteral("o")) + QStringLiteral(" > ? AND o.CarBeginDate < ?)");
}

// What holds or marks a vehicle somewhere in the board's days, one row per
// hold: kind, plate, begin, end, and for repairs whether one has no begin.
// Open orders and reservations whose end is after the first "?" and that
// begin before the second; per plate the earliest begin of its repairs under
// way begun before the third; internal uses begun before the fourth and not
// over before the fifth (a day).
enum HoldKind { OrderHold = 1, ReservationHold = 2, RepairHold = 3, InternalUseHold = 4 };

QString holdsSelect()
{
    return QStringLiteral("SELECT 1, o.CarCPH, o.CarBeginDate, ") + Rental::effectiveEndSql(QStringLiteral("o"))
        + QStringLiteral(", 0 FROM CarRepInfo o WHERE ") + openOrderRows(QStringLiteral("o"), true) + QStringLiteral(" AND ")
        + Rental::effectiveEndSql(QStringLiteral("o"))
        + QStringLiteral(" > ? AND o.CarBeginDate < ?"
                         " UNION ALL SELECT 2, y.CarCPH, y.CarBeginDate, y.CarEndDate, 0 FROM CarRepInfo y"
                         " WHERE y.FixType = 1 AND y.DanjuFlags & 68 = 0 AND y.CarEndDate > ? AND y.CarBeginDate < ?"
                         " UNION ALL SELECT 3, r.CarCPH, MIN(r.BeginDate), NULL, MAX(CASE WHEN r.BeginDate IS NULL THEN 1 ELSE 0 END)"
                         " FROM CarFuzhuInfo r WHERE ")
        + MaintenanceService::underRepairRows(QStringLiteral("r"))
        + QStringLiteral(" AND (r.BeginDate IS NULL OR r.BeginDate < ?) GROUP BY r.CarCPH"
                         " UNION ALL SELECT 4, u.CarCPH, u.BeginDate, u.NextDate, 0 FROM CarFuzhuInfo u"
                         " WHERE u.DanjuType = 0 AND u.EndDate IS NULL AND u.BeginDate < ? AND (u.NextDate IS NULL OR u.NextDate >= ?)");
}

QDateTime startOfDay(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// Seconds of wall-clock time: the board compares times as the database
// does, without a time zone, and without a time-zone look-up per value.
qint64 wallClock(const QDate &d, const QTime &t) { return d.toJulianDay() * 86400 + t.msecsSinceStartOfDay() / 1000; }

std::optional<qint64> wallClock(const QVariant &v)
{
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        if (t.isValid()) return wallClock(t.date(), t.time());
        return std::nullopt;
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? std::optional(wallClock(v.toDate(), QTime(0, 0))) : std::nullopt;
    // Text as SQLite keeps it: "yyyy-MM-dd", optionally " hh:mm[:ss[.zzz]]".
    const QString s = v.toString().trimmed();
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    const QTime t = s.size() > 10 ? QTime::fromString(s.mid(11), Qt::ISODate) : QTime(0, 0);
    if (d.isValid() && t.isValid()) return wallClock(d, t);
    const QDateTime other = Sql::toDateTime(v);
    if (other.isValid()) return wallClock(other.date(), other.time());
    return std::nullopt;
}

} // namespace

QDateTime effectiveBegin(const QDateTime &begin, const QDateTime &now)
{
    return begin.date() < now.date() ? now : begin;
}

QString availableSelect()
{
    return QStringLiteral("SELECT a.Recnum, ") + names()
        + QStringLiteral("(SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.ClientID) AS ClientName, "
                         "a.CarCPH, a.CarName, a.CarYanse, a.ZuoweiNumber, a.CarPmtype, a.CarAdder, a.YajinMoneys, "
                         "a.DuanzuMoneys, a.CarNumPrice, a.CarHourPrice, a.HourBegin, a.HourCaoPrice, a.CarMinPrice, "
                         "a.MinBegin, a.MinCaoPrice, a.CarNotes FROM CarListInfo a");
}

void addAvailableConditions(FilterBuilder &f, const Period &period, const QDateTime &now)
{
    const QDateTime begin = effectiveBegin(period.begin, now);
    const QDateTime afterLastDay = startOfDay(period.end.date().addDays(1));
    f.add(QStringLiteral("a.CarFlag & 1 = 0"));
    f.add(QStringLiteral("NOT ") + openOrderOverlaps(), {Sql::bindable(begin), Sql::bindable(afterLastDay)});
    if (period.excludeUnderRepair)
        f.add(QStringLiteral("NOT ") + underRepairCondition(QStringLiteral("a.CarCPH"), QStringLiteral("?")),
              {Sql::bindable(afterLastDay)});
}

std::array<Sql::Statement, 2> boardStatements(const Database &db, const BoardFilter &filter, const QDateTime &now)
{
    FilterBuilder f(db.dialect());
    f.departScope(QStringLiteral("a"));
    f.equalsId(QStringLiteral("a.DepartID"), filter.departId);
    f.equalsId(QStringLiteral("a.CarType"), filter.typeId);
    f.equalsText(QStringLiteral("a.CarYanse"), filter.colour);
    const QString sql = QStringLiteral("SELECT a.Recnum, ") + names()
        + QStringLiteral("a.CarCPH, a.CarName, a.CarYanse, a.CarPailiang, a.ZuoweiNumber FROM CarListInfo a WHERE a.CarFlag & 1 = 0")
        + f.where() + QStringLiteral(" ORDER BY a.CarCPH, a.CarName");
    const QDate today = now.date();
    const QDateTime windowEnd = startOfDay(today.addDays(kDays));
    return {Sql::Statement{sql, f.binds()},
            Sql::Statement{holdsSelect(), {now, windowEnd, now, windowEnd, windowEnd, windowEnd, today}}};
}

QVector<BoardRow> loadBoard(const Database &db, const BoardFilter &filter, const QDateTime &now)
{
    const std::array<Sql::Statement, 2> statements = boardStatements(db, filter, now);
    QVector<BoardRow> result;
    QHash<QString, QVector<int>> byPlate;
    {
        QSqlQuery q = Sql::exec(db, statements[0].sql, statements[0].binds);
        while (q.next()) {
            BoardRow r;
            r.recnum = q.value(0).toLongLong();
            r.typeName = q.value(1).toString();
            r.chargingName = q.value(2).toString();
            r.departName = q.value(3).toString();
            r.plate = q.value(4).toString();
            r.name = q.value(5).toString();
            r.colour = q.value(6).toString();
            r.pailiang = q.value(7).toString();
            r.seats = q.value(8);
            byPlate[r.plate].append(int(result.size()));
            result.append(r);
        }
    }
    if (result.isEmpty()) return result;

    // Times are compared to the second, as they are stored.
    const QDate today = now.date();
    const qint64 from = wallClock(today, now.time());
    const qint64 firstDay = wallClock(today, QTime(0, 0));
    QSqlQuery q = Sql::exec(db, statements[1].sql, statements[1].binds);
    while (q.next()) {
        const auto it = byPlate.constFind(q.value(1).toString());
        if (it == byPlate.constEnd()) continue;
        const int kind = q.value(0).toInt();
        const std::optional<qint64> begin = wallClock(q.value(2));
        const std::optional<qint64> end = wallClock(q.value(3));
        const bool openBegin = q.value(4).toInt() != 0;
        for (int k = 0; k < kDays; ++k) {
            const qint64 moment = from + k * 86400LL;       // now + k days
            const qint64 day = firstDay + k * 86400LL;      // the day's start
            const qint64 dayEnd = day + 86400;
            const bool begunByDayEnd = begin && *begin < dayEnd;
            int set = 0;   // state or mark this hold gives the day
            switch (kind) {
            case OrderHold:
                if (begunByDayEnd && end && *end > moment) set = Rented;
                break;
            case ReservationHold:
                if (begunByDayEnd && end && *end > moment) set = ReservedMark;
                break;
            case RepairHold:
                if (openBegin || begunByDayEnd) set = UnderRepair;
                break;
            case InternalUseHold:   // NextDate: the last day of the use
                if (begunByDayEnd && (!end || *end >= day)) set = InternalUseMark;
                break;
            default:
                break;
            }
            if (!set) continue;
            for (const int row : *it) {
                int &value = result[row].day[k];
                if (set == Rented) value = (value & ~3) | Rented;   // rented wins over repair
                else if (set == UnderRepair) value |= stateOf(value) == Free ? UnderRepair : 0;
                else value |= set;
            }
        }
    }
    return result;
}

QStringList stateFilterCaptions()
{
    return {QStringLiteral("状态"), QStringLiteral("可用"), QStringLiteral("已租"), QStringLiteral("预定"),
            QStringLiteral("内用"), QStringLiteral("维修中")};
}

bool matchesStateFilter(int dayValue, int filterIndex)
{
    switch (filterIndex) {
    case 1: return stateOf(dayValue) == Free;
    case 2: return stateOf(dayValue) == Rented;
    case 3: return dayValue & ReservedMark;
    case 4: return dayValue & InternalUseMark;
    case 5: return stateOf(dayValue) == UnderRepair;
    default: return true;
    }
}

QStringList dayCaptions(const QDate &today, bool weekdayStyle)
{
    static const char *const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    QStringList captions{QStringLiteral("今天"), QStringLiteral("明天")};
    for (int k = 2; k < kDays; ++k) {
        const QDate d = today.addDays(k);
        captions << (weekdayStyle ? d.toString(QStringLiteral("MM-dd")) + QStringLiteral("周")
                                        + QString::fromUtf8(weekdays[d.dayOfWeek() - 1])
                                  : QStringLiteral("%1月%2日").arg(d.month()).arg(d.day()));
    }
    return captions;
}

} // namespace Availability

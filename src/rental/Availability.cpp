#include "rental/Availability.h"

#include "core/Session.h"
#include "db/Sql.h"
#include "rental/RentalTable.h"
#include "vehicles/MaintenanceService.h"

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

// An open order of the vehicle a.CarCPH whose end in force is after the
// first "?" and whose begin is before the second.
QString openOrderOverlaps()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM CarRepInfo o WHERE o.CarCPH = a.CarCPH AND o.FixType IN (0, 2) "
                          "AND o.DanjuFlags & 4 = 0 AND o.HuanCarDate IS NULL AND ")
        + Rental::effectiveEndSql(QStringLiteral("o")) + QStringLiteral(" > ? AND o.CarBeginDate < ?)");
}

QString reservationOverlaps()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM CarRepInfo y WHERE y.CarCPH = a.CarCPH AND y.FixType = 1 "
                          "AND y.DanjuFlags & 68 = 0 AND y.CarEndDate > ? AND y.CarBeginDate < ?)");
}

QString internalUseCovers()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM CarFuzhuInfo u WHERE u.CarCPH = a.CarCPH AND u.DanjuType = 0 "
                          "AND u.EndDate IS NULL AND u.BeginDate < ? AND (u.NextDate IS NULL OR u.NextDate >= ?))");
}

QDateTime startOfDay(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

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

QVector<BoardRow> loadBoard(const Database &db, const BoardFilter &filter, const QDateTime &now)
{
    QString sql = QStringLiteral("SELECT a.Recnum, ") + names()
        + QStringLiteral("a.CarCPH, a.CarName, a.CarYanse, a.CarPailiang, a.ZuoweiNumber");
    QVariantList binds;
    const QString rented = openOrderOverlaps();
    const QString repair = underRepairCondition(QStringLiteral("a.CarCPH"), QStringLiteral("?"));
    const QString reserved = reservationOverlaps();
    const QString internal = internalUseCovers();
    for (int k = 0; k < kDays; ++k) {
        const QDateTime moment = now.addDays(k);
        const QDate day = now.date().addDays(k);
        const QVariant dayEnd = Sql::bindable(startOfDay(day.addDays(1)));
        sql += QStringLiteral(", (CASE WHEN %1 THEN 1 WHEN %2 THEN 2 ELSE 0 END"
                              " + CASE WHEN %3 THEN 4 ELSE 0 END + CASE WHEN %4 THEN 8 ELSE 0 END) AS Day%5")
                   .arg(rented, repair, reserved, internal)
                   .arg(k + 1);
        binds << Sql::bindable(moment) << dayEnd << dayEnd << Sql::bindable(moment) << dayEnd << dayEnd
              << Sql::bindable(day);
    }
    FilterBuilder f(db.dialect());
    f.departScope(QStringLiteral("a"));
    f.equalsId(QStringLiteral("a.DepartID"), filter.departId);
    f.equalsId(QStringLiteral("a.CarType"), filter.typeId);
    f.equalsText(QStringLiteral("a.CarYanse"), filter.colour);
    sql += QStringLiteral(" FROM CarListInfo a WHERE a.CarFlag & 1 = 0") + f.where()
        + QStringLiteral(" ORDER BY a.CarCPH, a.CarName");
    binds += f.binds();

    QVector<BoardRow> result;
    QSqlQuery q = Sql::exec(db, sql, binds);
    const int firstDay = 9;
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
        for (int k = 0; k < kDays; ++k) r.day[k] = q.value(firstDay + k).toInt();
        result.append(r);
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

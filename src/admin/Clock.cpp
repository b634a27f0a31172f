/*
 * Converts the server's local wall time to UTC and writes it to the system clock with
 * clock_settime. syncWithServer chains the two steps on DM_data's connection and reports database
 * or system failures through the error string instead of throwing.
 */
#include "admin/Clock.h"
#include "app/DataModule.h"
#include "db/DbError.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace Clock {

QDateTime serverTimeToUtc(const QDateTime &serverLocal, int offsetMinutes)
{
    // The server's date and time fields are read as if they were UTC, so subtracting the offset
    // gives the true instant: with offset 480, a server reading of 20:00 becomes 12:00 UTC.
    QDateTime wall(serverLocal.date(), serverLocal.time(), Qt::UTC);
    return wall.addSecs(-qint64(offsetMinutes) * 60);
}

bool setSystemClockUtc(const QDateTime &utc, QString *error)
{
    timespec ts{};
    const qint64 ms = utc.toMSecsSinceEpoch();
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool syncWithServer(QString *error)
{
    if (!DM_data || !DM_data->ADOConnection1.isValid()) {
        if (error) *error = QStringLiteral("未连接数据库");
        return false;
    }
    try {
        const QDateTime server = DM_data->ADOConnection1.serverNow();
        return setSystemClockUtc(serverTimeToUtc(server, DM_data->ServerUtcOffsetMinutes), error);
    } catch (const DbError &e) {
        if (error) *error = e.message();
        return false;
    }
}

} // namespace Clock

#pragma once
#include <QDateTime>
#include <QString>

// Setting this workstation's clock from the database server.
namespace Clock {

// The server's local time as UTC, the server being offsetMinutes east of
// UTC (eight hours for the shops' zone).
QDateTime serverTimeToUtc(const QDateTime &serverLocal, int offsetMinutes);
// Sets the computer's clock; false with the reason when the system refuses
// (setting the clock needs administrator rights).
bool setSystemClockUtc(const QDateTime &utc, QString *error);
// "同步时间": reads the server's time on DM_data's connection and sets the
// clock. The common service SyncClockWithServer does the same; the menu
// entry calls this one.
bool syncWithServer(QString *error);

} // namespace Clock

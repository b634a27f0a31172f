#pragma once
#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The database's own functions. They are C++ here; the rental time functions
// are also available inside SQL on both engines under the same names (see
// SqlFunctions), so grids and reports can use them per row.
//
// Chargeable time of a rental, from the start to the end time, both taken to
// the minute (seconds are ignored):
//   - an end before the start charges nothing: 0 days, 0 hours, 0 minutes;
//   - minutes are the whole minutes in between;
//   - hours and days count every started hour or day, at least one:
//     the same minute is 1 day and 1 hour, exactly 24 hours is 1 day,
//     24 hours and one minute is 2 days. Days are periods of 24 hours from
//     the start, not calendar days, so 23:00 to 01:00 is 1 day.
int fn_GetSumUseCarMin(const QDateTime &start, const QDateTime &end);
int fn_GetSumUseCarHour(const QDateTime &start, const QDateTime &end);
int fn_GetSumUseCarDay(const QDateTime &start, const QDateTime &end);

// The next document number of a serial kind as it would be drawn now,
// without drawing it: prefix + yyyyMMdd + "-" + the counter, six digits.
// Empty when the kind does not exist.
QString fn_GetDanCode(const Database &db, const QDate &day, int serialKind);

// Formats a document number from its parts (used by both functions above).
QString formatDanCode(const QString &prefix, const QDate &day, qint64 counter);

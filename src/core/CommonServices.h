#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QImage;

// Shared services every screen calls: server time and the clock, rental
// time sums, report heights, cash vouchers, customer discount and blacklist,
// weekday names and picture compression.

// The program's connection (DM_data). Throws DbError when none is open.
Database appDatabase();

// ---- server time

// The database server's clock. When it cannot be read the error goes to
// ReportError (unit "Ucommon") and the local clock is returned.
QDateTime GetServerDateTime(const Database &db = appDatabase());

// Server time (a wall-clock time in the server's zone, UTC + offsetMinutes)
// as UTC.
QDateTime serverTimeToUtc(const QDateTime &serverTime, int offsetMinutes);

struct ClockSyncResult {
    bool ok = false;
    QDateTime serverTime;   // as read from the server
    QDateTime utc;          // what the clock was (or would have been) set to
    QString error;          // why it failed, for the operator
};

// Sets the computer's clock to a UTC time; false with the reason on failure.
using ClockSetter = std::function<bool(const QDateTime &utc, QString *error)>;
bool setSystemClockUtc(const QDateTime &utc, QString *error);

// Reads the server's time, converts it from the server's zone
// (DM_data->ServerUtcOffsetMinutes) to UTC and hands it to the setter. An
// unreachable server is reported (ReportError); a refused setting comes
// back with its reason in the result.
ClockSyncResult SyncClockWithServer(const Database &db, const ClockSetter &setter);

// ---- rental time (the database's fn_GetSumUseCar* functions)

// Start and end as "yyyy-MM-dd hh:mm" (seconds allowed). Throws RuleError
// for a text that is not a time, DbError for database errors.
int SumUseCarDays(const QString &start, const QString &end, const Database &db = appDatabase());
int SumUseCarHours(const QString &start, const QString &end, const Database &db = appDatabase());
int SumUseCarMinutes(const QString &start, const QString &end, const Database &db = appDatabase());

// Page height of a report template in report units: ReportGao x 10000, or
// 93200 when the report has no height set.
int GetReportHeight(const QString &reportName, const Database &db = appDatabase());

// ---- cash vouchers

// Voucher codes typed in one box, separated by "," or "，"; blanks dropped.
QStringList splitCouponCodes(const QString &codes);

// The state of the voucher row aliased "a" as a select expression: "已使用",
// "已作废", else "未开始" and/or "已过期" in whole days; bind the day after
// today and today, in that order.
QString couponStateSql();

// Why the given vouchers cannot be taken in this department: "已使用",
// "已作废", "未开始", "已过期", "非本店使用范围", joined; empty when every
// voucher is usable. Unknown codes add nothing.
QString CheckCashCoupon(const QString &codes, int departId, const Database &db = appDatabase());

// Marks the vouchers used by a document, all in one transaction: use time
// (server clock), document number and department of use, the operator who
// took them in, the amount used (the face value) and a note naming the
// document. A voucher already
// used or void is never marked again: the whole marking is refused with a
// RuleError naming it. Unknown codes are left alone. Returns the number of
// vouchers marked.
int UseCashCoupon(const QString &codes, const QString &danCode, int departId, const Database &db = appDatabase());

// ---- customers

// Discount factor of a customer: their own discount when set and not 0,
// else their type's, else 1 (also for an unknown customer).
Money GetCustomerDiscount(const QString &customCode, const Database &db = appDatabase());

// With parameter 20 on: true when the ID number is on the blacklist
// (CheckBlacklist also shows the warning).
bool IsBlacklisted(const QString &idNumber, const Database &db = appDatabase());

// ---- small helpers

// 1..7 → "一".."日" (Monday first); empty otherwise.
QString WeekdayText(int day);

// Re-encodes a picture as JPEG at quality 10. False (and nothing changed)
// when the picture cannot be read or written.
bool CompressPictureJpeg(QByteArray &picture);
bool CompressPictureJpeg(QImage &picture);

// Runs a statement and swallows any error (false then).
bool ExecSqlQuiet(const Database &db, const QString &sql, const QVariantList &binds = {});

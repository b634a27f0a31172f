/*
 * Computes chargeable rental time from two date-times taken to the minute and builds document
 * numbers from a serial kind's row in SetXuhaoNo. wholeMinutes truncates and subtracts, and
 * startedPeriods turns the minutes into started hours or days.
 */
#include "db/ServerFunctions.h"
#include "db/Sql.h"

namespace {
qint64 wholeMinutes(const QDateTime &start, const QDateTime &end)
{
    // -1 marks an unusable input, and the callers turn it into 0 charged.
    if (!start.isValid() || !end.isValid()) return -1;
    QDateTime a = start, b = end;
    // Setting the time to hour and minute drops seconds and milliseconds. For example, 10:00:59 to
    // 10:01:00 is 1 minute.
    a.setTime(QTime(a.time().hour(), a.time().minute()));
    b.setTime(QTime(b.time().hour(), b.time().minute()));
    return a.secsTo(b) / 60;
}
int startedPeriods(qint64 minutes, qint64 period)
{
    if (minutes < 0) return 0;
    if (minutes == 0) return 1;
    // Ceiling division. Example: 1441 minutes with period 1440 gives (1441 + 1439) / 1440 = 2
    // days.
    return int((minutes + period - 1) / period);
}
} // namespace

int fn_GetSumUseCarMin(const QDateTime &start, const QDateTime &end)
{
    const qint64 m = wholeMinutes(start, end);
    return m < 0 ? 0 : int(m);
}

int fn_GetSumUseCarHour(const QDateTime &start, const QDateTime &end)
{
    return startedPeriods(wholeMinutes(start, end), 60);
}

int fn_GetSumUseCarDay(const QDateTime &start, const QDateTime &end)
{
    return startedPeriods(wholeMinutes(start, end), 1440);
}

QString formatDanCode(const QString &prefix, const QDate &day, qint64 counter)
{
    // The counter is zero-padded to six digits and grows longer past 999999. Example: prefix "RK "
    // and counter 42 give "RK" + the day + "-000042".
    return prefix.trimmed() + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + QStringLiteral("%1").arg(counter, 6, 10, QLatin1Char('0'));
}

QString fn_GetDanCode(const Database &db, const QDate &day, int serialKind)
{
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT Qianzui, CurrNo, MinNo, MaxNo FROM SetXuhaoNo WHERE XuNo = ?"), {serialKind});
    if (rows.isEmpty()) return {};
    const auto &r = rows.first();
    qint64 next = r.value(1).toLongLong() + 1;
    const qint64 minNo = r.value(2).toLongLong();
    const qint64 maxNo = r.value(3).toLongLong();
    // A counter past a positive maximum wraps to the minimum, or to 1 when there is none; it is
    // then raised to the minimum if it is below it.
    if (maxNo > 0 && next > maxNo) next = minNo > 0 ? minNo : 1;
    if (next < minNo) next = minNo;
    return formatDanCode(r.value(0).toString(), day, next);
}

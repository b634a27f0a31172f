/*
 * Builds the reminder page's counts as one SELECT of six scalar subqueries over alias `a`. Each
 * subquery is followed by the department scope, and its bind values are appended to one list in
 * the same order as its placeholders. The birthday helpers compare month and day through the
 * Database's Dialect, so the SQL text depends on the connection's dialect. sessionOptions collects
 * the inputs from the session globals, and count turns them into the single query.
 */
#include "core/Reminders.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QRegularExpression>

namespace Reminders {

namespace {
// The department filter is SQL text made by GetDepartScopeFilter from
// integer ids; anything else is refused rather than run.
QString checkedScope(const QString &scope)
{
    // The scope is pasted into the SQL as text, so it must pass isValidDepartScope or nothing
    // runs.
    if (!isValidDepartScope(scope)) throw DbError(QStringLiteral("invalid department scope: ") + scope);
    // Prefixing "a." points the filter at the aliased table, e.g. "DepartID <> 0" becomes " AND
    // a.DepartID <> 0".
    return QStringLiteral(" AND a.") + scope;
}
} // namespace

BirthdayDays daysToBirthday(const Database &db, const QString &column, const QDate &today)
{
    const Dialect &dl = db.dialect();
    const QString md = dl.monthDay(column);
    // This year's birthday; 29 February falls on the 28th in other years.
    const QString thisYear = QStringLiteral("(p.yr || '-' || CASE WHEN ") + md + QStringLiteral(" = '02-29' THEN p.feb29 ELSE ")
        + md + QStringLiteral(" END)");
    BirthdayDays b;
    // The result is NULL when the date is missing or its month-day sorts before today's, meaning
    // it has already passed. For example, a birthday on 29 February with today on 10 January 2023
    // counts the days to "2023-02-28".
    b.expr = QStringLiteral("CASE WHEN ") + column + QStringLiteral(" IS NULL OR ") + md + QStringLiteral(" < p.md THEN NULL ELSE CAST(")
        + dl.daysBetween(QStringLiteral("p.today"), thisYear) + QStringLiteral(" AS INTEGER) END");
    // The four placeholders of `p` are bound in this order: today, today's MM-dd, today's year,
    // and the day that stands in for 29 February this year.
    b.join = QStringLiteral(" CROSS JOIN (SELECT ? AS today, ? AS md, ? AS yr, ? AS feb29) p");
    b.binds << Sql::dateText(today) << today.toString(QStringLiteral("MM-dd")) << QString::number(today.year())
            << (QDate::isLeapYear(today.year()) ? QStringLiteral("02-29") : QStringLiteral("02-28"));
    return b;
}

QString birthdayCondition(const Database &db, const QString &column, const QDate &today, int days, QVariantList &binds)
{
    // A negative window matches no row and adds no binds.
    if (days < 0) return QStringLiteral("1 = 0");
    const QDate last = today.addDays(days);
    // A window reaching a year minus one day or more matches every date. For example, from 1
    // January 2023 with days = 364, last is 31 December 2023, which equals
    // today.addYears(1).addDays(-1). The early returns append no binds because their conditions
    // have no placeholders.
    if (last >= today.addYears(1).addDays(-1)) return QStringLiteral("1 = 1");
    const QString md = db.dialect().monthDay(column);
    const QString from = today.toString(QStringLiteral("MM-dd"));
    QString to = last.toString(QStringLiteral("MM-dd"));
    // A 29 February birthday falls on the 28th in other years.
    if (to == QLatin1String("02-28") && !QDate::isLeapYear(last.year())) to = QStringLiteral("02-29");
    binds << from << to;
    // For example, from "03-01" with days = 10 the condition is md BETWEEN '03-01' AND '03-11'.
    // From "12-20" with days = 20, last falls in the next year, so the OR form below is used with
    // '12-20' and '01-09'.
    if (last.year() == today.year()) return QLatin1Char('(') + md + QStringLiteral(" BETWEEN ? AND ?)");
    // Across New Year: from today to 31 December, and from 1 January on.
    return QLatin1Char('(') + md + QStringLiteral(" >= ? OR ") + md + QStringLiteral(" <= ?)");
}

Counts count(const Database &db, const Options &o)
{
    // The scope is checked once, before any SQL is built. The same text is then appended to all
    // six subqueries.
    const QString scope = checkedScope(o.departScope);
    const QDate today = o.now.date();
    QString own;
    QVariantList ownBind;
    // The own-documents filter applies only to the three CarRepInfo subqueries. Its bind is
    // appended right after each of their own binds.
    if (o.ownDocsOnly) {
        own = QStringLiteral(" AND a.InputMan = ?");
        ownBind << o.userId;
    }

    QVariantList binds;
    QStringList parts;

    // Overdue rentals: FixType 0 (or null), bit 4 of DanjuFlags clear, no HuanCarDate, and the end
    // date picked by the CASE earlier than the server's time.
    parts << QStringLiteral(
        "SELECT COUNT(*) FROM CarRepInfo a WHERE COALESCE(a.FixType, 0) = 0 AND (a.DanjuFlags & 4) = 0 "
        "AND a.HuanCarDate IS NULL "
        "AND (CASE WHEN a.XuzuDate IS NOT NULL THEN a.XuzuEndDate ELSE a.CarEndDate END) < ?") + scope + own;
    binds << Sql::bindable(o.now) << ownBind;

    parts << QStringLiteral(
        "SELECT COUNT(*) FROM CarRepInfo a WHERE COALESCE(a.FixType, 0) = 2 AND a.NextSKDate IS NOT NULL "
        "AND (a.DanjuFlags & 4) = 0 AND a.NextSKDate < ?") + scope + own;
    // The bound is midnight on the day after today + agreedDays, so the last day is counted in
    // full. For example, today 10 May with agreedDays = 3 counts NextSKDate < 14 May 00:00.
    binds << Sql::bindable(QDateTime(today.addDays(qint64(o.agreedDays) + 1), QTime(0, 0))) << ownBind;

    parts << QStringLiteral(
        "SELECT COUNT(*) FROM CarRepInfo a WHERE COALESCE(a.FixType, 0) IN (0, 2) AND (a.DanjuFlags & 4) = 0 "
        "AND a.EndHuifangDate IS NULL") + (o.settledOnly ? QStringLiteral(" AND a.JiesuanDate IS NOT NULL") : QString())
        + scope + own;
    // This subquery has no date placeholder, so only the own-documents bind, if any, is appended.
    binds << ownBind;

    parts << QStringLiteral(
        "SELECT COUNT(*) FROM CarListInfo a WHERE (COALESCE(a.CarFlag, 0) & 1) = 0 AND a.NextBaoyangDate IS NOT NULL "
        "AND a.NextBaoyangDate < ?") + scope;
    // The maintenance count has no own-documents filter. Its only bind is today + maintenanceDays.
    binds << Sql::bindable(today.addDays(o.maintenanceDays));

    QVariantList b5;
    // The birthday binds are gathered into their own list and appended after this part's text,
    // which keeps them in placeholder order.
    parts << QStringLiteral("SELECT COUNT(*) FROM CustomInfo a WHERE (COALESCE(a.CustomFlag, 0) & 1) = 0 AND a.BirthDate IS NOT NULL AND ")
            + birthdayCondition(db, QStringLiteral("a.BirthDate"), today, o.birthdayDays, b5) + scope;
    binds << b5;

    QVariantList b6;
    parts << QStringLiteral("SELECT COUNT(*) FROM DepartPeson a WHERE a.I_signed = 1 AND a.DT_birthday IS NOT NULL AND ")
            + birthdayCondition(db, QStringLiteral("a.DT_birthday"), today, o.birthdayDays, b6) + scope;
    binds << b6;

    // The result has a single row with one column per part, named Tishi1 to Tishi6 in the order
    // the parts were added.
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < parts.size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += QLatin1Char('(') + parts[i] + QStringLiteral(") AS Tishi") + QString::number(i + 1);
    }
    const auto rows = Sql::rows(db, sql, binds);
    // The counts are zero-initialised, so an empty result gives six zeros.
    Counts counts{};
    if (!rows.isEmpty())
        for (int i = 0; i < 6; ++i) counts[size_t(i)] = rows.first().value(i).toInt();
    return counts;
}

Options sessionOptions(const Database &db)
{
    Options o;
    o.now = db.serverNow();
    // An empty session filter means unrestricted. "DepartID <> 0" also passes checkedScope.
    o.departScope = DepartScopeFilter.isEmpty() ? QStringLiteral("DepartID <> 0") : DepartScopeFilter;
    o.ownDocsOnly = DM_data->OwnDocsOnly;
    o.userId = DM_data->UserId;
    o.birthdayDays = GetSysParam(12);
    o.maintenanceDays = GetSysParam(13);
    o.settledOnly = GetSysParam(23) == 1;
    o.agreedDays = GetSysParam(26);
    return o;
}

} // namespace Reminders

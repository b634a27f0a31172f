/*
 * Builds the customer SQL in two layers. customerSelect makes the fixed SELECT with its computed
 * columns and birthday binds, and addConditions appends the operator's filter to a FilterBuilder.
 * finish then joins them with WHERE and ORDER BY. Binds are positional, so the SELECT's binds come
 * before the filter's.
 */
#include "customers/CustomerQueries.h"
#include "core/Reminders.h"
#include "db/Sql.h"
#include "core/FilterBuilder.h"

namespace CustomerQueries {

Built customerSelect(const Database &db, const QDate &today)
{
    // Supplies an expression, a join appended after FROM, and their binds, all for the given
    // today.
    const Reminders::BirthdayDays days = Reminders::daysToBirthday(db, QStringLiteral("a.BirthDate"), today);
    Built b;
    // TypeName is looked up only among type rows with TypeFlag 0, and CustomFlagName reads bit 1
    // of CustomFlag, the same bit that the status filter tests.
    b.sql = QStringLiteral(
        "SELECT (SELECT x.TypeName FROM CustomInfo_Type x WHERE x.CustomType = a.CustomType AND x.TypeFlag = 0) AS TypeName, "
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, "
        "CASE WHEN (a.CustomFlag & 1) = 1 THEN '停用' ELSE '正常' END AS CustomFlagName, ")
        + days.expr + QStringLiteral(" AS BirthDay, a.* FROM CustomInfo a") + days.join;
    // The server's today, bound once in the FROM clause.
    b.binds = days.binds;
    return b;
}

void addConditions(FilterBuilder &f, const Database &db, const CustomerFilter &c, const QDate &today)
{
    if (c.useDates) f.dateRange(QStringLiteral("a.InPutDate"), c.from, c.to);
    f.contains(QStringLiteral("a.CustomCode"), c.code);
    f.contains(QStringLiteral("a.CustomName"), c.name);
    const QString tel = c.tel.trimmed();
    // The telephone matches one of the two numbers exactly, so the same value is bound twice.
    if (!tel.isEmpty()) f.add(QStringLiteral("a.CustomTel = ? OR a.CustomByTel = ?"), {tel, tel});
    f.contains(QStringLiteral("a.CustomAdder"), c.address);
    f.contains(QStringLiteral("a.CustomSex"), c.sex);
    f.contains(QStringLiteral("a.JszCode"), c.introducer);
    f.contains(QStringLiteral("a.DanbaoRen"), c.guarantor);
    f.contains(QStringLiteral("a.Notes"), c.notes);
    f.equalsId(QStringLiteral("a.CustomType"), c.type);
    f.equalsId(QStringLiteral("a.DepartID"), c.depart);
    // status 2 (全部) adds no condition.
    if (c.status == 0) f.add(QStringLiteral("(a.CustomFlag & 1) = 0"));
    else if (c.status == 1) f.add(QStringLiteral("(a.CustomFlag & 1) = 1"));
    // birthdayEntry 1 (今日) passes 0, which is today only; customers without a birth date are
    // excluded first.
    if (c.birthdayEntry > 0) {
        QVariantList binds;
        const QString window = Reminders::birthdayCondition(db, QStringLiteral("a.BirthDate"), today, c.birthdayEntry - 1, binds);
        f.add(QStringLiteral("a.BirthDate IS NOT NULL AND ") + window, binds);
    }
    // COALESCE keeps NULL codes out of the subquery, because a single NULL would make NOT IN match
    // no customer at all. Only rental rows with FixType 0 or 2, a missing FixType counting as 0,
    // count as consumption.
    const QString used = QStringLiteral("SELECT COALESCE(r.CustomCode, '') FROM CarRepInfo r WHERE COALESCE(r.FixType, 0) IN (0, 2)");
    if (c.consumption == 1) f.add(QStringLiteral("a.CustomCode IN (") + used + QLatin1Char(')'));
    else if (c.consumption == 2) f.add(QStringLiteral("a.CustomCode NOT IN (") + used + QLatin1Char(')'));
}

namespace {
Built finish(Built b, const FilterBuilder &f)
{
    // 1 = 1 gives the filter conditions a WHERE to attach to, even when none were added.
    b.sql += QStringLiteral(" WHERE 1 = 1") + f.where() + QStringLiteral(" ORDER BY a.CustomCode, a.CustomName");
    // The filter's binds follow the SELECT's, matching the order of the placeholders in the text.
    b.binds += f.binds();
    return b;
}
} // namespace

Built customerList(const Database &db, const CustomerFilter &filter, const QDate &today)
{
    FilterBuilder f(db.dialect());
    f.departScope(QStringLiteral("a"));
    addConditions(f, db, filter, today);
    return finish(customerSelect(db, today), f);
}

Built pickerList(const Database &db, const QString &text, const QDate &today)
{
    FilterBuilder f(db.dialect());
    f.departScope(QStringLiteral("a"));
    // Stopped customers never appear in the picker.
    f.add(QStringLiteral("(a.CustomFlag & 1) = 0"));
    f.contains(QStringList{QStringLiteral("a.CustomCode"), QStringLiteral("a.CustomName"), QStringLiteral("a.CustomTel")}, text);
    return finish(customerSelect(db, today), f);
}

} // namespace CustomerQueries

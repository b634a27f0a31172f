/*
 * Builds the three reminder statements as separate select, where, bind and order parts for
 * TReminderList, which combines them with its own paging and filters; sql() joins the text for a
 * plain query. The birthday lists take their day-count expression, join, binds and condition from
 * Reminders, while the maintenance list needs only one date bind.
 */
#include "service/ReminderLists.h"
#include "core/Reminders.h"
#include "db/Sql.h"

namespace ReminderLists {

namespace {

QString dictionaryName(int itemId, const QString &column, const QString &alias)
{
    // The first arg fills %1 with the item id, and the two-string arg then fills %2 and %3;
    // dictionaryName(2, "a.C_duty", "C_dutyName") yields ... ItemID = 2 AND v.ValueOrder =
    // a.C_duty LIMIT 1) AS C_dutyName.
    return QStringLiteral("(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = %1 AND v.ValueOrder = %2 LIMIT 1) AS %3")
        .arg(itemId)
        .arg(column, alias);
}

} // namespace

Statement customerBirthdays(const Database &db, const QDate &today, int days)
{
    const Reminders::BirthdayDays b = Reminders::daysToBirthday(db, QStringLiteral("a.BirthDate"), today);
    Statement s;
    s.selectFrom = QStringLiteral("SELECT (SELECT t.TypeName FROM CustomInfo_Type t WHERE t.CustomType = a.CustomType AND t.TypeFlag = 0 LIMIT 1) "
                                  "AS TypeName, d.DepartName, ")
        + b.expr + QStringLiteral(" AS BirthDay, a.* FROM CustomInfo a LEFT JOIN Department d ON d.DepartID = a.DepartID") + b.join;
    // The select's binds go first and birthdayCondition appends its own after them, matching the
    // order in which placeholders appear in selectFrom and then in where.
    s.binds = b.binds;
    // Customers with bit 1 of CustomFlag set are left out, with a NULL flag counting as 0.
    s.where = QStringLiteral("(COALESCE(a.CustomFlag, 0) & 1) = 0 AND a.BirthDate IS NOT NULL AND ")
        + Reminders::birthdayCondition(db, QStringLiteral("a.BirthDate"), today, days, s.binds);
    s.orderBy = QStringLiteral("a.CustomCode, a.CustomName");
    return s;
}

Statement staffBirthdays(const Database &db, const QDate &today, int days)
{
    const Reminders::BirthdayDays b = Reminders::daysToBirthday(db, QStringLiteral("a.DT_birthday"), today);
    // Each set UserClass bit adds its label with a leading space, and LTRIM strips the first one:
    // UserClass 6 gives "业务员 财务人员".
    const QString roles = QStringLiteral(
        "LTRIM(CASE WHEN (a.UserClass & 1) = 1 THEN '驾驶员' ELSE '' END || CASE WHEN (a.UserClass & 2) = 2 THEN ' 业务员' ELSE '' END || "
        "CASE WHEN (a.UserClass & 4) = 4 THEN ' 财务人员' ELSE '' END || CASE WHEN (a.UserClass & 8) = 8 THEN ' 信息人员' ELSE '' END || "
        "CASE WHEN (a.UserClass & 16) = 16 THEN ' 其他人员' ELSE '' END)");
    Statement s;
    s.selectFrom = QStringLiteral("SELECT ") + dictionaryName(2, QStringLiteral("a.C_duty"), QStringLiteral("C_dutyName")) + QStringLiteral(", ")
        + dictionaryName(3, QStringLiteral("a.C_dutyS"), QStringLiteral("C_dutySName")) + QStringLiteral(", ") + roles
        + QStringLiteral(" AS PensonSx, d.DepartName, ") + b.expr
        + QStringLiteral(" AS BirthDay, a.C_code, a.C_name, a.C_sex, a.DT_birthday, a.OnWorkDate, a.C_addtel, a.C_adder, a.C_sfnumber, "
                         "a.JszCode, a.C_sremark, a.msgflag, a.DepartID FROM DepartPeson a LEFT JOIN Department d ON d.DepartID = a.DepartID")
        + b.join;
    s.binds = b.binds;
    s.where = QStringLiteral("a.I_signed = 1 AND a.DT_birthday IS NOT NULL AND ")
        + Reminders::birthdayCondition(db, QStringLiteral("a.DT_birthday"), today, days, s.binds);
    s.orderBy = QStringLiteral("a.C_code");
    return s;
}

Statement maintenanceDue(const QDate &today, int days)
{
    Statement s;
    s.selectFrom = QStringLiteral("SELECT ") + dictionaryName(4, QStringLiteral("a.CarType"), QStringLiteral("CarTypeName")) + QStringLiteral(", ")
        + dictionaryName(6, QStringLiteral("a.RanyouType"), QStringLiteral("RanyouTypeName"))
        + QStringLiteral(", (SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.ClientID LIMIT 1) AS ClientName, d.DepartName, a.* "
                         "FROM CarListInfo a LEFT JOIN Department d ON d.DepartID = a.DepartID");
    // Whole days from today to the date less than `days`: overdue vehicles too.
    s.where = QStringLiteral("(COALESCE(a.CarFlag, 0) & 1) = 0 AND a.NextBaoyangDate IS NOT NULL AND a.NextBaoyangDate < ?");
    // The cutoff is exclusive: with days 7 a vehicle is listed when its next date is before today
    // plus 7, so up to six days ahead or already past.
    s.binds << Sql::bindable(today.addDays(days));
    s.orderBy = QStringLiteral("a.CarCPH, a.CarName");
    return s;
}

QString sql(const Statement &s)
{
    // Binds are not part of the text; the caller must bind s.binds in their stored order.
    return s.selectFrom + QStringLiteral(" WHERE ") + s.where + QStringLiteral(" ORDER BY ") + s.orderBy;
}

} // namespace ReminderLists

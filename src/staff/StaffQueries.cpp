/*
 * Builds the SQL text and bound values for the staff list and the telephone directory. Each select
 * is fixed text with no WHERE, and its conditions function turns a filter into fragments with "?"
 * placeholders plus their values. withConditions then appends the fragments after " WHERE 1 = 1"
 * in filter order, so the placeholders and the binds stay aligned. In the staff list the birthday
 * binds of staffSelect come first and the condition binds follow them.
 */
#include "staff/StaffQueries.h"
#include "core/Reminders.h"
#include "db/Sql.h"
#include "staff/DepartmentService.h"
#include "core/TreePaths.h"

#include <QStringList>

namespace StaffQueries {

namespace {

// "1 = 1" lets every condition start with AND, even when the list is empty. Each fragment is
// wrapped in brackets so an OR inside it stays local. Binds are appended in fragment order, so the
// nth "?" meets the nth value. Example: {"a.DepartID = ?", {5}} and {"a.I_signed = 1", {}} give "…
// WHERE 1 = 1 AND (a.DepartID = ?) AND (a.I_signed = 1)" with binds {5}.
Built withConditions(Built select, const Conditions &conditions)
{
    select.sql += QStringLiteral(" WHERE 1 = 1");
    for (const Condition &c : conditions) {
        select.sql += QStringLiteral(" AND (") + c.sql + QLatin1Char(')');
        select.binds += c.binds;
    }
    return select;
}

// Typed text anywhere in the column, ignoring case; blank adds nothing.
void addContains(Conditions &out, const Database &db, const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    // The LIKE operator comes from the database's dialect, and the typed text is bound as a value
    // rather than written into the SQL.
    out.append({column + QLatin1Char(' ') + db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape(),
                {Sql::likeContains(t)}});
}

} // namespace

Built staffSelect(const Database &db, const QDate &today)
{
    // The days expression goes into the select list and its join goes after FROM. b.binds holds
    // only these binds because withConditions appends the condition binds after them.
    const Reminders::BirthdayDays days = Reminders::daysToBirthday(db, QStringLiteral("a.DT_birthday"), today);
    Built b;
    b.sql = QStringLiteral(
        "SELECT a.C_code, a.C_name, a.DepartID, a.C_sex, a.nl, a.DT_birthday, a.jiguan, a.C_sfnumber, a.C_addtel, "
        "a.qtdianhua, a.C_commail, a.C_comyb, a.QQ, a.weixin, a.Xueli, a.beyexuexiao, a.C_adder, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 3 AND x.ValueOrder = a.C_duty) AS C_duty, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 2 AND x.ValueOrder = a.C_dutyS) AS C_dutyS, "
        "a.OnWorkDate, a.OffWorkDate, a.BasicSalary, a.OntherM, a.ywtc, a.C_sremark, a.I_signed, a.UserClass, "
        "a.FlagInt, a.TichengFlag, a.JszCode, a.ShijiJialin, a.linzhengrq, a.daoqirq, a.zhunjiachexing, "
        "a.fazhengjiguan, a.jianshiqingk, a.Jiashiticheng, a.DayMoney, "
        "LTRIM(CASE WHEN (a.UserClass & 1) = 1 THEN ' 驾驶员' ELSE '' END || "
        "CASE WHEN (a.UserClass & 2) = 2 THEN ' 业务员' ELSE '' END || "
        "CASE WHEN (a.UserClass & 4) = 4 THEN ' 财务人员' ELSE '' END || "
        "CASE WHEN (a.UserClass & 8) = 8 THEN ' 信息人员' ELSE '' END || "
        "CASE WHEN (a.UserClass & 16) = 16 THEN ' 其他人员' ELSE '' END) AS PensonSx, "
        "CASE WHEN a.I_signed = 1 THEN '在岗' ELSE '离岗' END AS I_signedName, "
        "CASE a.TichengFlag WHEN 0 THEN '按租赁费提成' WHEN 1 THEN '按代驾费提成' WHEN 2 THEN '按每日补贴' "
        "WHEN 3 THEN '按补贴和租赁费提成' WHEN 4 THEN '按补贴和代驾费提成' ELSE '' END AS TichengFlagName, "
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, ")
        + days.expr + QStringLiteral(" AS BirthDay FROM DepartPeson a") + days.join;
    // The server's today, bound once in the FROM clause.
    b.binds = days.binds;

    return b;
}

Conditions staffConditions(const Database &db, const StaffFilter &filter, const QDate &today)
{
    Conditions out;
    // departId and subtreeOf are independent: when both are set, both conditions apply together.
    if (filter.departId) out.append({QStringLiteral("a.DepartID = ?"), {*filter.departId}});
    if (filter.subtreeOf) {
        const auto c = TreePaths::subtree(TreeTables::Department, QStringLiteral("a.DepartID"), *filter.subtreeOf);
        out.append({c.sql, {c.bind}});
    }
    addContains(out, db, QStringLiteral("a.C_code"), filter.code);
    addContains(out, db, QStringLiteral("a.C_name"), filter.name);
    // Each set bit adds its own condition, so a person must have all of them. For example, roles 5
    // adds the tests for 1 and 4. Bits above 16 are ignored. The bit is written into the text, so
    // no bind is needed.
    for (int bit : {1, 2, 4, 8, 16})
        if (filter.roles & bit) out.append({QStringLiteral("(a.UserClass & %1) = %1").arg(bit), {}});
    // Any negative value turns the birthday window off. Rows with no birthday are excluded
    // explicitly before the window test.
    if (filter.birthdayWithinDays >= 0) {
        // The same window as the main window's birthday reminder.
        QVariantList binds;
        const QString window = Reminders::birthdayCondition(db, QStringLiteral("a.DT_birthday"), today,
                                                            filter.birthdayWithinDays, binds);
        out.append({QStringLiteral("a.DT_birthday IS NOT NULL AND ") + window, binds});
    }
    // By default only rows with I_signed = 1 are listed; includeStopped drops this condition.
    if (!filter.includeStopped) out.append({QStringLiteral("a.I_signed = 1"), {}});
    return out;
}

Built staffList(const Database &db, const StaffFilter &filter, const QDate &today)
{
    return withConditions(staffSelect(db, today), staffConditions(db, filter, today));
}

QString directorySelect()
{
    return QStringLiteral(
        "SELECT a.C_code, a.C_name, a.C_sex, a.C_sfnumber, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 2 AND x.ValueOrder = a.C_dutyS) AS C_dutyS, "
        "a.OnWorkDate, a.OffWorkDate, a.C_adder, a.C_addtel, "
        "CASE WHEN a.I_signed = 1 THEN '在岗' ELSE '离岗' END AS I_signed "
        "FROM DepartPeson a");
}

Conditions directoryConditions(const Database &db, const DirectoryFilter &filter)
{
    Conditions out;
    addContains(out, db, QStringLiteral("a.C_code"), filter.code);
    addContains(out, db, QStringLiteral("a.C_name"), filter.name);
    if (filter.post) out.append({QStringLiteral("a.C_dutyS = ?"), {*filter.post}});
    // Any duty other than 1 or 2, including 0, adds no condition.
    if (filter.duty == 1) out.append({QStringLiteral("a.I_signed = 1"), {}});
    if (filter.duty == 2) out.append({QStringLiteral("a.I_signed = 0"), {}});
    return out;
}

Built directory(const Database &db, const DirectoryFilter &filter)
{
    // The directory select has no binds of its own, so the condition binds are the only ones.
    return withConditions({directorySelect(), {}}, directoryConditions(db, filter));
}

} // namespace StaffQueries

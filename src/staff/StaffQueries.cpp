#include "staff/StaffQueries.h"
#include "db/Sql.h"
#include "staff/DepartmentService.h"

#include <QStringList>

namespace StaffQueries {

namespace {

QString placeholders(int n)
{
    return QStringList(QList<QString>(n, QStringLiteral("?"))).join(QStringLiteral(", "));
}

void addLike(Built &b, const Database &db, const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    b.sql += QStringLiteral(" and ") + column + QLatin1Char(' ') + db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
    b.binds << Sql::likeContains(t);
}

} // namespace

QStringList birthdayMonthDays(const QDate &today, int n)
{
    QStringList out;
    for (int i = 0; i <= n; ++i) {
        const QDate d = today.addDays(i);
        out << d.toString(QStringLiteral("MM-dd"));
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year())) out << QStringLiteral("02-29");
    }
    return out;
}

Built staffList(const Database &db, const StaffFilter &f, const QDate &today)
{
    const Dialect &dl = db.dialect();
    const QString md = dl.monthDay(QStringLiteral("a.DT_birthday"));
    // This year's birthday; 29 February moves to the 28th in other years.
    const QString thisYear = QStringLiteral("(p.yr || '-' || CASE WHEN ") + md + QStringLiteral(" = '02-29' THEN p.feb29 ELSE ")
        + md + QStringLiteral(" END)");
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
        "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, "
        "CASE WHEN a.DT_birthday IS NULL OR ") + md + QStringLiteral(" < p.md THEN NULL ELSE CAST(")
        + dl.daysBetween(QStringLiteral("p.today"), thisYear) + QStringLiteral(" AS INTEGER) END AS BirthDay "
        "FROM DepartPeson a CROSS JOIN (SELECT ? AS today, ? AS md, ? AS yr, ? AS feb29) p WHERE 1 = 1");
    // The server's today, bound once in the FROM clause.
    b.binds << Sql::dateText(today) << today.toString(QStringLiteral("MM-dd")) << QString::number(today.year())
            << (QDate::isLeapYear(today.year()) ? QStringLiteral("02-29") : QStringLiteral("02-28"));

    if (f.departId) {
        b.sql += QStringLiteral(" and a.DepartID = ?");
        b.binds << *f.departId;
    }
    if (f.subtreeOf) {
        b.sql += DepartmentService::subtreeCondition(QStringLiteral("a.DepartID"));
        b.binds << DepartmentService::subtreeBind(*f.subtreeOf);
    }
    addLike(b, db, QStringLiteral("a.C_code"), f.code);
    addLike(b, db, QStringLiteral("a.C_name"), f.name);
    for (int bit : {1, 2, 4, 8, 16})
        if (f.roles & bit) b.sql += QStringLiteral(" and (a.UserClass & %1) = %1").arg(bit);
    if (f.birthdayWithinDays >= 0) {
        const QStringList days = birthdayMonthDays(today, f.birthdayWithinDays);
        b.sql += QStringLiteral(" and a.DT_birthday IS NOT NULL and ") + md + QStringLiteral(" IN (") + placeholders(days.size())
            + QLatin1Char(')');
        for (const QString &d : days) b.binds << d;
    }
    if (!f.includeStopped) b.sql += QStringLiteral(" and a.I_signed = 1");
    b.sql += QStringLiteral(" ORDER BY a.C_code");
    return b;
}

Built directory(const Database &db, const DirectoryFilter &f)
{
    Built b;
    b.sql = QStringLiteral(
        "SELECT a.C_code, a.C_name, a.C_sex, a.C_sfnumber, "
        "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 2 AND x.ValueOrder = a.C_dutyS) AS C_dutyS, "
        "a.OnWorkDate, a.OffWorkDate, a.C_adder, a.C_addtel, "
        "CASE WHEN a.I_signed = 1 THEN '在岗' ELSE '离岗' END AS I_signed "
        "FROM DepartPeson a WHERE 1 = 1");
    addLike(b, db, QStringLiteral("a.C_code"), f.code);
    addLike(b, db, QStringLiteral("a.C_name"), f.name);
    if (f.post) {
        b.sql += QStringLiteral(" and a.C_dutyS = ?");
        b.binds << *f.post;
    }
    if (f.duty == 1) b.sql += QStringLiteral(" and a.I_signed = 1");
    if (f.duty == 2) b.sql += QStringLiteral(" and a.I_signed = 0");
    b.sql += QStringLiteral(" ORDER BY a.C_code");
    return b;
}

} // namespace StaffQueries

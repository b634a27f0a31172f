/*
 * Defines the Workplan and WorkKaohe table schemas and the document kinds built on them, plus the
 * checks, saves and SQL used by the work plan and attendance screens. Each schema and kind is a
 * function-local static that is built on first use, and the kinds read the table definitions.
 * Validation throws InputError naming the offending column. The save functions validate first and
 * then hand off to Documents::save. Completing a plan uses its own guarded UPDATE inside a
 * transaction. The remaining functions build SQL text: state filters, the per-person summary and
 * the list selects, all using table alias a.
 */
#include "workplan/WorkPlanService.h"
#include "db/RecordChecks.h"
#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlRecord>

namespace WorkPlanService {

namespace {

// Converts UTF-8 literals, needed because captions and messages are Chinese text; fromLatin1 is
// used only for the ASCII column names.
QString s(const char *text) { return QString::fromUtf8(text); }

// The third member is always 0 for these columns.
ColumnDef col(const char *name, ColumnType type, const char *caption)
{
    return {QString::fromLatin1(name), type, 0, QString::fromUtf8(caption)};
}

bool blank(const Record &r, const char *column)
{
    return isBlank(r, QString::fromLatin1(column));
}

// Null, zero and negative values all count as "not chosen", so a DepartID of 0 fails the same way
// a missing one does.
bool noId(const Record &r, const char *column) { return r.isNull(QString::fromLatin1(column)) || r.integer(QString::fromLatin1(column)) <= 0; }

// makeKind takes the date column last, but danjuKind receives it right after the serial; keep that
// order when changing either signature.
Documents::DocumentKind makeKind(const TableDef &t, const char *number, int serial, int firstRight, const char *module,
                                 const char *noun, const char *date)
{
    return Documents::danjuKind(t, QString::fromLatin1(number), serial, QString::fromLatin1(date), firstRight, s(module), s(noun));
}

} // namespace

const TableDef &planTable()
{
    // Built once and returned by reference, so callers may keep the reference for the life of the
    // program.
    static const TableDef def{QStringLiteral("Workplan"), QStringLiteral("Recnum"), {
        col("Recnum", ColumnType::Integer, "记录号"),
        col("JihuaCode", ColumnType::Text, "计划单号"),
        col("PlanDate", ColumnType::DateTime, "制单日期"),
        col("JihuaType", ColumnType::Integer, "计划类型"),
        col("MailTile", ColumnType::Text, "计划内容"),
        col("BeginDate", ColumnType::DateTime, "开始日期"),
        col("EndDate", ColumnType::DateTime, "到期日期"),
        col("DepartID", ColumnType::Integer, "部门"),
        col("ZherenMan", ColumnType::Text, "责任人"),
        col("Notes", ColumnType::Text, "备    注"),
        col("InputMan", ColumnType::Text, "制单人"),
        col("ResultFlag", ColumnType::Integer, "处理结果"),
        col("ResultNote", ColumnType::Text, "处理说明"),
        col("SjWanchengDate", ColumnType::Date, "完成日期"),
        col("DanjuFlag", ColumnType::Flags, "单据状态"),
        col("PrintNum", ColumnType::Integer, "打印次数"),
        col("PrintMan", ColumnType::Text, "打印人"),
        col("PrintDate", ColumnType::DateTime, "打印日期"),
        col("CheckMan", ColumnType::Text, "审核人"),
        col("CheckDate", ColumnType::DateTime, "审核日期"),
    }};
    return def;
}

const TableDef &attendanceTable()
{
    static const TableDef def{QStringLiteral("WorkKaohe"), QStringLiteral("Recnum"), {
        col("Recnum", ColumnType::Integer, "记录号"),
        col("Danhao", ColumnType::Text, "考核单号"),
        col("InoutType", ColumnType::Integer, "加班请假"),
        col("DanDate", ColumnType::DateTime, "发生日期"),
        col("WorkDayType", ColumnType::Integer, "工作日类型"),
        col("WorkTimeDuan", ColumnType::Integer, "工作时段"),
        col("DepartID", ColumnType::Integer, "部门"),
        col("C_code", ColumnType::Text, "加班请假人"),
        col("BeginDate", ColumnType::DateTime, "开始时间"),
        col("EndDate", ColumnType::DateTime, "结束时间"),
        col("HourAmount", ColumnType::Money, "发生小时"),
        col("BuZhuMoneys", ColumnType::Money, "补助金额"),
        col("KouMoneys", ColumnType::Money, "扣款金额"),
        col("Notes", ColumnType::Text, "备注"),
        col("InputMan", ColumnType::Text, "制单人"),
        col("DanjuFlag", ColumnType::Flags, "单据状态"),
        col("PrintNum", ColumnType::Integer, "打印次数"),
        col("PrintMan", ColumnType::Text, "打印人"),
        col("PrintDate", ColumnType::DateTime, "打印日期"),
        col("CheckMan", ColumnType::Text, "审核人"),
        col("CheckDate", ColumnType::DateTime, "审核日期"),
    }};
    return def;
}

const Documents::DocumentKind &planKind()
{
    // Numbers come from JihuaCode with serial 19, the date from PlanDate, and the rights start at
    // PlanAdd.
    static const Documents::DocumentKind k = makeKind(planTable(), "JihuaCode", 19, PlanAdd, "工作计划", "工作计划单号：", "PlanDate");
    return k;
}

const Documents::DocumentKind &attendanceKind()
{
    static const Documents::DocumentKind k =
        makeKind(attendanceTable(), "Danhao", 20, AttendanceAdd, "加班请假", "加班请假单号：", "DanDate");
    return k;
}

// The checks run in the order shown and the first failure is thrown, so a user sees one missing
// field at a time. Completion mode adds the result and completion-date checks.
void validatePlan(const Record &plan, bool completion)
{
    if (noId(plan, "JihuaType")) throw InputError(s("计划类型不能为空!"), QStringLiteral("JihuaType"));
    if (blank(plan, "MailTile")) throw InputError(s("计划内容不能为空!"), QStringLiteral("MailTile"));
    if (blank(plan, "ZherenMan")) throw InputError(s("请选择责任人!"), QStringLiteral("ZherenMan"));
    if (noId(plan, "DepartID")) throw InputError(s("请选择部门!"), QStringLiteral("DepartID"));
    if (completion) {
        if (noId(plan, "ResultFlag")) throw InputError(s("请选择处理结果!"), QStringLiteral("ResultFlag"));
        if (plan.isNull(QStringLiteral("SjWanchengDate"))) throw InputError(s("请输入完成日期!"), QStringLiteral("SjWanchengDate"));
    }
}

void validateAttendance(const Record &r)
{
    if (blank(r, "C_code")) throw InputError(s("请选择加班请假人!"), QStringLiteral("C_code"));
    if (noId(r, "DepartID")) throw InputError(s("请选择部门!"), QStringLiteral("DepartID"));
    if (r.isNull(QStringLiteral("BeginDate"))) throw InputError(s("请输入开始时间!"), QStringLiteral("BeginDate"));
    if (r.isNull(QStringLiteral("EndDate"))) throw InputError(s("请输入结束时间!"), QStringLiteral("EndDate"));
    if (r.isNull(QStringLiteral("HourAmount"))) throw InputError(s("请输入发生小时!"), QStringLiteral("HourAmount"));
    // InoutType 0 is the value the list select shows as "加班". Only those records need a work
    // period and a day type, and any other value skips both checks.
    if (r.integer(QStringLiteral("InoutType")) == 0) {
        if (noId(r, "WorkTimeDuan")) throw InputError(s("加班，必须选择工作时段!"), QStringLiteral("WorkTimeDuan"));
        if (noId(r, "WorkDayType")) throw InputError(s("加班，必须选择工作日类型!"), QStringLiteral("WorkDayType"));
    }
}

Documents::SaveResult savePlan(const Database &db, const std::optional<Record> &loaded, Record current, const QString &userId)
{
    // A blank responsible person defaults to the saving user before validation, so that check
    // cannot fail here. Validation always runs in non-completion mode, even for a plan that
    // already carries a result.
    if (blank(current, "ZherenMan")) current.setValue(QStringLiteral("ZherenMan"), userId);
    validatePlan(current, false);
    return Documents::save(db, planKind(), loaded, current, userId);
}

Documents::SaveResult saveAttendance(const Database &db, const std::optional<Record> &loaded, Record current, const QString &userId)
{
    validateAttendance(current);
    return Documents::save(db, attendanceKind(), loaded, current, userId);
}

void completePlan(const Database &db, qint64 key, const QVariant &resultFlag, const QString &resultNote, const QDate &completed,
                  const QString &userId)
{
    // The result flag must be positive, and the date must be valid and no earlier than 1901-01-02,
    // so smaller placeholder dates count as missing.
    if (resultFlag.isNull() || resultFlag.toLongLong() <= 0) throw InputError(s("请选择处理结果!"), QStringLiteral("ResultFlag"));
    if (!completed.isValid() || completed < QDate(1901, 1, 2))
        throw InputError(s("请输入完成日期!"), QStringLiteral("SjWanchengDate"));
    // The right check, the update and the log entry share one transaction. Every throw below
    // happens before commit, so nothing from a refused attempt is committed.
    TransactionGuard tx(db);
    if (!Documents::operatorHasRight(db, userId, PlanComplete)) throw RuleError(Documents::noRightMessage(s("完成处理")));
    // The conditions live in the UPDATE itself: the row must have bit value 2 set in DanjuFlag and
    // no completion date yet. If two users complete the same plan, the second update changes 0
    // rows.
    const int changed = Sql::execCount(
        db,
        QStringLiteral("UPDATE Workplan SET ResultFlag = ?, ResultNote = ?, SjWanchengDate = ?, InputMan = ? "
                       "WHERE Recnum = ? AND (DanjuFlag & 2) = 2 AND SjWanchengDate IS NULL"),
        {resultFlag, resultNote.trimmed(), completed, userId, key});
    // A zero count is explained afterwards. A missing row gives the "gone" message, a clear bit 2
    // gives the not-audited message, and anything else means the plan was already completed.
    if (changed == 0) {
        const auto rows = Sql::rows(db, QStringLiteral("SELECT DanjuFlag, SjWanchengDate FROM Workplan WHERE Recnum = ?"), {key});
        if (rows.isEmpty()) throw RuleError(Documents::goneMessage());
        if (!(rows.first().value(0).toLongLong() & 2)) throw RuleError(s("该单未审核，不能完成处理!"));
        throw RuleError(s("该计划已完成处理!"));
    }
    // The plan number is read inside the same transaction and appended to the log text. A null
    // JihuaCode just leaves the number empty.
    write_sys_log(db, userId, s("工作计划"), s("完成处理工作计划单号：")
                                                + Sql::scalar(db, QStringLiteral("SELECT JihuaCode FROM Workplan WHERE Recnum = ?"), {key}).toString());
    tx.commit();
}

// Returns a fragment for alias a, or an empty string for an unknown state. Only OpenOverdue
// appends a bind, so callers must place the fragment where its "?" lines up with binds.
QString completionCondition(const Dialect &dialect, int state, QVariantList *binds, const QDate &today)
{
    switch (state) {
    case Open:
        return QStringLiteral("a.SjWanchengDate IS NULL");
    case OpenOverdue:
        // Overdue from the day after the due date.
        *binds << QDateTime(today, QTime(0, 0));
        return QStringLiteral("a.SjWanchengDate IS NULL AND a.EndDate < ?");
    case Done:
        return QStringLiteral("a.SjWanchengDate IS NOT NULL");
    case DoneLate:
        // Both sides go through dialect.dateText, so only dates are compared. Finishing on the due
        // date itself is never late, whatever time EndDate holds.
        return QStringLiteral("a.SjWanchengDate IS NOT NULL AND ") + dialect.dateText(QStringLiteral("a.SjWanchengDate")) + QStringLiteral(" > ")
            + dialect.dateText(QStringLiteral("a.EndDate"));
    default:
        return {};
    }
}

// The where text is appended after "WHERE 1 = 1", so it must start with AND and its placeholders
// must match binds. The inner join drops records whose C_code matches no person, and the left join
// keeps people without a department, whose name becomes an empty string.
QVector<SummaryRow> summary(const Database &db, const QString &where, const QVariantList &binds)
{
    const QString sql = QStringLiteral(
        "SELECT d.DepartName, b.C_code, b.C_name, b.C_addtel, "
        "SUM(CASE WHEN COALESCE(a.InoutType, 0) = 0 THEN COALESCE(a.HourAmount, 0) ELSE 0 END) AS JiabanHour, "
        "SUM(CASE WHEN COALESCE(a.InoutType, 0) = 1 THEN COALESCE(a.HourAmount, 0) ELSE 0 END) AS QingjiaHour, "
        "SUM(COALESCE(a.BuZhuMoneys, 0)) AS BuZhuMoneys, SUM(COALESCE(a.KouMoneys, 0)) AS KouMoneys "
        "FROM WorkKaohe a JOIN DepartPeson b ON b.C_code = a.C_code LEFT JOIN Department d ON d.DepartID = b.DepartID "
        "WHERE 1 = 1") + where
        + QStringLiteral(" GROUP BY d.DepartName, b.C_code, b.C_name, b.C_addtel ORDER BY d.DepartName, b.C_code, b.C_name, b.C_addtel");
    QVector<SummaryRow> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
        SummaryRow row;
        row.departName = r.value(0).toString();
        row.code = r.value(1).toString();
        row.name = r.value(2).toString();
        row.tel = r.value(3).toString();
        row.overtime = Money::fromVariant(r.value(4));
        row.leave = Money::fromVariant(r.value(5));
        // Hours and money are paired the same way: for example, overtime 10 and leave 3 give a
        // difference of 7, and allowance 50 with deduction 20 gives 30.
        row.difference = row.overtime - row.leave;
        row.allowance = Money::fromVariant(r.value(6));
        row.deduction = Money::fromVariant(r.value(7));
        row.moneyDifference = row.allowance - row.deduction;
        out << row;
    }
    return out;
}

namespace {
// A correlated subquery yielding the person's name, or NULL when the code matches no one; LIMIT 1
// guards against duplicate codes. Column and alias are spliced into the SQL text, so only literals
// belong here.
QString person(const char *column, const char *alias)
{
    return QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.%1 LIMIT 1) AS %2")
        .arg(QString::fromLatin1(column), QString::fromLatin1(alias));
}
// Looks up the SBValues text whose ValueOrder equals the row's column value within list ItemID =
// item.
QString dict(int item, const char *column, const char *alias)
{
    return QStringLiteral("(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = %1 AND v.ValueOrder = a.%2 LIMIT 1) AS %3")
        .arg(item)
        .arg(QString::fromLatin1(column), QString::fromLatin1(alias));
}
const QString departName = QStringLiteral("(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID LIMIT 1) AS DepartName");
} // namespace

// Keeps every Workplan column through a.* and adds display names beside them. The alias a is the
// one completionCondition's fragments expect.
QString planListSelect()
{
    return QStringLiteral("SELECT a.*, ") + dict(22, "JihuaType", "JihuaTypeName") + QStringLiteral(", ")
        + dict(23, "ResultFlag", "ResultFlagName") + QStringLiteral(", ") + person("InputMan", "InputManName") + QStringLiteral(", ")
        + person("ZherenMan", "ZherenManName") + QStringLiteral(", ") + person("CheckMan", "CheckManName") + QStringLiteral(", ")
        + person("PrintMan", "PrintManName") + QStringLiteral(", ") + departName + QStringLiteral(" FROM Workplan a");
}

QString attendanceListSelect()
{
    return QStringLiteral("SELECT a.*, (CASE WHEN COALESCE(a.InoutType, 0) = 0 THEN '") + s("加班") + QStringLiteral("' ELSE '")
        + s("请假") + QStringLiteral("' END) AS InoutTypeName, ") + dict(25, "WorkDayType", "WorkDayTypeName") + QStringLiteral(", ")
        + dict(24, "WorkTimeDuan", "WorkTimeDuanName") + QStringLiteral(", ") + person("InputMan", "InputManName") + QStringLiteral(", ")
        + person("C_code", "C_codeName") + QStringLiteral(", ") + departName + QStringLiteral(", ") + person("CheckMan", "CheckManName")
        + QStringLiteral(", ") + person("PrintMan", "PrintManName") + QStringLiteral(" FROM WorkKaohe a");
}

} // namespace WorkPlanService

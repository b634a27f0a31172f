#pragma once
#include "core/DocumentService.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QDate>
#include <QVector>

// Work plans (Workplan) and overtime and leave records (WorkKaohe): saved
// with a number drawn in the save's transaction, printed, approved; a plan
// approved and not completed gets its completion recorded. Every state
// change is conditional on the state it expects. No widgets.
namespace WorkPlanService {

enum Rights {
    PlanAdd = 103071, PlanChange = 103072, PlanDelete = 103073, PlanPrint = 103074, PlanAudit = 103075, PlanComplete = 103076,
    AttendanceAdd = 103081, AttendanceChange = 103082, AttendanceDelete = 103083, AttendancePrint = 103084, AttendanceAudit = 103085
};
enum PrintKind { PrintPlan = 12, PrintAttendance = 13 };

const TableDef &planTable();
const TableDef &attendanceTable();
const Documents::DocumentKind &planKind();
const Documents::DocumentKind &attendanceKind();

// Checks in the window's order (InputError naming the column).
// `completion`: the completion processing mode.
void validatePlan(const Record &plan, bool completion);
void validateAttendance(const Record &record);

// Saves (the person in charge is the operator when none is chosen). A
// document approved meanwhile is refused.
Documents::SaveResult savePlan(const Database &db, const std::optional<Record> &loaded, Record current, const QString &userId);
Documents::SaveResult saveAttendance(const Database &db, const std::optional<Record> &loaded, Record current, const QString &userId);

// "完成处理": writes result, remarks and completion date of an approved
// plan not yet completed, conditionally; refused otherwise.
void completePlan(const Database &db, qint64 key, const QVariant &resultFlag, const QString &resultNote, const QDate &completed,
                  const QString &userId);

// Completion states of the plan list ("完成状态"): the condition over alias a
// with the day bound as a value. `today` is the server's date.
enum Completion { AnyCompletion = 0, Open, OpenOverdue, Done, DoneLate };
QString completionCondition(const Dialect &dialect, int state, QVariantList *binds, const QDate &today);

// The summary page of overtime and leave: per person.
struct SummaryRow {
    QString departName, code, name, tel;
    Money overtime, leave, difference, allowance, deduction, moneyDifference;
};
QVector<SummaryRow> summary(const Database &db, const QString &where, const QVariantList &binds);

QString planListSelect();
QString attendanceListSelect();

} // namespace WorkPlanService

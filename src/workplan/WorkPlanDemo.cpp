/*
 * Seeds demo data for the store coded MD01: four work plans saved through savePlan, some carried
 * on to completion, and one overtime and one leave record saved through saveAttendance, all in one
 * transaction.
 */
#include "workplan/WorkPlanDemo.h"
#include "workplan/WorkPlanService.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

void fillWorkPlanDemo(const Database &db)
{
    using namespace WorkPlanService;
    const qint64 store = Sql::scalar(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = 'MD01'")).toLongLong();
    // Without that store nothing is written.
    if (store <= 0) return;
    TransactionGuard tx(db);
    const QString admin = QStringLiteral("ADMIN");
    const QDate today = db.serverNow().date();
    // due in days from today, completed days after due (none: open)
    const struct { int due; int completedAfter; } plans[] = {{10, -99}, {-5, -99}, {-3, 0}, {-8, 3}};
    for (const auto &p : plans) {
        Record r(&planTable());
        r.setValue(QStringLiteral("JihuaType"), 1);
        r.setValue(QStringLiteral("MailTile"), QStringLiteral("门店车辆盘点"));
        // Each plan begins 30 days before it is due.
        r.setValue(QStringLiteral("BeginDate"), QDateTime(today.addDays(p.due - 30), QTime(9, 0)));
        r.setValue(QStringLiteral("EndDate"), QDateTime(today.addDays(p.due), QTime(18, 0)));
        r.setValue(QStringLiteral("DepartID"), store);
        r.setValue(QStringLiteral("ZherenMan"), QStringLiteral("0001"));
        const qint64 key = savePlan(db, std::nullopt, r, admin).key.toLongLong();
        if (p.completedAfter == -99) continue;
        // Printed before audited and audited before completed, matching the list: auditing needs
        // the printed bit and completion needs an approved plan.
        Documents::markPrinted(db, planKind(), key, admin);
        Documents::audit(db, planKind(), key, admin);
        completePlan(db, key, 1, QStringLiteral("已完成"), today.addDays(p.due + p.completedAfter), admin);
    }
    // Type 0 is overtime and carries an allowance; type 1 is leave.
    for (int type : {0, 1}) {
        Record r(&attendanceTable());
        r.setValue(QStringLiteral("InoutType"), type);
        r.setValue(QStringLiteral("C_code"), QStringLiteral("0001"));
        r.setValue(QStringLiteral("DepartID"), store);
        r.setValue(QStringLiteral("WorkTimeDuan"), 1);
        r.setValue(QStringLiteral("WorkDayType"), 1);
        r.setValue(QStringLiteral("BeginDate"), QDateTime(today.addDays(-2), QTime(18, 0)));
        r.setValue(QStringLiteral("EndDate"), QDateTime(today.addDays(-2), QTime(21, 0)));
        r.setValue(QStringLiteral("HourAmount"), QVariant::fromValue(Money::fromInt(3)));
        if (type == 0) r.setValue(QStringLiteral("BuZhuMoneys"), QVariant::fromValue(Money::fromInt(60)));
        saveAttendance(db, std::nullopt, r, admin);
    }
    tx.commit();
}

/*
 * Loads sample pay settings into SysSetInfo and the staff rows of DepartPeson, then runs last
 * month's pay calculation as ADMIN so the payroll screens open with data.
 */
#include "payroll/PayrollDemo.h"

#include "db/Sql.h"
#include "payroll/PayrollService.h"

#include <QDate>

void fillPayrollDemo(const Database &db)
{
    Sql::exec(db, QStringLiteral("UPDATE SysSetInfo SET DayFlag = 1, Day1 = 26, Day2 = 25, PenFen5 = 10, PenFen4 = 5, PenFen3 = 0, PenFen2 = 5, "
                                 "PenFen1 = 10, HfFee1 = 8, HfFee2 = 4, HfFee3 = 0, HfFee4 = 4, HfFee5 = 8 WHERE Infocode = 1"));
    // Salespeople earn 5 % of the rental fee, the others a daily allowance.
    Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET ywtc = 5, TichengFlag = 0, BasicSalary = 3000, OntherM = 200 WHERE (UserClass & 2) = 2"));
    // The mask test is the complement of the previous statement's, so every staff row gets exactly
    // one of the two settings.
    Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET DayMoney = 20, TichengFlag = 2, BasicSalary = 2600 WHERE (UserClass & 2) = 0"));
    // One month back from today, so in January this yields December of the previous year.
    const QDate last = QDate::currentDate().addMonths(-1);
    PayrollService::P_ZulinRepCalGs(db, last.year(), last.month(), QStringLiteral("ADMIN"));
}

/*
 * Builds the demo's sample staff data: a head office, a finance room under it and one finance
 * operator, then widens that operator's rights. The operator's data scope is every department
 * other than these two, read after they are created, so it covers the stores added earlier.
 */
#include "staff/StaffDemo.h"
#include "admin/OperPowerService.h"
#include "db/Sql.h"
#include "staff/DepartmentService.h"
#include "staff/StaffService.h"

namespace {

DepartmentService::Department department(const char *code, const QString &name, int attribute)
{
    DepartmentService::Department d;
    d.DepartCode = QString::fromLatin1(code);
    d.DepartName = name;
    d.DepartFlag = attribute;
    return d;
}

} // namespace

void fillStaffDemo(const Database &db)
{
    // Attribute 1 is an office, not a store.
    const int office = DepartmentService::create(db, -1, department("ZB", QStringLiteral("总部"), 1));
    const int finance = DepartmentService::create(db, office, department("ZB01", QStringLiteral("财务室"), 1));

    QList<int> stores;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartID <> ? AND DepartID <> ? "
                                                            "ORDER BY DepartID"),
                                         {office, finance}))
        stores << r.value(0).toInt();

    // Saved like a new record from the staff window, with an empty old code and ADMIN as the
    // acting user.
    StaffService::StaffRecord p;
    p.C_code = QStringLiteral("0004");
    p.C_name = QStringLiteral("林会计");
    p.DepartID = finance;
    p.C_sex = QStringLiteral("女");
    p.OnWorkDate = QDate(2023, 9, 1);
    p.DT_birthday = QDate(1988, 8, 8);
    p.C_dutyS = 5;   // 财务
    p.UserClass = StaffService::Finance;
    p.BasicSalary = Money::fromInt(5200);
    p.ywtc = Money();
    p.setOperator(true);
    p.scope = stores;
    StaffService::save(db, p, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));

    // The accounts menu with every entry, and exporting lists.
    OperatorTrees trees = OperPowerService::loadTrees(db, p.C_code);
    // Each call moves an entry from the forbidden tree to the granted one; only the granted tree
    // is saved.
    PowerTrees::move(trees.forbidden, trees.granted, 500000);
    PowerTrees::move(trees.forbidden, trees.granted, 104020);
    OperPowerService::saveRights(db, p.C_code, trees.granted);
}

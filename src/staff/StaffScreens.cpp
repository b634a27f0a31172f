#include "staff/StaffScreens.h"
#include "app/ScreenRegistry.h"
#include "staff/DepartmentForms.h"

void registerStaffScreens()
{
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmDepartment"), QStringLiteral("部门管理"), 103020, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmDepartment(p); }});
}

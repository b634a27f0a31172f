/*
 * Registers the staff importer and three staff screens with the screen registry. Each screen gets
 * a class name, a caption, a number, a kind (modal or tab) and a factory that builds it under the
 * given parent.
 */
#include "staff/StaffScreens.h"
#include "shell/ScreenRegistry.h"
#include "staff/DepartmentForms.h"
#include "staff/StaffImport.h"
#include "staff/StaffListScreens.h"

void registerStaffScreens()
{
    StaffImport::registerImporter();
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmDepartment"), QStringLiteral("部门管理"), 103020, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmDepartment(p); }});
    r.add({QStringLiteral("TFrmperson"), QStringLiteral("人员管理"), 103030, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmperson(p); }});
    r.add({QStringLiteral("TFrmTelS"), QStringLiteral("通讯录"), 103040, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmTelS(p); }});
}

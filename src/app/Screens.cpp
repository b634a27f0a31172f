#include "app/ScreenRegistry.h"
#include "admin/SystemAdminScreens.h"
#include "settings/SettingsScreens.h"
#include "staff/StaffScreens.h"

// Each area adds its register function here.

void registerAllScreens()
{
    static bool done = false;
    if (done) return;
    done = true;
    registerSettingsScreens();
    registerSystemAdminScreens();
    registerStaffScreens();
}

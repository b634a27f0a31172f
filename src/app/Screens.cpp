#include "app/ScreenRegistry.h"
#include "app/ShellDialogs.h"

void registerAdminScreens();

// Each area adds its register function here.

void registerAllScreens()
{
    static bool done = false;
    if (done) return;
    done = true;
    registerShellScreens();
    registerAdminScreens();
}

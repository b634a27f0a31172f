#include "app/ScreenRegistry.h"
#include "app/ShellDialogs.h"

// Each area adds its register function here.

void registerAllScreens()
{
    static bool done = false;
    if (done) return;
    done = true;
    registerShellScreens();
}

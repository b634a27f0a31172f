#include "app/ScreenRegistry.h"

void registerAdminScreens();

// Each area adds its register function here.

void registerAllScreens()
{
    static bool done = false;
    if (done) return;
    done = true;
    registerAdminScreens();
}

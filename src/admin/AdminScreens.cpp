/*
 * Registers the system-log screen with the screen registry as a tab screen, built on demand under
 * the given parent.
 */
#include "admin/SysLogScreen.h"
#include "shell/ScreenRegistry.h"

void registerAdminScreens()
{
    ScreenRegistry::instance().add(ScreenInfo{QStringLiteral("Tfrm_syslog"), QStringLiteral("系统日志"), 101010,
                                              ScreenKind::Tab, [](QWidget *parent) { return new Tfrm_syslog(parent); }});
}

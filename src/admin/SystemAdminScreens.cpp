/*
 * Adds the system menu's terminal, operator-right, backup and clock entries to the screen
 * registry, each with a factory that gets the parent widget. The dialog entries return a new
 * window, while the backup and clock entries run their action at once and return nullptr.
 */
#include "admin/SystemAdminScreens.h"
#include "admin/OperPowerForm.h"
#include "admin/TerminalScreens.h"
#include "shell/ScreenRegistry.h"

void registerSystemAdminScreens()
{
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TfrmOperPower"), QStringLiteral("操作员权限设置"), 101030, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TfrmOperPower(p); }});
    r.add({QStringLiteral("TFrmZhongduan"), QStringLiteral("在线终端"), 101050, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmZhongduan(p); }});
    r.add({QStringLiteral("TFrmZhongduanQx"), QStringLiteral("可用终端"), 101060, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmZhongduanQx(p); }});
    r.add({QStringLiteral("DataBackup"), QStringLiteral("数据备份"), 101020, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * {
               RunDatabaseBackup(p);
               return nullptr;
           }});
    // Unlike the other entries, this one is registered with 0 as its number.
    r.add({QStringLiteral("SyncClockWithServer"), QStringLiteral("同步时间"), 0, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * {
               RunSyncClock(p);
               return nullptr;
           }});
}

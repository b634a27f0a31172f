/*
 * Registers the vehicle import and four menu entries with the screen registry. Two are tab
 * screens, for the vehicle records and the cleanup list. The other two are window entries that
 * both open the map window on the session's GpsUrl, which is empty when DM_data is null. Their
 * factories return nullptr because OpenMapWindow shows the window itself.
 */
#include "vehicles/VehicleScreens.h"
#include "core/DataModule.h"
#include "shell/ScreenRegistry.h"
#include "vehicles/GpsWindow.h"
#include "vehicles/VehicleImport.h"
#include "vehicles/VehicleListScreens.h"
#include "vehicles/VehicleService.h"

void registerVehicleScreens()
{
    VehicleImport::registerImporter();
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmCarList"), QStringLiteral("车辆档案"), VehicleService::RightList, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCarList(p); }});
    r.add({QStringLiteral("TFrmCarCarClear"), QStringLiteral("车辆清理"), VehicleService::RightCleanup, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCarCarClear(p); }});
    // Both entries open the same page; only the title differs.
    for (const auto &[title, right] : {std::pair{QStringLiteral("车辆定位"), 303300}, std::pair{QStringLiteral("行驶轨迹"), 303400}}) {
        // A named copy that the lambda captures by value, so each entry keeps its own title after
        // the loop moves on.
        const QString caption = title;
        r.add({QStringLiteral("TFrmGps:") + caption, caption, right, ScreenKind::Window, [caption](QWidget *p) -> QWidget * {
                   OpenMapWindow(p, caption, DM_data ? DM_data->GpsUrl : QString());
                   return nullptr;
               }});
    }
}

#include "settings/SettingsScreens.h"
#include "app/ScreenRegistry.h"
#include "settings/RegionScreens.h"
#include "settings/SettingsForms.h"
#include "settings/SmsSetScreen.h"

void registerSettingsScreens()
{
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmDiqu"), QStringLiteral("区域地址"), 102050, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmDiqu(p); }});
    r.add({QStringLiteral("TfrmXuhaoNo"), QStringLiteral("序号管理"), 102040, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TfrmXuhaoNo(p); }});
    r.add({QStringLiteral("TFrmSysInfoSet"), QStringLiteral("系统设置"), 102010, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmSysInfoSet(p); }});
    r.add({QStringLiteral("TFrmsys"), QStringLiteral("企业基本信息"), 103010, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmsys(p); }});
    r.add({QStringLiteral("TFrmMsgSet"), QStringLiteral("短信帐号及模版设置"), 102060, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmMsgSet(p); }});
}

/*
 * Registers eight settings screens with the ScreenRegistry singleton, each entry giving an object
 * name, a caption, a number, a kind (Tab or Modal) and a factory that builds the widget under a
 * given parent. Three modal record forms are built through openIfReadable, so their factory
 * returns nullptr instead of a window when the form could not read its record.
 */
#include "settings/SettingsScreens.h"
#include "shell/ScreenRegistry.h"
#include "settings/RegionScreens.h"
#include "settings/SettingsForms.h"
#include "settings/SettingsListScreens.h"
#include "settings/SmsSetScreen.h"

namespace {
// A settings window whose record cannot be read does not open.
template <class Form> QWidget *openIfReadable(QWidget *parent)
{
    auto *w = new Form(parent);
    // The form can only report a failed read once its constructor has run, so the check must come
    // right after construction; a failed form is deleted at once, which also takes it off the
    // parent's children, and the caller gets nullptr.
    if (!w->loadFailed()) return w;
    delete w;
    return nullptr;
}
} // namespace

void registerSettingsScreens()
{
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrm_BJSZ"), QStringLiteral("数据字典"), 102020, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrm_BJSZ(p); }});
    r.add({QStringLiteral("TFrm_CONSet"), QStringLiteral("配置值"), 102030, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrm_CONSet(p); }});
    r.add({QStringLiteral("TFrmCanshuInit"), QStringLiteral("现金银行"), 102080, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCanshuInit(p); }});
    r.add({QStringLiteral("TFrmDiqu"), QStringLiteral("区域地址"), 102050, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmDiqu(p); }});
    r.add({QStringLiteral("TfrmXuhaoNo"), QStringLiteral("序号管理"), 102040, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TfrmXuhaoNo(p); }});
    // These record forms go through openIfReadable, so the registry may receive nullptr from their
    // factory and must not show a window in that case.
    r.add({QStringLiteral("TFrmSysInfoSet"), QStringLiteral("系统设置"), 102010, ScreenKind::Modal,
           &openIfReadable<TFrmSysInfoSet>});
    r.add({QStringLiteral("TFrmsys"), QStringLiteral("企业基本信息"), 103010, ScreenKind::Modal,
           &openIfReadable<TFrmsys>});
    r.add({QStringLiteral("TFrmMsgSet"), QStringLiteral("短信帐号及模版设置"), 102060, ScreenKind::Modal,
           &openIfReadable<TFrmMsgSet>});
}

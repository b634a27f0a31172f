/*
 * Defines the birthday and maintenance reminder tabs on a shared TReminderList base and registers
 * them with the screen registry. Each screen passes a builder from ReminderLists and a system
 * parameter number. prepareStatement calls the builder with the server's date and that parameter
 * as the look-ahead days, then installs the result as the base query; this happens before the
 * first show and before each runQuery. The two birthday lists also get an SMS button that sends
 * every listed key.
 */
#include "service/ReminderScreens.h"
#include "core/CommonServices.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "shell/ScreenRegistry.h"
#include "sms/SmsScreens.h"
#include "ui/Messages.h"

#include <QPushButton>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Field names are converted as Latin-1 and captions as UTF-8; width defaults to 80 and kind to
// text.
GridColumn c(const char *field, const char *caption, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    return {QString::fromLatin1(field), s(caption), width, kind};
}

} // namespace

TReminderList::TReminderList(const QString &name, int daysParam, Build build, QWidget *parent)
    : TListScreen(parent), m_daysParam(daysParam), m_build(std::move(build))
{
    setScreenName(name);
    setExportTitle(name);
    setDepartScope(QStringLiteral("a"));
    setQueryOnShow(true);
    // Refresh goes through runQuery, so the date window is rebuilt before each requery.
    addButton(QStringLiteral("btnRefresh"), s("刷新"), 0, [this] { runQuery(); });
}

void TReminderList::setSms(int kind, const QString &keyField)
{
    m_smsKind = kind;
    m_keyField = keyField;
    // Each call adds another 短信 button; each screen here calls it once.
    addButton(QStringLiteral("btnSms"), s("短信"), 0, [this] { sendGreetings(); });
}

bool TReminderList::prepareStatement()
{
    // The window is computed from the server's day at every refresh.
    try {
        const Database db = appDatabase();
        // A DbError thrown in this block is logged under the handler name btnRefreshClick and
        // reported as false, so runQuery does not requery.
        const ReminderLists::Statement st = m_build(db, GetServerDateTime(db).date(), GetSysParam(m_daysParam));
        setBaseQuery(st.selectFrom, st.where, st.binds);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnRefreshClick"));
        return false;
    }
    return true;
}

// The result is ignored here; a failure has already been logged.
void TReminderList::prepareFirstShow() { prepareStatement(); }

void TReminderList::runQuery()
{
    if (prepareStatement()) TListScreen::runQuery();
}

void TReminderList::handleDbError(const DbError &e, const QString &handler) { LogError(e, objectName(), handler, screenName()); }

bool TReminderList::sendGreetings()
{
    // A closed model counts as empty and no sender opens; otherwise every row the model holds is
    // sent, not only the selected one.
    const int rows = model()->isOpen() ? model()->rowCount() : 0;
    if (rows == 0) return false;
    // Customer keys are numbers, staff keys are their codes: pass them as stored.
    QVariantList keys;
    for (int i = 0; i < rows; ++i) keys << model()->value(i, m_keyField);
    OpenSmsSenderFor(keys, m_smsKind, QString(), this);
    return true;
}

TFrmCustomBrth::TFrmCustomBrth(QWidget *parent)
    : TReminderList(s("客户生日"), 12, &ReminderLists::customerBirthdays, parent)
{
    setObjectName(s("TFrmCustomBrth"));
    setGridSection(s("DBGrid1_CustomBrth"));
    // Rows are keyed by CustomID but sorted by code and name, the same order as the statement's
    // orderBy.
    setKey(s("CustomID"), {{s("CustomCode"), Qt::AscendingOrder}, {s("CustomName"), Qt::AscendingOrder}});
    setColumns({c("DepartName", "部门"), c("TypeName", "客户类型"), c("CustomCode", "客户编号|会员号", 90), c("CustomName", "客户名称", 90),
                c("CustomSex", "性别", 40), c("CustomTel", "电话", 100), c("CustomByTel", "备用电话", 100),
                c("CustomAdder", "客户地址", 150), c("Zhengjian", "证件名称"), c("ZhengjianCode", "证件号码", 140),
                c("BirthDate", "生日", 80, ColumnKind::Date), c("BirthDay", "距生日天数", 70, ColumnKind::Int),
                c("CustomGs", "公司名称", 120), c("JszCode", "介绍人员"), c("Notes", "备注", 150)});
    setSms(6, s("CustomID"));
    addStandardButtons(ExportButton | CloseButton);
    addToolbarStretch();
}

TFrmPensonBrth::TFrmPensonBrth(QWidget *parent)
    : TReminderList(s("员工生日"), 12, &ReminderLists::staffBirthdays, parent)
{
    setObjectName(s("TFrmPensonBrth"));
    setGridSection(s("DBGrid1_PensonBrth"));
    setKey(s("C_code"), {{s("C_code"), Qt::AscendingOrder}});
    setColumns({c("DepartName", "部门"), c("C_code", "人员编码"), c("C_name", "姓名"), c("C_sex", "性别", 40),
                c("DT_birthday", "出生日期", 80, ColumnKind::Date), c("BirthDay", "距生日天数", 70, ColumnKind::Int),
                c("OnWorkDate", "入职日期", 80, ColumnKind::Date), c("C_dutySName", "职位"), c("C_dutyName", "职称"),
                c("C_addtel", "电话手机", 100), c("C_adder", "联系地址", 150), c("C_sfnumber", "证件号码", 140),
                c("JszCode", "驾驶证号", 120), c("PensonSx", "人员属性", 120), c("C_sremark", "备注", 150)});
    setSms(9, s("C_code"));
    addStandardButtons(ExportButton | CloseButton);
    addToolbarStretch();
}

// Uses parameter 13 for its days and wraps maintenanceDue in a lambda that drops the unused
// Database; no SMS button is added.
TFrmBaoyangBrth::TFrmBaoyangBrth(QWidget *parent)
    : TReminderList(s("需保养"), 13, [](const Database &, const QDate &today, int days) { return ReminderLists::maintenanceDue(today, days); },
                    parent)
{
    setObjectName(s("TFrmBaoyangBrth"));
    setGridSection(s("DBGrid1_BaoyangBrth"));
    // Replaces the export title that the base constructor set from the screen name.
    setExportTitle(s("年检到期"));
    setKey(s("Recnum"), {{s("CarCPH"), Qt::AscendingOrder}, {s("CarName"), Qt::AscendingOrder}});
    setColumns({c("DepartName", "部门"), c("CarTypeName", "车辆类型"), c("CarCPH", "车牌号"), c("CarName", "车辆名称", 100),
                c("CarYanse", "颜色", 50), c("RanyouTypeName", "充电类型"), c("NextBaoyangDate", "需保养日期", 80, ColumnKind::Date),
                c("CarPmtype", "厂家", 100), c("BuyDate", "购买日期", 80, ColumnKind::Date),
                c("InPutDate", "登记日期", 80, ColumnKind::Date), c("CarNotes", "备注", 150)});
    addStandardButtons(ExportButton | CloseButton);
    addToolbarStretch();
}

void registerReminderScreens()
{
    auto &r = ScreenRegistry::instance();
    // Each entry gives the object name, the caption, the right from ReminderLists and a factory
    // that parents the new screen to the given widget.
    r.add({s("TFrmCustomBrth"), s("客户生日"), ReminderLists::RightCustomerBirthdays, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCustomBrth(p); }});
    r.add({s("TFrmPensonBrth"), s("员工生日"), ReminderLists::RightStaffBirthdays, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmPensonBrth(p); }});
    r.add({s("TFrmBaoyangBrth"), s("需保养"), ReminderLists::RightMaintenanceDue, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmBaoyangBrth(p); }});
}

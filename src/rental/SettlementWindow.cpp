/*
 * Return-and-settlement dialog for one rental order: it shows the order's terms, takes the return
 * and the charges, and saves them through RentalService::P_RepZulinInfoSave_HCJiesuan. showOrder
 * fills every field from the loaded row and keeps the pricing terms in m_terms. measure,
 * overdueChanged, recomputeTotals and recomputeNet then keep the derived fields in step as the
 * operator edits. Changing the return time proposes the actual rent and the overdue charge from
 * RentalPricing, while an edited overdue charge recalculates the actual rent; m_proposing stops
 * these two from feeding each other. save checks the input locally, builds a SettlementRequest
 * carrying the row version as loaded, and hands the service call to saveWithReceipt together with
 * the net amount of this visit.
 */
#include "rental/SettlementWindow.h"
#include "sms/SmsLinks.h"

#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "rental/DepositRefundWindow.h"
#include "rental/RentalOrderLinks.h"
#include "rental/RentalService.h"
#include "shell/ScreenRegistry.h"
#include "ui/MaskDateEdit.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using RentalPricing::Mode;

namespace {

QString c(const char *name) { return QString::fromLatin1(name); }
// The user id is empty when no data module exists.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
// An empty money edit counts as zero for the shown totals. save reads value() directly, so the
// service still sees which fields were left empty.
Money orZero(const TMoneyEdit *e) { return e->value().value_or(Money()); }

} // namespace

TFrmHuanCarJiesuan::TFrmHuanCarJiesuan(qint64 id, QWidget *parent)
    : TRentalMoneyWindow(c("TFrmHuanCarJiesuan"), QStringLiteral("还车结算"), QStringLiteral("还车结算"), 3, id, parent)
{
    // Positions are grid row and column. moneyField's last argument is true for the charges and
    // for this visit's amounts, which are the edits wired below to drive the totals.
    addOrderNumber(0, QStringLiteral("租赁单号"));
    m_mode = shownField("QixianType", 0, 2, QStringLiteral("计费模式"));
    m_plate = shownField("CarCPH", 1, 0, QStringLiteral("车 牌 号"));
    m_name = shownField("CarName", 1, 1, QStringLiteral("车辆名称"));
    m_depositInfo = shownField("YajinInfo", 1, 2, QStringLiteral("收押方式"));
    m_begin = shownField("CarBeginDate", 2, 0, QStringLiteral("租车期限"));
    m_end = shownField("CarEndDate", 2, 1, QStringLiteral("至"));
    m_unitPrice = moneyField("CarDayPrice", 2, 2, QStringLiteral("租赁单价"), false);
    m_hours = shownField("UsHourBegin", 3, 0, QStringLiteral("可用小时"));
    m_hourOver = moneyField("UsHourCaoPrice", 3, 1, QStringLiteral("超时单价"), false);
    m_uses = shownField("UsCarNumber", 3, 2, QStringLiteral("用车次数"));
    m_minutes = shownField("UsMinBegin", 4, 0, QStringLiteral("可用分钟"));
    m_minuteOver = moneyField("UsMinCaoPrice", 4, 1, QStringLiteral("超分单价"), false);
    m_notes = shownField("Notes", 4, 2, QStringLiteral("备    注"));
    m_deposit = moneyField("YajinMoneys", 5, 0, QStringLiteral("押    金"), false);
    m_rentDue = moneyField("ZujinMoneys", 5, 1, QStringLiteral("应收租金"), false);

    m_returnMan = staffField("HuanCarMan", 6, 0, QStringLiteral("办 理 人"), -1);
    m_returnTime = new TDateTimeBox(this);
    m_returnTime->setObjectName(c("HuanCarDate"));
    addInput(m_returnTime, 6, 1, QStringLiteral("还车日期"));
    m_days = shownField("Sumday", 6, 2, QStringLiteral("用车天数"));
    m_usedHours = shownField("sumHour", 7, 0, QStringLiteral("用车小时"));
    m_usedMinutes = shownField("sumMin", 7, 1, QStringLiteral("用车分钟"));
    m_damageInfo = namedLineEdit(this, c("CheshunInfo"));
    addInput(m_damageInfo, 7, 2, QStringLiteral("车损情况"));
    m_returnNote = namedLineEdit(this, c("HuanCarNote"));
    addInput(m_returnNote, 8, 0, QStringLiteral("还车说明"), 3);

    m_actualRent = moneyField("ZujinSJMoneys", 9, 0, QStringLiteral("实际租金"), true);
    m_overdue = moneyField("ChaoqiMoney", 9, 1, QStringLiteral("超期金额"), true);
    m_damage = moneyField("CheshunMoney", 9, 2, QStringLiteral("车损金额"), true);
    m_electricity = moneyField("YoufeeMoney", 10, 0, QStringLiteral("电    费"), true);
    m_cleaning = moneyField("QingjieMoney", 10, 1, QStringLiteral("清 洁 费"), true);
    m_returnCharge = moneyField("ZhushuMoney", 10, 2, QStringLiteral("还 车 费"), true);
    m_other = moneyField("OnterMoney", 11, 0, QStringLiteral("其 他 费"), true);
    m_discount = moneyField("ZhekouMoney", 11, 1, QStringLiteral("折扣金额"), true);
    m_total = moneyField("SumMoneys", 11, 2, QStringLiteral("总 应 收"), false);
    m_collected = moneyField("SumShoukMoney", 12, 0, QStringLiteral("总 已 收"), false);
    m_owed = moneyField("SumQKMoney", 12, 1, QStringLiteral("总 欠 款"), false);
    m_refunded = moneyField("YTYajinMoney", 12, 2, QStringLiteral("已退押金"), false);
    m_remaining = moneyField("SyYajinMoney", 13, 0, QStringLiteral("剩余押金"), false);
    m_plannedRefund = new TMaskDateEdit(this);
    m_plannedRefund->setObjectName(c("YYTuiyajinDate"));
    addInput(m_plannedRefund, 13, 1, QStringLiteral("预退押日期"));
    m_collectNow = moneyField("BenciSkMoney", 14, 0, QStringLiteral("本次收款"), true);
    m_refundNow = moneyField("BenciTuiyajin", 14, 1, QStringLiteral("本次退押金"), true);
    // The refund of this visit does not accept a negative amount.
    m_refundNow->setAllowNegative(false);
    m_netNow = moneyField("BenciShishou", 14, 2, QStringLiteral("本次实收"), false);
    m_settler = staffField("JiesuanMan", 15, 0, QStringLiteral("结算人员"), 2);
    m_settleTime = new TDateTimeBox(this);
    m_settleTime->setObjectName(c("JiesuanDate"));
    addInput(m_settleTime, 15, 1, QStringLiteral("结算日期"));
    m_settleNote = namedLineEdit(this, c("JiesuanNote"));
    addInput(m_settleNote, 16, 0, QStringLiteral("结算说明"), 3);

    connect(button("btnSave", QStringLiteral("保存")), &QPushButton::clicked, this, [this] { save(); });
    connect(button("BtnPrint", QStringLiteral("打印")), &QPushButton::clicked, this, [this] { print(); });
    // The settlement message (kind 5) to the order's customer.
    QPushButton *sms = button("btnSms", QStringLiteral("发送短信"));
    // The SMS button is shown only when the operator held CanSendRentalSms at the moment the
    // window was built.
    sms->setVisible(HasRight(Rental::CanSendRentalSms));
    connect(sms, &QPushButton::clicked, this, [this] {
        if (orderId() > 0) OpenSmsSender({orderId()}, 5, order().text(QStringLiteral("CarCode")).trimmed(), this);
    });
    connect(button("btnClose", QStringLiteral("关闭")), &QPushButton::clicked, this, [this] { reject(); });

    // The return time proposes charges only while isLoaded() holds. showOrder measures without
    // proposing, so the charges stored with the order are shown as they were saved.
    connect(m_returnTime, &QLineEdit::textChanged, this, [this] { if (isLoaded()) measure(true); });
    // An overdue edit goes through overdueChanged, which rewrites the actual rent; that rewrite in
    // turn reaches recomputeTotals through the handler below.
    connect(m_overdue, &QLineEdit::textChanged, this, [this] { overdueChanged(); });
    for (TMoneyEdit *e : {m_actualRent, m_damage, m_electricity, m_cleaning, m_returnCharge, m_other, m_discount})
        connect(e, &QLineEdit::textChanged, this, [this] { if (isLoaded()) recomputeTotals(); });
    // The net of this visit follows these two fields at once, with no loaded guard.
    for (TMoneyEdit *e : {m_collectNow, m_refundNow}) connect(e, &QLineEdit::textChanged, this, [this] { recomputeNet(); });
    finish(m_settleNote);
}

void TFrmHuanCarJiesuan::showOrder(const Record &o)
{
    // The terms are read first because the mode decides which fields below are filled, and measure
    // and the proposals read them too.
    m_terms = RentalService::termsOf(o);
    m_mode->setText(o.text(c("QixianType")).trimmed());
    m_plate->setText(o.text(c("CarCPH")).trimmed());
    m_name->setText(o.text(c("CarName")).trimmed());
    m_notes->setText(o.text(c("Notes")).trimmed());
    try {
        // A failed look-up of how the deposit was taken only blanks this field and reports the
        // error; the rest of the order still loads.
        m_depositInfo->setText(RentalService::fn_ShouKuanTypeInfo(appDatabase(), o.text(c("CarCode")).trimmed()));
    } catch (const DbError &e) {
        m_depositInfo->clear();
        ReportError(e, QStringLiteral("SettlementWindow"), QStringLiteral("LoadOrder"), QStringLiteral("收押方式"));
    }
    showMoney(m_unitPrice, o, c("CarDayPrice"));
    // All mode-specific fields are cleared first, so nothing stays behind from an order of another
    // mode; only the current mode's fields are refilled.
    m_hours->clear();
    m_minutes->clear();
    m_uses->clear();
    m_hourOver->clear();
    m_minuteOver->clear();
    switch (m_terms.mode) {
    case Mode::Hour:
        m_hours->setText(o.isNull(c("UsHourBegin")) ? QString() : o.text(c("UsHourBegin")));
        showMoney(m_hourOver, o, c("UsHourCaoPrice"));
        break;
    case Mode::Minute:
        m_minutes->setText(o.isNull(c("UsMinBegin")) ? QString() : o.text(c("UsMinBegin")));
        showMoney(m_minuteOver, o, c("UsMinCaoPrice"));
        break;
    case Mode::Use: m_uses->setText(o.isNull(c("UsCarNumber")) ? QString() : o.text(c("UsCarNumber"))); break;
    case Mode::Day: break;
    }
    m_begin->setText(timeText(o, c("CarBeginDate")));
    m_end->setText(timeText(o, c("CarEndDate")));
    m_returnTime->setText(timeText(o, c("HuanCarDate")));
    m_settleTime->setText(timeText(o, c("JiesuanDate")));
    // A stored planned refund date earlier than 1901-01-02 is shown as empty.
    m_plannedRefund->setDate(o.date(c("YYTuiyajinDate")) >= QDate(1901, 1, 2) ? o.date(c("YYTuiyajinDate")) : QDate());
    selectStaff(m_returnMan, o.text(c("HuanCarMan")));
    selectStaff(m_settler, o.text(c("JiesuanMan")));
    m_damageInfo->setText(o.text(c("CheshunInfo")).trimmed());
    m_returnNote->setText(o.text(c("HuanCarNote")).trimmed());
    m_settleNote->setText(o.text(c("JiesuanNote")).trimmed());
    const std::pair<TMoneyEdit *, const char *> money[] = {
        {m_deposit, "YajinMoneys"},       {m_rentDue, "ZujinMoneys"},       {m_actualRent, "ZujinSJMoneys"},
        {m_overdue, "ChaoqiMoney"},       {m_damage, "CheshunMoney"},       {m_electricity, "YoufeeMoney"},
        {m_cleaning, "QingjieMoney"},     {m_returnCharge, "ZhushuMoney"},  {m_other, "OnterMoney"},
        {m_discount, "ZhekouMoney"},      {m_total, "SumMoneys"},           {m_collected, "SumShoukMoney"},
        {m_owed, "SumQKMoney"},           {m_refunded, "YTYajinMoney"}};
    for (const auto &[edit, column] : money) showMoney(edit, o, c(column));
    // Per use there is no overdue charge.
    const bool perUse = m_terms.mode == Mode::Use;
    if (perUse) m_overdue->clear();
    m_overdue->setReadOnly(perUse);
    m_overdue->setFocusPolicy(perUse ? Qt::ClickFocus : Qt::StrongFocus);
    // The remaining deposit is computed here as deposit minus refunded, e.g. 500.00 − 100.00 =
    // 400.00, not read from SyYajinMoney.
    showMoney(m_remaining, orZero(m_deposit) - orZero(m_refunded));
    // The amounts of this visit start empty for every order shown.
    m_collectNow->clear();
    m_refundNow->clear();
    m_netNow->clear();
    // Fills in the used time without proposing. recomputeTotals then replaces the shown SumMoneys
    // and SumQKMoney with totals built from the charges just shown.
    measure(false);
    recomputeTotals();
}

void TFrmHuanCarJiesuan::measure(bool propose)
{
    const QDateTime returned = m_returnTime->dateTime();
    // Both the return time and the period's begin must be valid; otherwise the counters show a
    // default Usage and no proposal is made.
    const bool valid = returned.isValid() && m_terms.begin.isValid();
    const RentalPricing::Usage used = valid ? RentalPricing::usage(m_terms.begin, returned) : RentalPricing::Usage{};
    // Only the counter of the order's mode is filled (days for Day, hours for Hour, minutes for
    // Minute); per use leaves all three empty.
    m_days->setText(m_terms.mode == Mode::Day ? QString::number(used.days) : QString());
    m_usedHours->setText(m_terms.mode == Mode::Hour ? QString::number(used.hours) : QString());
    m_usedMinutes->setText(m_terms.mode == Mode::Minute ? QString::number(used.minutes) : QString());
    if (!propose || !valid) return;
    const RentalPricing::Proposal p = RentalPricing::proposeOnReturn(m_terms, returned);
    // While this flag is set, overdueChanged ignores the overdue edit, so the proposed actual rent
    // is not recalculated from the proposed overdue.
    m_proposing = true;
    showMoney(m_actualRent, p.actualRent);
    // Per use has no overdue charge, so the proposal's overdue is dropped.
    if (m_terms.mode == Mode::Use) m_overdue->clear();
    else showMoney(m_overdue, p.overdue);
    m_proposing = false;
    recomputeTotals();
}

void TFrmHuanCarJiesuan::overdueChanged()
{
    if (!isLoaded() || m_proposing) return;
    // The actual rent is derived from the terms and the overdue entered; an empty overdue passes
    // no value.
    showMoney(m_actualRent, RentalPricing::actualRentForOverdue(m_terms, m_overdue->value()));
}

void TFrmHuanCarJiesuan::recomputeTotals()
{
    const RentalPricing::Charges charges{orZero(m_actualRent), orZero(m_damage),       orZero(m_electricity), orZero(m_cleaning),
                                         orZero(m_returnCharge), orZero(m_other), orZero(m_discount)};
    // The total comes from RentalPricing::Charges. The debt is that total minus the stored total
    // collected, leaving out this visit's collection, e.g. a total of 230.00 with 200.00 collected
    // leaves 30.00.
    showMoney(m_total, charges.total());
    showMoney(m_owed, charges.total() - orZero(m_collected));
}

// Net of this visit is the collection minus the refund, e.g. collecting 300.00 and refunding
// 500.00 gives −200.00.
void TFrmHuanCarJiesuan::recomputeNet() { showMoney(m_netNow, orZero(m_collectNow) - orZero(m_refundNow)); }

bool TFrmHuanCarJiesuan::save()
{
    if (!checkOrderChosen()) return false;
    // The checks run in order and stop at the first refusal, which names the column of the field
    // at fault.
    if (staffCode(m_returnMan).isEmpty()) {
        showRefusal(QStringLiteral("请选择还车办理人！"), c("HuanCarMan"));
        return false;
    }
    if (!m_returnTime->dateTime().isValid()) {
        showRefusal(QStringLiteral("请输入还车日期！"), c("HuanCarDate"));
        return false;
    }
    // Text that is not an amount is refused, never taken as 0.
    if (!checkMoneyEdits({m_actualRent, m_overdue, m_damage, m_electricity, m_cleaning, m_returnCharge, m_other, m_discount,
                          m_collectNow, m_refundNow}))
        return false;
    const Money collect = orZero(m_collectNow), refund = orZero(m_refundNow);
    // The settler and the settlement time are required only when money moves now, matching the
    // service's own check; a return with no collection or refund may be saved without them.
    if (!collect.isZero() || !refund.isZero()) {
        if (staffCode(m_settler).isEmpty()) {
            showRefusal(QStringLiteral("请选择结算人员！"), c("JiesuanMan"));
            return false;
        }
        if (!m_settleTime->dateTime().isValid()) {
            showRefusal(QStringLiteral("请输入结算日期！"), c("JiesuanDate"));
            return false;
        }
    }

    RentalService::SettlementRequest r;
    r.orderId = orderId();
    // The row version as loaded lets the service refuse the save when another save changed the
    // order in the meantime.
    r.rowVersion = order().integer(c("RowVer"));
    r.returnTime = m_returnTime->dateTime();
    r.returnMan = staffCode(m_returnMan);
    r.returnNote = m_returnNote->text();
    r.damageInfo = m_damageInfo->text();
    // Each amount goes as the edit's optional value, so an empty field reaches the service as no
    // value rather than as zero.
    r.actualRent = m_actualRent->value();
    r.overdue = m_overdue->value();
    r.damage = m_damage->value();
    r.electricity = m_electricity->value();
    r.cleaning = m_cleaning->value();
    r.returnCharge = m_returnCharge->value();
    r.other = m_other->value();
    r.discount = m_discount->value();
    r.collectedNow = m_collectNow->value();
    r.refundedNow = m_refundNow->value();
    r.plannedRefundDate = m_plannedRefund->date();
    r.settleTime = m_settleTime->dateTime();
    r.settler = staffCode(m_settler);
    r.settleNote = m_settleNote->text();
    const QString user = userId();
    // The receipt amount is the net of this visit, e.g. collecting 300.00 and refunding 100.00
    // gives 200.00. The service call runs in the callback, with the Database that saveWithReceipt
    // passes in, and save returns saveWithReceipt's result.
    return saveWithReceipt(QStringLiteral("租赁结算收款"), collect - refund,
                           [&](const Database &db) { RentalService::P_RepZulinInfoSave_HCJiesuan(db, r, user); });
}

void TFrmHuanCarJiesuan::print()
{
    // Without a chosen order nothing is printed; the service itself refuses a settlement print of
    // an unsettled order.
    if (orderId() <= 0) return;
    PrintRentalDocument(orderId(), RentalService::SettlementPrint, this);
}

void OpenReturnSettlement(qint64 orderId, QWidget *parent)
{
    // Without a record list, the key column is passed as -1.
    OpenReturnSettlement(orderId, nullptr, -1, parent);
}

void OpenReturnSettlement(qint64 orderId, RecordCursor *list, int keyColumn, QWidget *parent)
{
    // The window lives on the stack and runs modally; when a list is given, the window receives
    // the cursor and its key column before it opens.
    TFrmHuanCarJiesuan w(orderId, parent);
    if (list) w.setRecordList(list, keyColumn);
    w.exec();
}

void registerSettlementScreens()
{
    // Both screens open from the registry with id -1, that is, with no order chosen. Each needs
    // its own right: RightReturn for the settlement and RightDepositRefund for the deposit refund.
    auto &r = ScreenRegistry::instance();
    r.add({c("TFrmHuanCarJiesuan"), QStringLiteral("还车结算"), Rental::RightReturn, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmHuanCarJiesuan(-1, p); }});
    r.add({c("TFrmTuiyajin"), QStringLiteral("退还押金"), Rental::RightDepositRefund, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmTuiyajin(-1, p); }});
}

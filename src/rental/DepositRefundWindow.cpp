/*
 * Shows one rental order and records a refund of part or all of its deposit. The constructor lays
 * out the order's read-only fields and the editable refund amount, refunder, refund date, planned
 * refund date and note. showOrder, the base window's hook, fills them from an order record. save
 * reloads the order, checks the deposit flag and the inputs, builds a RentalService::RefundRequest
 * and hands it to saveWithReceipt with the amount negated. print prints the order's deposit refund
 * document, and OpenDepositRefund shows the window modally.
 */
#include "rental/DepositRefundWindow.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "rental/RentalOrderLinks.h"
#include "rental/RentalService.h"
#include "ui/MaskDateEdit.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every name passed here is plain ASCII, so Latin-1 conversion is exact.
QString c(const char *name) { return QString::fromLatin1(name); }
// Returns an empty user id instead of dereferencing a null DM_data.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
// A NULL column counts as zero, so the remaining-deposit subtraction also works for orders with no
// deposit or no refund yet.
Money orZero(const Record &o, const char *column) { return o.isNull(c(column)) ? Money() : o.money(c(column)); }

} // namespace

TFrmTuiyajin::TFrmTuiyajin(qint64 id, QWidget *parent)
    : TRentalMoneyWindow(c("TFrmTuiyajin"), QStringLiteral("退还押金"), QStringLiteral("退还押金"), 4, id, parent)
{
    addOrderNumber(0, QStringLiteral("租赁单号 →"));
    m_mode = shownField("QixianType", 0, 2, QStringLiteral("期限模式"));
    m_plate = shownField("CarCPH", 1, 0, QStringLiteral("车 牌 号"));
    m_name = shownField("CarName", 1, 1, QStringLiteral("车辆名称"));
    // The final flag is true only for m_amount, the one money field the operator fills in. Every
    // other amount here is display only.
    m_unitPrice = moneyField("CarDayPrice", 1, 2, QStringLiteral("租赁单价"), false);
    m_begin = shownField("CarBeginDate", 2, 0, QStringLiteral("租车期限"));
    m_end = shownField("CarEndDate", 2, 1, QStringLiteral("至"));
    m_returned = shownField("HuanCarDate", 2, 2, QStringLiteral("还车日期"));
    m_notes = shownField("Notes", 3, 0, QStringLiteral("备    注"), 2);
    m_depositInfo = shownField("YajinInfo", 3, 2, QStringLiteral("收押方式"));
    m_deposit = moneyField("YajinMoneys", 4, 0, QStringLiteral("押    金"), false);
    m_refunded = moneyField("YTYajinMoney", 4, 1, QStringLiteral("已退押金"), false);
    m_remaining = moneyField("SyYajinMoney", 4, 2, QStringLiteral("剩余押金"), false);
    m_amount = moneyField("BenciTuiyajin", 5, 0, QStringLiteral("退押金额"), true);
    // The refund is entered as a positive number. save applies the sign when it passes -amount to
    // saveWithReceipt.
    m_amount->setAllowNegative(false);
    m_refunder = staffField("TuiyaMan", 5, 1, QStringLiteral("退押人员"), 2);
    m_date = new TMaskDateEdit(this);
    // The object name equals the column name that save passes to showRefusal when the refund date
    // is missing. m_refunder and m_amount are paired with their columns in the same way.
    m_date->setObjectName(c("TuiyaDate"));
    addInput(m_date, 5, 2, QStringLiteral("退押日期"));
    m_plannedDate = new TMaskDateEdit(this);
    m_plannedDate->setObjectName(c("YYTuiyajinDate"));
    addInput(m_plannedDate, 6, 0, QStringLiteral("预退押日期"));
    m_note = namedLineEdit(this, c("TuiyaNote"));
    addInput(m_note, 7, 0, QStringLiteral("退押说明"), 3);

    connect(button("btnSave", QStringLiteral("保存")), &QPushButton::clicked, this, [this] { save(); });
    connect(button("BtnPrint", QStringLiteral("打印")), &QPushButton::clicked, this, [this] { print(); });
    connect(button("btnClose", QStringLiteral("关闭")), &QPushButton::clicked, this, [this] { reject(); });
    finish(m_note);
}

void TFrmTuiyajin::showOrder(const Record &o)
{
    m_mode->setText(o.text(c("QixianType")).trimmed());
    m_plate->setText(o.text(c("CarCPH")).trimmed());
    m_name->setText(o.text(c("CarName")).trimmed());
    m_notes->setText(o.text(c("Notes")).trimmed());
    m_note->setText(o.text(c("TuiyaNote")).trimmed());
    showMoney(m_unitPrice, o, c("CarDayPrice"));
    m_begin->setText(timeText(o, c("CarBeginDate")));
    m_end->setText(timeText(o, c("CarEndDate")));
    m_returned->setText(timeText(o, c("HuanCarDate")));
    // A failed lookup of the deposit method is logged and leaves that one field blank, so the rest
    // of the order still shows.
    try {
        m_depositInfo->setText(RentalService::fn_ShouKuanTypeInfo(appDatabase(), o.text(c("CarCode")).trimmed()));
    } catch (const DbError &e) {
        m_depositInfo->clear();
        ReportError(e, QStringLiteral("DepositRefundWindow"), QStringLiteral("LoadOrder"), QStringLiteral("收押方式"));
    }
    // Invalid dates and anything before 1901-01-02 count as no date and leave the edit empty. For
    // example, a stored 1900-01-01 shows as blank.
    auto day = [&](const char *column) {
        const QDate d = o.date(c(column));
        return d.isValid() && d >= QDate(1901, 1, 2) ? d : QDate();
    };
    m_plannedDate->setDate(day("YYTuiyajinDate"));
    m_date->setDate(day("TuiyaDate"));
    selectStaff(m_refunder, o.text(c("TuiyaMan")));
    showMoney(m_deposit, o, c("YajinMoneys"));
    showMoney(m_refunded, o, c("YTYajinMoney"));
    // The remaining deposit is recomputed from the two columns rather than read from SyYajinMoney.
    // For example, deposit 1000 and refunded 300 show 700.
    showMoney(m_remaining, orZero(o, "YajinMoneys") - orZero(o, "YTYajinMoney"));
    // The refund amount is cleared on every display, so each refund must be typed in anew.
    m_amount->clear();
}

bool TFrmTuiyajin::save()
{
    if (!checkOrderChosen()) return false;
    // The order is loaded again so that the deposit-taken flag is checked against the database,
    // not against the record on screen.
    std::optional<Record> now;
    try {
        now = RentalService::load(appDatabase(), orderId());
    } catch (const std::exception &e) {
        showSaveError(e, QStringLiteral("btnSaveClick"));
        return false;
    }
    // A missing order (empty optional) is refused with the same message as an order whose
    // DanjuFlags lacks DepositTakenBit.
    if (!now || !now->flag(c("DanjuFlags"), Rental::DepositTakenBit)) {
        showRefusal(QStringLiteral("未收取押金，不能退押金操作！"), QString());
        return false;
    }
    if (staffCode(m_refunder).isEmpty()) {
        showRefusal(QStringLiteral("请选择退押人员！"), c("TuiyaMan"));
        return false;
    }
    if (!m_date->hasDate()) {
        showRefusal(QStringLiteral("请输入退押日期！"), c("TuiyaDate"));
        return false;
    }
    // An empty optional means no amount was entered.
    const std::optional<Money> amount = m_amount->value();
    if (!amount) {
        showRefusal(QStringLiteral("请输入本次退押金！"), c("BenciTuiyajin"));
        return false;
    }

    RentalService::RefundRequest r;
    r.orderId = orderId();
    // The row version comes from the record as displayed (order()), not from the freshly loaded
    // `now`.
    r.rowVersion = order().integer(c("RowVer"));
    r.refundDate = m_date->date();
    r.refunder = staffCode(m_refunder);
    r.note = m_note->text();
    r.plannedDate = m_plannedDate->date();
    r.amount = *amount;
    // The user id is read before the lambda, which captures it and r by reference. Both stay valid
    // only while save is running.
    const QString user = userId();
    return saveWithReceipt(QStringLiteral("租赁退押金"), -*amount,
                           [&](const Database &db) { RentalService::P_RepZulinInfoSave_Tuiya(db, r, user); });
}

void TFrmTuiyajin::print()
{
    // With no order chosen (id -1 or any id <= 0), nothing is printed.
    if (orderId() <= 0) return;
    PrintRentalDocument(orderId(), RentalService::DepositRefundPrint, this);
}

void OpenDepositRefund(qint64 orderId, QWidget *parent)
{
    // The window lives on the stack and is destroyed when exec returns.
    TFrmTuiyajin w(orderId, parent);
    w.exec();
}

#pragma once
#include "rental/RentalMoneyWindow.h"
#include "rental/RentalPricing.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TDateTimeBox;
class TMaskDateEdit;
class TMoneyEdit;

// "还车结算": the return of the vehicle, its charges, the money collected and
// the deposit refunded at the counter, and the settlement of one order. The
// window proposes the actual rent and the overdue charge from the return
// time and totals the charges; saving may be repeated for later collections
// and refunds.
class TFrmHuanCarJiesuan : public TRentalMoneyWindow {
    Q_OBJECT
public:
    // id -1: no order; the operator chooses one by its number.
    explicit TFrmHuanCarJiesuan(qint64 id, QWidget *parent = nullptr);

    // Checks, takes the money through the receipt dialog when system
    // parameter 8 is on, stores the return and settlement and reloads the
    // order. True when saved.
    bool save();
    void print();

protected:
    void showOrder(const Record &order) override;

private:
    // The usage up to the return time; with `propose` the actual rent and
    // the overdue charge for it.
    void measure(bool propose);
    void overdueChanged();
    void recomputeTotals();
    void recomputeNet();

    RentalPricing::Terms m_terms;
    bool m_proposing = false;
    QLineEdit *m_mode, *m_plate, *m_name, *m_begin, *m_end, *m_hours, *m_minutes, *m_uses, *m_notes, *m_depositInfo;
    QLineEdit *m_days, *m_usedHours, *m_usedMinutes;
    QComboBox *m_returnMan, *m_settler;
    TDateTimeBox *m_returnTime, *m_settleTime;
    TMaskDateEdit *m_plannedRefund;
    QLineEdit *m_damageInfo, *m_returnNote, *m_settleNote;
    TMoneyEdit *m_unitPrice, *m_hourOver, *m_minuteOver, *m_deposit, *m_rentDue;
    TMoneyEdit *m_actualRent, *m_overdue, *m_damage, *m_electricity, *m_cleaning, *m_returnCharge, *m_other, *m_discount;
    TMoneyEdit *m_total, *m_collected, *m_owed, *m_refunded, *m_remaining, *m_collectNow, *m_refundNow, *m_netNow;
};

// "还车结算" for an order (-1: none, the operator chooses one); with a list
// (its column keyColumn holds FixNum) "上一条" / "下一条" walk it.
void OpenReturnSettlement(qint64 orderId, RecordCursor *list, int keyColumn, QWidget *parent);

// Registers "还车结算" and "退还押金" for the main menu.
void registerSettlementScreens();

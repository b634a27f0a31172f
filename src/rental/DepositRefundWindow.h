#pragma once
#include "rental/RentalMoneyWindow.h"

class QComboBox;
class QLineEdit;
class TMaskDateEdit;
class TMoneyEdit;

// "退还押金": pays back the deposit of one order, in one go or in parts.
// Each save records the refund and reloads the order, so the window always
// shows what is left to refund.
class TFrmTuiyajin : public TRentalMoneyWindow {
    Q_OBJECT
public:
    // id -1: no order; the operator chooses one by its number.
    explicit TFrmTuiyajin(qint64 id, QWidget *parent = nullptr);

    // Checks, pays out through the receipt dialog when system parameter 8 is
    // on, records the refund and reloads the order. True when saved.
    bool save();
    void print();

protected:
    void showOrder(const Record &order) override;

private:
    QLineEdit *m_mode, *m_plate, *m_name, *m_begin, *m_end, *m_returned, *m_notes, *m_depositInfo, *m_note;
    TMoneyEdit *m_unitPrice, *m_deposit, *m_refunded, *m_remaining, *m_amount;
    QComboBox *m_refunder;
    TMaskDateEdit *m_date, *m_plannedDate;
};

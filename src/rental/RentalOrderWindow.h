#pragma once
#include "rental/RentalService.h"
#include "ui/BoundEditor.h"

#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class TMoneyEdit;

// "更多信息": the order's contact and guarantor fields. Its inputs are
// bound by the order window; the dialog only shows them.
class TFrmFixOnther : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFixOnther(QWidget *parent = nullptr);
    QVBoxLayout *fieldsLayout() const { return m_fields; }

private:
    QVBoxLayout *m_fields;
};

// The rental order window "租赁单": one order's customer, vehicle, period,
// prices and deposit, its state texts, and the actions on it (collections,
// audit, seal, void, delete, return, refund, printing, notes, pictures).
class TFrmFixInfo : public TBoundEditor {
    Q_OBJECT
public:
    explicit TFrmFixInfo(QWidget *parent = nullptr);

    // The order shown: its id (-1 while unsaved).
    qint64 orderId() const;
    TFrmFixOnther *moreInfo() const { return m_more; }

    // "录入新单" (keepCustomer false) and "当前信息" (true).
    void resetOrder(bool keepCustomer = false);
    // Loads an order (false when it cannot be read).
    bool openOrder(qint64 id);
    // A plate handed over by the status board: put in and priced.
    void presetPlate(const QString &plate);

    // The look-ups run when leaving the plate, choosing a billing mode and
    // after a customer look-up.
    enum class PriceTrigger { Exit, Choice, Discount };
    void lookUpVehicle(PriceTrigger trigger);
    void lookUpCustomer();
    void recomputeAmounts();

    // The actions of the buttons; each tells the operator its outcome.
    bool save();
    bool collectRent();
    bool collectDeposit();
    bool changeState(RentalService::StateChange change);
    bool voidOrder();
    bool deleteOrder();
    void returnAndSettle();
    void refundDeposit();
    void printDocument(int kind);
    void openNotes(int mode);
    void openPictures();

    bool canChange() const override;
    QAction *menuAction(const QString &name) const;

protected:
    std::optional<Record> readRecord(const Database &db, const QVariant &key) override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void afterLoad(const Record &record) override;
    void afterSave(const QVariant &key) override;
    void modeChanged() override;

private:
    void buildLayout();
    void buildButtons();
    QPushButton *menuButton(const QString &name, const QString &caption,
                            const QVector<std::pair<QString, QString>> &entries);
    // No order number: nothing; no right or sealed: the message. True to go on.
    bool actionAllowed(int right);
    void say(const QString &text);
    // The state texts, the overview and every enabling that follows the order.
    void applyState();
    // Reads the order again after work done outside the window.
    void refreshStored();
    void enableUsageFields();
    void applyLocks();
    QString userId() const;
    RentalPricing::Mode currentMode() const;
    TMoneyEdit *moneyField(const char *column) const;
    QLineEdit *lineField(const char *column) const;

    TFrmFixOnther *m_more = nullptr;
    QLabel *m_status = nullptr, *m_document = nullptr, *m_overview = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QPushButton *> m_buttons;
    QString m_lastPlate, m_lastMode, m_presetPlate;
    bool m_sealed = false;
    bool m_settled = false;
    bool m_rentAsAmount = false;
    bool m_built = false;
};

// Opens an order window (a new one each time, modeless, a top-level window
// of its own): the order with that id, or a new order for -1. With a list
// (its column keyColumn holds FixNum) "上一条" / "下一条" walk it; a plate is
// put into a new order and priced.
TFrmFixInfo *OpenRentalOrder(qint64 orderId, RecordCursor *list = nullptr, int keyColumn = -1,
                             const QString &plate = {});

void registerRentalOrderScreens();

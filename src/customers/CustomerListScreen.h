#pragma once
#include "customers/CustomerQueries.h"
#include "ui/ListScreen.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "客户档案": the customer list with its query panel, new / change / delete,
// import and export; in picker mode ("选择" visible) it is the customer
// picker of the rental and sales documents.
class TFrmCustomList : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmCustomList(QWidget *parent = nullptr, bool pickerMode = false);

    bool isPicker() const { return m_picker; }
    // The filter as the panel shows it.
    CustomerQueries::CustomerFilter currentFilter() const;
    // The current row's CustomID / CustomCode (invalid / empty without one).
    QVariant currentId() const;
    QString currentCode() const;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnImportClick();

    // Openers of the account screens ("充值提现" mode 1, "积分兑换" mode 2,
    // "积分清理") and the SMS sender, set by the areas that offer them; a
    // button whose opener is not set stays disabled.
    static std::function<void(QWidget *, qint64 customId, int mode)> &topUpOpener();
    static std::function<void(QWidget *)> &pointsClearingOpener();
    static std::function<void(QWidget *, TFrmCustomList *list)> &smsOpener();

signals:
    // Picker mode: a row was chosen (double click or "选择").
    void picked();

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void rowActivated(int row) override;
    void prepareFirstShow() override;
    void updateButtons() override;

private:
    bool m_picker = false;
    QCheckBox *chkDate = nullptr;
    QDateEdit *dtFrom = nullptr;
    QDateEdit *dtTo = nullptr;
};

// The customer picker: the list in picker mode, modal. True when a
// customer was chosen; its code and id are returned.
bool PickCustomer(QWidget *parent, QString *customCode, qint64 *customId = nullptr);

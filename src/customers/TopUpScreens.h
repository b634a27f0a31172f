#pragma once
#include "customers/TopUpService.h"
#include "ui/ListScreen.h"
#include "ui/LoggedDialog.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class TMoneyEdit;

// "充值提现" (mode 1: points and / or money, a negative amount withdraws)
// and "积分兑换" (mode 2: points for gifts).
class TFrmChongzhiDuihuan : public QDialog {
    Q_OBJECT
public:
    TFrmChongzhiDuihuan(qint64 customId, int mode, QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    qint64 customId() const { return m_customId; }
    // "查询": finds the customer by code or telephone; false (and told)
    // when there is none.
    bool search();
    void loadCustomer(qint64 customId);
    // The points a chosen gift and quantity need.
    void updateGiftPoints();
    TopUpService::TopUp collect() const;
    // "保存" / "保存|打印". The window closes after a save attempt, except
    // when the receipt was cancelled (nothing was written then).
    bool save(bool print = false);

    template <typename W>
    W *field(const char *name) const { return findChild<W *>(QString::fromLatin1(name)); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showBalances(const TopUpService::Balances &read);
    int m_mode;
    qint64 m_customId = 0;
    bool m_logged = false;
    QString m_tel;
};

// "积分清理".
class TFrmJifenClear : public TLoggedDialog {
    Q_OBJECT
public:
    explicit TFrmJifenClear(QWidget *parent = nullptr);
    // "清理"; true when customers were cleared.
    bool clear();
    template <typename W>
    W *field(const char *name) const { return findChild<W *>(QString::fromLatin1(name)); }

private:
    int method() const;
};

// "消费明细": the account journal of the customers.
class TFrmCustomListXiaofei : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmCustomListXiaofei(QWidget *parent = nullptr);
    void showCustomer();
    void privilegedPrint();

protected:
    void prepareFirstShow() override;
    void buildConditions(FilterBuilder &f) const override;
    void rowActivated(int row) override;
    void updateButtons() override;
    void afterQuery() override;
};

// Opens the top-up screen modally (customer id 0: none loaded yet).
void OpenTopUp(QWidget *parent, qint64 customId, int mode);
void OpenPointsClearing(QWidget *parent);

// Registers the screens and wires the customer list's buttons.
void registerTopUpScreens();

#pragma once
#include "trade/ReceiptQueries.h"
#include "ui/ListScreen.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QMenu;

// "收付查询": the journal rows of rental orders, purchases and sales, with
// their totals by means of payment, ticks and the batch print and
// reconciliation. Opened from the rental menu ("收款查询") and the sales
// menu ("收付款查询").
class TFrmSellShouFuChaXun : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmSellShouFuChaXun(QWidget *parent = nullptr);

    // The filter as the panel shows it now.
    ReceiptQueries::ReceiptFilter currentFilter() const;
    // Keys of the ticked rows in list order.
    QVariantList tickedKeys();
    // Runs a batch entry of "打印对账" over the ticked rows. False when it
    // did not run (no right, nothing ticked).
    bool runBatch(ReceiptQueries::ReceiptBatch action);
    void clearAll();
    void toggleFilterPanel();
    QLabel *totalsLabel() const { return m_totals; }
    void fillGridMenu(QMenu *menu) override;

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void prepareFirstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *accountField(const QString &objectName, const QString &caption, int kind);
    void addBatchEntries(QMenu *menu);
    QLabel *m_totals = nullptr;
    QLineEdit *m_cash = nullptr;
    QLineEdit *m_bank = nullptr;
};

// "约定收付款": purchase and sales documents with what is still owed and
// the agreed date of the next collection or payment; opens with the
// documents due within the look-ahead (system parameter 29).
class TFrmYueDingSFChaXun : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmYueDingSFChaXun(QWidget *parent = nullptr);

    ReceiptQueries::AgreedFilter currentFilter() const;
    void runQuery() override;
    // "单据详情": the current document.
    void openCurrent();
    // "余款处理": the collection or payment of the current document's rest,
    // then the list read again. False when nothing was opened.
    bool settleRest();
    void clearAll();
    void toggleFilterPanel();
    QLabel *totalsLabel() const { return m_totals; }

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void prepareFirstShow() override;
    void rowActivated(int row) override;
    void updateButtons() override;

private:
    int currentRow() const;
    QDate m_today;
    QLabel *m_totals = nullptr;
};

void registerReceiptScreens();

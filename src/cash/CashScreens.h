#pragma once
#include "ui/ListScreen.h"
#include "ui/StatScreen.h"

// The journal's work-area screens: the query with reconciliation
// ("明细对账"), the account balances ("账务余额") and the statistics
// ("账务统计").

// "明细对账": every journal row with the names of its people and accounts;
// rows are ticked in the selection column for the batch print and the
// batch reconciliation.
class TFrmShouFuChaXun : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmShouFuChaXun(QWidget *parent = nullptr);
    // "批量打印", "批量对账", "批量反对账"; false when nothing was ticked or
    // the database refused.
    bool batchPrint();
    bool batchReconcile(bool on);
    QLabel *totalsLabel() const { return m_totals; }

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;

private:
    QVariantList tickedOrTell();
    QLabel *m_totals;
};

StatScreenDesc balanceScreen();      // "账务余额" (TFrmZhangwuYuE)
StatScreenDesc statisticsScreen();   // "账务统计" (TFrmShouFuSum)

// Registers the journal's screens with the main window.
void registerCashScreens();

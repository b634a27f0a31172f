#pragma once
#include "ui/StatScreen.h"

// The three pay screens: pay rows with the run ("提成核算"), commission
// details ("提成明细") and reward and penalty lines ("奖惩查询").
StatScreenDesc payRowsDesc();
StatScreenDesc commissionDetailsDesc();
StatScreenDesc rewardLinesDesc();

class TFrmPersonCale : public TStatScreen {
    Q_OBJECT
public:
    explicit TFrmPersonCale(QWidget *parent = nullptr);
    // "核算": asks before replacing a calculated month; true when it ran.
    bool calculate();
    int selectedYear() const;
    int selectedMonth() const;

protected:
    void afterQuery() override;

private:
    bool m_offerRun = true;
};

void registerPayrollScreens();

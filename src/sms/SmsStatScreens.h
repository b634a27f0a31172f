#pragma once
#include "ui/StatScreen.h"

// "短信统计": messages counted per month, per sender or per kind, with a
// column per day of the month and the "合计" row last.
class TFrmMsginfoSum : public TStatScreen {
    Q_OBJECT
public:
    explicit TFrmMsginfoSum(QWidget *parent = nullptr);

    // "清空": both dates today, the grouping "年月", no sender, no kind.
    void btnClearClick();

private:
    void groupingChanged();
};

void registerSmsStatScreens();

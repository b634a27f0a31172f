#pragma once
#include "ui/ListScreen.h"

class QLineEdit;

// "报表设计": the register of the report templates of the Report folder.
// Opening adds a row for every template file without one; the height column
// ("报表高度(厘米)") is edited in the grid and saved on closing; "设计" opens
// the designer on the current template, "预览" previews it.
class TFrmRepEdit : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmRepEdit(QWidget *parent = nullptr);
    QLineEdit *filterEdit() const { return m_filter; }
    QString currentReport() const;
    void design();
    void preview();
    // "关闭": the typed heights are saved (a failure does not keep the
    // screen open), then the screen closes.
    void closeScreen();

protected:
    void prepareFirstShow() override;
    void buildConditions(FilterBuilder &f) const override;
    void rowActivated(int row) override;
    bool savePendingEdits() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *m_filter;
};

void registerPrintingScreens();

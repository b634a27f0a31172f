#pragma once
#include "stock/StockQueryScreens.h"
#include "stock/Stocktake.h"
#include "ui/ListScreen.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QWidget;

// "库房盘点": counts a warehouse on a day, takes the counted quantities and
// costs in the grid (held until "保存数据") and applies gains and losses.
class TFrmStorePandian : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmStorePandian(QWidget *parent = nullptr);

    QComboBox *cbStore = nullptr;
    QDateTimeEdit *dtPDDate = nullptr;
    GoodsFilterInputs goods;
    QCheckBox *chkChanged = nullptr;   // "只显示变动数据"

    void btnPandianClick();
    void runQuery() override;          // "查询"
    void btnSaveClick();               // "保存数据"
    void btnApplyClick();              // "盘盈盘亏"
    void btnListClick();               // "盘点记录"
    std::optional<Stocktake::Count> shownCount() const { return m_count; }

protected:
    void prepareFirstShow() override;
    bool savePendingEdits() override;
    void updateButtons() override;

private:
    qint64 storeId() const;
    void setCountOpen(bool editable);
    std::optional<Stocktake::Count> m_count;
};

// "盘点记录": the counts made, newest first.
class TFrmPandianlist : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmPandianlist(QWidget *parent = nullptr);
    QComboBox *cbStore = nullptr;

protected:
    void prepareFirstShow() override;
    void buildConditions(FilterBuilder &f) const override;
};

// Opens the stocktaking list modally.
void OpenStocktakeList(QWidget *parent = nullptr);

void registerStocktakeScreens();

#pragma once
#include "trade/LineDocument.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class TMoneyEdit;

// The line entry of every line-document kind ("销售商品明细", "采购入库明细",
// ...): goods number looked up, condition (fixed "完好" where the kind says
// so), quantity stored with the kind's sign, the kind's price pair, remark,
// and the stock figures of the document's warehouse. A transfer's entry
// ("调拨单明细") also has the in condition and shows the stock of both
// warehouses.
class LineEntryDialog : public QDialog {
    Q_OBJECT
public:
    LineEntryDialog(const Trade::LineDocumentKind &kind, qint64 storeId, const std::optional<Trade::GridLine> &line,
                    QWidget *parent = nullptr, qint64 inStoreId = 0);
    // The line as entered (valid after accept()).
    const Trade::GridLine &line() const { return m_line; }
    // Checks in order and keeps the line; false with the message shown.
    bool take();
    bool lookUpGoods();

    QLineEdit *goodsNumber = nullptr, *quantity = nullptr, *notes = nullptr, *discount = nullptr;
    QComboBox *state = nullptr, *inState = nullptr;
    TMoneyEdit *price = nullptr, *listPrice = nullptr, *inPrice = nullptr;
    QLabel *goodsInfo = nullptr, *stockInfo = nullptr;

private:
    void readStock();
    const Trade::LineDocumentKind &m_kind;
    qint64 m_storeId;
    qint64 m_inStoreId;
    Trade::GridLine m_line;
    bool m_found = false;
};

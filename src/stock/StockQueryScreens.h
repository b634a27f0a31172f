#pragma once
#include "stock/StockQueries.h"
#include "ui/ListScreen.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

// The goods conditions the three stock screens share: number, name, model
// and a catalogue node chosen with PickGoodsCatalogue.
struct GoodsFilterInputs {
    QLineEdit *edtSelfCode = nullptr, *edtGoodsName = nullptr, *edtModel = nullptr;
    QComboBox *cbMulu = nullptr;
    StockQueries::GoodsFilter values() const;
};

// Places the four goods inputs ("商品编号", "商品名称", "型号", "商品类别" with
// its picker) through `add`.
void addGoodsInputs(TListScreen *screen, GoodsFilterInputs &g, const std::function<void(QWidget *)> &add);
// Warehouses in use, with a blank first entry.
void loadStores(QComboBox *c);

// "库房查询": quantity and value of every goods item in every warehouse in use.
class TFrmStoreChaxun : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmStoreChaxun(QWidget *parent = nullptr);
    GoodsFilterInputs goods;
    QComboBox *cbStore = nullptr;
    QCheckBox *chkInStock = nullptr;   // "只显示有库存商品"
    QLabel *lblTotals = nullptr;
    void runQuery() override;

protected:
    void prepareFirstShow() override;
};

// "商品统计": movements per goods item and warehouse over audit dates.
class TFrmStoreInOutSum : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmStoreInOutSum(QWidget *parent = nullptr);
    GoodsFilterInputs goods;
    QDateEdit *dtFrom = nullptr, *dtTo = nullptr;
    QComboBox *cbStore = nullptr, *cbClient = nullptr, *cbDepart = nullptr;
    QLabel *lblTotals = nullptr;
    void runQuery() override;

protected:
    void prepareFirstShow() override;
};

// "出入查询": every document line; in pick mode the document picker.
class TFrmGoodsCodeInoutChaXun : public TListScreen {
    Q_OBJECT
public:
    // pickKind: 0 the screen; 1 pick a purchase receipt, 3 a sales document.
    explicit TFrmGoodsCodeInoutChaXun(int pickKind = 0, QWidget *parent = nullptr);
    GoodsFilterInputs goods;
    QComboBox *cbStore = nullptr, *cbClient = nullptr, *cbDepart = nullptr, *cbKind = nullptr, *cbPrintState = nullptr,
              *cbDirection = nullptr, *cbPayState = nullptr, *cbRole = nullptr, *cbPerson = nullptr;
    QLineEdit *edtUserName = nullptr, *edtUserTele = nullptr, *edtUserAddress = nullptr, *edtNote = nullptr, *edtNotes = nullptr,
              *edtInOutNo = nullptr, *edtCustomCode = nullptr;
    QCheckBox *chkRange1 = nullptr, *chkRange2 = nullptr;
    QComboBox *cbRange1 = nullptr, *cbRange2 = nullptr;
    QDateEdit *dtFrom1 = nullptr, *dtTo1 = nullptr, *dtFrom2 = nullptr, *dtTo2 = nullptr;
    QLabel *lblTotals = nullptr;

    StockQueries::MovementFilter filter() const;
    void runQuery() override;
    void btnDetailClick();
    void btnPrivilegedPrintClick();
    void btnPickClick();
    QString pickedNumber() const { return m_picked; }
    void btnEditClick();
    void btnSettleClick();

    // The document screens register how "修改" opens a document (kind, key)
    // and how "余款处理" takes its money; the buttons stay disabled without.
    using DocumentOpener = std::function<void(int inOutType, qint64 key, QWidget *parent)>;
    using DocumentSettler = std::function<void(int inOutType, qint64 key, QWidget *parent)>;
    static void setDocumentOpeners(DocumentOpener open, DocumentSettler settle);

private:
    static DocumentOpener *openerFor(int kind, qint64 flags);
    static bool settler(int kind);
    static DocumentOpener s_opener;
    static DocumentSettler s_settler;

signals:
    void picked();

protected:
    void prepareFirstShow() override;
    void updateButtons() override;
    void afterQuery() override;
    void rowActivated(int row) override;

private:
    void applyCostRight();
    QVariant current(const QString &field) const;
    int m_pickKind;
    QString m_picked;
};

// "单据详情": one stock document, read only.
class TFrmGoodscodeInoutInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGoodscodeInoutInfo(qint64 inOutRecnum, QWidget *parent = nullptr);
    QLabel *lblKind = nullptr, *lblState = nullptr, *lblStatus = nullptr;
    QTableWidget *grid = nullptr;
    QLineEdit *field(const QString &name) const;
};

void ShowStockDocument(qint64 inOutRecnum, QWidget *parent = nullptr);
// Opens the movement query modally in pick mode (1 purchase receipts, 3
// sales documents) on the documents of a print state (2 printed, 5
// audited: the choices of "打印审核"); the chosen InOutNo, empty when none.
QString PickStockDocument(int kindChoice, QWidget *parent = nullptr, int printState = 2);

void registerStockQueryScreens();

#pragma once
#include "core/ScreenLog.h"
#include "trade/LineDocumentService.h"

#include <QDialog>
#include <QHash>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class DataGrid;
class ItemGridModel;
class RowsModel;
class TMoneyEdit;

// The line-document window of every kind: a list mode (tab) over the
// documents not yet audited and a single-document mode (modal), both with
// the same browse and edit states and buttons. The header inputs, the grid
// columns, the line entry, the rights and the texts follow the kind's
// declaration (Trade::LineDocumentKind). A failed save keeps everything the
// operator typed.
class LineDocumentWindow : public QWidget {
    Q_OBJECT
public:
    // key < 0: list mode (the documents of the kind, then a new one).
    LineDocumentWindow(const Trade::LineDocumentKind &kind, qint64 key = -1, bool edit = false, qint64 sourceKey = 0,
                       QWidget *parent = nullptr);

    const Trade::LineDocumentKind &kind() const { return m_kind; }
    bool editing() const { return m_editing; }
    QVariant currentKey() const;
    const QVector<Trade::GridLine> &lines() const { return m_lines; }
    void setLines(const QVector<Trade::GridLine> &lines);
    QWidget *input(const QString &column) const { return m_inputs.value(column); }
    QLineEdit *sourceField() const { return m_source; }

    // The buttons' work; each tells the operator its outcome.
    void addDocument();
    bool editDocument();
    bool saveDocument();
    void cancelEdit();
    bool printDocument();
    bool auditDocument();
    bool deleteDocument();
    bool loadSource(const QString &number);
    void movePrior();
    void moveNext();
    // The line grid's "列设置", "恢复列", "快速定位" and, for sales,
    // "批量折扣" (edit state only, as every line command).
    void editGridColumns();
    void resetGridColumns();
    void quickLocate();
    bool batchDiscount();
    DataGrid *grid() const { return m_grid; }
    // The line (index into lines()) under the grid's current row, -1 when none.
    int currentLine() const;
    // "退出" + caption, once however the window goes (its close button, the
    // tab's close box, the modal dialog closing).
    void writeCloseLog() { m_log.closed(); }
    // Test hook: how the document is printed (true when it reached paper).
    using PrintHook = std::function<bool(const Record &header, const QVector<Trade::GridLine> &lines)>;
    static void setPrintHook(PrintHook hook);
    // Test hook: the money step after an audit (true when it saved); none =
    // the receipt or payment dialog.
    using MoneyHook = std::function<bool(const QVariant &key, const LineDocumentService::AlsoDo &markAndAudit)>;
    static void setMoneyHook(MoneyHook hook);

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildHeader();
    void buildButtons();
    void fillCombos();
    void requery(const QVariant &goTo = {});
    void showDocument(int row);
    void showRecord(const std::optional<Record> &doc);
    void showLines();
    void updateState();
    Record collectHeader() const;
    bool validate();
    void editLine(bool add);
    bool runMoneyStep(const QVariant &key, bool markPrintedToo);
    bool printOut(const Record &doc);
    QWidget *addInput(const QString &column, const QString &caption, QWidget *w, int row, int col);
    QVariant selectedId(const QString &column) const;

    const Trade::LineDocumentKind &m_kind;
    bool m_listMode = true;
    bool m_editing = false;
    bool m_loadFailed = false;
    bool m_shown = false;
    qint64 m_openKey = -1;
    bool m_openEdit = false;
    qint64 m_openSource = 0;
    QVector<qint64> m_keys;
    int m_row = -1;
    std::optional<Record> m_loaded;
    QVector<Trade::GridLine> m_lines;
    QHash<QString, QWidget *> m_inputs;
    QHash<QString, QPushButton *> m_buttons;
    QLineEdit *m_source = nullptr;
    DataGrid *m_grid = nullptr;
    RowsModel *m_rows = nullptr;
    ItemGridModel *m_view = nullptr;
    QLabel *m_status = nullptr;
    QDateTimeEdit *m_date = nullptr;
    ScreenLog m_log;
};

// Opens a window of the kind modally on one document (the stock movement
// query's "修改"), or on a new return started from its source.
void OpenLineDocument(int inOutType, qint64 key, bool edit, qint64 sourceKey = 0, QWidget *parent = nullptr);
void OpenSalesDocument(qint64 key, bool edit, QWidget *parent = nullptr);
void OpenSalesReturn(qint64 key, bool edit, qint64 sourceKey, QWidget *parent = nullptr);
void OpenPurchaseReceipt(qint64 key, bool edit, QWidget *parent = nullptr);
void OpenPurchaseReturn(qint64 key, bool edit, qint64 sourceKey, QWidget *parent = nullptr);
// "调拨单" modally on the open transfer with that number (its out row, not
// audited yet), in edit state when `edit`; false with the message shown
// when there is none (printed and audited meanwhile, or deleted).
bool OpenTransfer(const QString &number, bool edit, bool fromOtherScreen = true, QWidget *parent = nullptr);

// "销售收款" and "采购付款" on a document (key < 0: none): the journal row
// and the document's collected amount in one transaction, with `also` (the
// print's marking and audit) in the same one. True when saved.
bool CollectSale(qint64 key, int syType = 12, const QString &title = {}, const Money &preset = {}, QWidget *parent = nullptr,
                 const LineDocumentService::AlsoDo &also = {});
bool PaySupplier(qint64 key, int syType = 11, const QString &title = {}, const Money &preset = {}, QWidget *parent = nullptr,
                 const LineDocumentService::AlsoDo &also = {});

void registerTradeScreens();

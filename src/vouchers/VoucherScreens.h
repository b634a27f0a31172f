#pragma once
#include "ui/FrmExcelInsertList.h"
#include "ui/ListScreen.h"
#include "ui/RecordEditor.h"
#include "vouchers/VoucherService.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TMoneyEdit;

// "代金券": the voucher list with its query panel, issue and change, void
// and restore (one or every listed voucher), delete, import and export.
class TFrmCashCouponInfo : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmCashCouponInfo(QWidget *parent = nullptr);

    void runQuery() override;
    QVariant currentId() const;
    VoucherService::Totals lastTotals() const { return m_totals; }
    QMenu *moreMenu() const { return m_more; }

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnImportClick();
    void voidCurrent(bool makeVoid);   // "作废" / "反作废"
    void batchAction(VoucherService::BatchAction action);

protected:
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void rowActivated(int row) override;
    void prepareFirstShow() override;
    void updateButtons() override;
    void fillGridMenu(QMenu *menu) override;

private:
    qint64 currentFlag() const;
    bool currentExpired() const;
    QList<qint64> listedIds() const;
    QDate m_today;
    QMenu *m_more = nullptr;
    QAction *m_actVoid = nullptr, *m_actRestore = nullptr, *m_actVoidAll = nullptr, *m_actRestoreAll = nullptr,
            *m_actDeleteAll = nullptr;
    QLabel *m_lblIssued = nullptr, *m_lblUsed = nullptr, *m_lblVoid = nullptr, *m_lblExpired = nullptr;
    VoucherService::Totals m_totals;
};

// "代金券添加" / "代金券修改": one voucher, or (new only) a batch typed one a
// line or given as a number range.
class TFrmCashCouponInfoEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TFrmCashCouponInfoEdit(qint64 djRecnum, QWidget *parent = nullptr);

    QTabWidget *tabs = nullptr;
    QLineEdit *edtCode = nullptr;          // "单个号码"
    QPlainTextEdit *memoCodes = nullptr;   // "批量(一行一个)"
    QLineEdit *edtPrefix = nullptr, *edtStart = nullptr, *edtEnd = nullptr;   // "批量(号码段)"
    QDateTimeEdit *dtFabu = nullptr, *dtBegin = nullptr, *dtEnd = nullptr;
    TMoneyEdit *edtMoneys = nullptr;
    QComboBox *cbDepart = nullptr, *cbJsr = nullptr;
    QLineEdit *edtNotes = nullptr;
    QListWidget *lstStores = nullptr;      // "使用范围"
    QPushButton *btnSave = nullptr, *btnClose = nullptr;

    bool canChange() const override;
    // Checks and writes; true when saved (the window then closes).
    bool save();

private:
    VoucherService::Values values() const;
    void focusOn(const QString &field);
    qint64 m_id;
};

// Opens the issue window (0: new vouchers) modally; its result.
int OpenVoucherEdit(qint64 djRecnum, QWidget *parent = nullptr);

// "代金券导入": vouchers from a spreadsheet, valid in the stores ticked.
class TFrmCashCouponInfoDao : public TFrmExcelInsertList {
    Q_OBJECT
public:
    explicit TFrmCashCouponInfoDao(QWidget *parent = nullptr);
    QListWidget *lstStores = nullptr;

protected:
    bool prepareRun(SpreadsheetImport::Options &options) override;
};

void registerVoucherScreens();

#pragma once
#include "finance/InvoiceService.h"
#include "ui/BoundEditor.h"
#include "ui/ListScreen.h"

class QLabel;

// "发票" + "添加" / "修改": one invoice of the register.
class TFrmInvoiceEdit : public TBoundEditor {
    Q_OBJECT
public:
    explicit TFrmInvoiceEdit(QWidget *parent = nullptr);
    // A new invoice (key null) or the invoice with that key; false when it
    // cannot be read (the window then never saves).
    bool openInvoice(const QVariant &key);
    // "保存打印": saves, prints the invoice and closes.
    bool saveAndPrint();
    bool canChange() const override;

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;

private:
    Record withHandler(Record record) const;
};

// Opens the edit window modally; true when the invoice was saved.
bool EditInvoice(const QVariant &key = {}, QWidget *parent = nullptr);

// "发票管理": the invoice register with its filters, ticks, single and batch
// commands, totals and import.
class TFrmFinInvoiceInOut : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmFinInvoiceInOut(QWidget *parent = nullptr);

    void addInvoice();
    void changeInvoice();
    bool deleteInvoice();
    bool printInvoice();
    bool voidInvoice();
    bool unvoidInvoice();
    // Runs a batch command over the ticked rows; the outcome is told (the
    // rows that failed named). The result is kept for lastBatch().
    bool runBatch(InvoiceService::Batch batch);
    const InvoiceService::BatchResult &lastBatch() const { return m_lastBatch; }
    void importInvoices();
    void toggleFilterPanel();

    // Prints one invoice of a batch (straight to the printer); tests replace it.
    std::function<bool(qint64 key)> batchPrinter;

protected:
    void afterQuery() override;
    void updateButtons() override;
    void rowActivated(int row) override;
    void fillGridMenu(QMenu *menu) override;

private:
    bool currentInvoice(qint64 *key, bool *voided = nullptr) const;
    bool runOnCurrent(const QString &handler, const QString &done, const std::function<void(const Database &, qint64)> &work);
    void addBatchEntries(QMenu *menu);

    QLabel *m_sums = nullptr;
    InvoiceService::BatchResult m_lastBatch;
};

void registerInvoiceScreens();

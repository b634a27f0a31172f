#pragma once
#include "core/DocumentService.h"
#include "ui/BoundEditor.h"
#include "ui/ListScreen.h"

class QLabel;
class QPushButton;

// Prints a document and marks it printed only when the print went out:
// first the refusals of Documents::markPrinted, with nothing written and no
// dialog shown for a refused print; then `out` (the dialog, preview or PDF),
// with no transaction open; then markPrinted in its own short transaction.
// Refusals and errors are told to the operator ("打印出错！" for a database
// error); true when printed and marked.
bool PrintThenMark(const Database &db, const Documents::DocumentKind &kind, const QVariant &key, const QString &userId,
                   const std::function<bool(const Record &)> &out, QWidget *parent);

// Base of the document windows (maintenance and charging records, expense
// and income documents, invoices, work plans...): a bound editor over a
// declared document kind. The number is drawn on the first save inside the
// save's transaction; a new document needs the add right, changing one the
// change right, and a locked (audited) document opens for browsing only.
// Print, audit, un-audit and red reversal go through the document service,
// which checks the right again in the database and the state in the same
// UPDATE; the operator is told when another workstation got there first.
class TDocumentEditor : public TBoundEditor {
    Q_OBJECT
public:
    explicit TDocumentEditor(const Documents::DocumentKind &kind, QWidget *parent = nullptr);

    const Documents::DocumentKind &kind() const { return m_kind; }
    // Flags of the document as loaded or last changed (0 for a new one).
    qint64 flags() const;
    bool isLocked() const { return (flags() & m_kind.lockBits) != 0; }
    QLabel *stateLabel() const { return m_state; }
    // New: the add right; edit: the change right while not locked.
    bool canChange() const override;

    // Declares the buttons: "保存" (btnSave), "保存打印" (btnSavePrint, with
    // the print right), "审核" (btnAudit), "反审核" (btnUnaudit), "关闭"
    // (btnClose). Only those asked for are made.
    enum Button { Save = 1, SavePrint = 2, Audit = 4, Unaudit = 8, Close = 16 };
    void addDocumentButtons(int buttons);

    // Each action tells the operator its outcome; true on success. Printing
    // checks first, prints (printOut), and marks the document printed only
    // after the print went out; saveAndPrint saves first.
    bool printDocument();
    bool saveAndPrint();
    bool auditDocument();
    bool unauditDocument();
    bool reverseDocument();

protected:
    std::optional<Record> readRecord(const Database &db, const QVariant &key) override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void afterLoad(const Record &record) override;
    void afterSave(const QVariant &key) override;
    void modeChanged() override;

    // Prints the document (as it is in the database) and tells the operator
    // of a failure; true only when the print or PDF went out, which is when
    // the document is then marked printed. A window without a layout prints
    // nothing and marks nothing.
    virtual bool printOut(const Record &document) { Q_UNUSED(document); return false; }
    // Work of the audit on other tables, inside the audit's transaction.
    virtual void alsoOnAudit(const Database &db, const Record &document) { Q_UNUSED(db); Q_UNUSED(document); }
    // Work of the red reversal (the negative copy), inside its transaction.
    virtual void alsoOnReverse(const Database &db, const Record &document) { Q_UNUSED(db); Q_UNUSED(document); }

    QString userId() const;

private:
    bool runAction(const QString &verb, const std::function<Record(const Database &)> &action);
    void showState();
    void updateActionButtons();

    const Documents::DocumentKind &m_kind;
    QLabel *m_state = nullptr;
};

// Base of the lists of one document kind: the state text column, and
// "打印", "审核", "反审核", "删除" on the current row, enabled by the rights
// and the row's state, each done by the document service and followed by
// a new query.
class TDocumentListScreen : public TListScreen {
    Q_OBJECT
public:
    explicit TDocumentListScreen(const Documents::DocumentKind &kind, QWidget *parent = nullptr);

    const Documents::DocumentKind &kind() const { return m_kind; }
    // The state text as a select column: stateSql(...) + " AS " + name.
    QString stateColumn(const QString &alias = QStringLiteral("a"), const QString &name = QStringLiteral("InoutName")) const;

    enum Button { Print = 1, Audit = 2, Unaudit = 4, Delete = 8 };
    void addDocumentButtons(int buttons);

    bool printCurrent();
    bool auditCurrent();
    bool unauditCurrent();
    bool deleteCurrent();

protected:
    void updateButtons() override;
    // As TDocumentEditor::printOut.
    virtual bool printOut(const Record &document) { Q_UNUSED(document); return false; }
    virtual void alsoOnAudit(const Database &db, const Record &document) { Q_UNUSED(db); Q_UNUSED(document); }
    // The current row's key and flags; false without a current row.
    bool currentDocument(QVariant *key, qint64 *flags) const;

private:
    bool runAction(const QString &verb, const std::function<void(const Database &, const QVariant &)> &action);
    const Documents::DocumentKind &m_kind;
};

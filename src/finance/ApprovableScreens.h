#pragma once
#include "finance/ApprovableDocuments.h"
#include "ui/DocumentEditor.h"
#include "ui/StatScreen.h"

class QLabel;

// The edit window of an approvable document (expense application,
// reimbursement, other income, other expense): the kind's fields and
// checks, "保存" and "保存打印" (prints the kind's template, then marks the
// document printed).
class TApprovableEdit : public TDocumentEditor {
    Q_OBJECT
public:
    TApprovableEdit(const Approvable::Kind &kind, QWidget *parent = nullptr);
    const Approvable::Kind &approvableKind() const { return m_kind; }
    // A new document (key null) or the document with that key.
    bool openDocument(const QVariant &key);

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    bool printOut(const Record &document) override;

private:
    void recomputePaid();
    const Approvable::Kind &m_kind;
};

// The list of one approvable kind: filters, state and red columns, totals,
// and "新增", "修改", "删除", "打印", "审核", "红冲" (with the money step).
class TApprovableList : public TDocumentListScreen {
    Q_OBJECT
public:
    TApprovableList(const Approvable::Kind &kind, QWidget *parent = nullptr);
    const Approvable::Kind &approvableKind() const { return m_kind; }

    void addDocument();
    void changeDocument();
    bool printDocument();
    // Prints every listed document the operator selected (all listed ones when none is).
    int printSelected();
    bool approveCurrent();
    bool reverseCurrent();

protected:
    void afterQuery() override;
    void updateButtons() override;
    void rowActivated(int row) override;
    bool printOut(const Record &document) override;

private:
    const Approvable::Kind &m_kind;
    QLabel *m_sums = nullptr;
};

// Runs the approval (reversal = false) or the red reversal of a document,
// with the money dialog first when the kind's parameter asks for it; tells
// the operator the outcome. True when done.
bool ApproveDocument(const Approvable::Kind &kind, qint64 key, bool reversal, QWidget *parent);
// Prints a document of a kind with its template; true when it was printed.
bool PrintApprovable(const Approvable::Kind &kind, qint64 key, QWidget *parent);
// Prints a document and then marks it printed (count, first printer and
// time); nothing is marked when the print failed or was cancelled.
bool PrintAndMarkApprovable(const Approvable::Kind &kind, qint64 key, QWidget *parent);

class TFrmFyShenqing : public TApprovableList {
    Q_OBJECT
public:
    explicit TFrmFyShenqing(QWidget *parent = nullptr);
};
class TFrmFyBaoxiao : public TApprovableList {
    Q_OBJECT
public:
    explicit TFrmFyBaoxiao(QWidget *parent = nullptr);
};
class TFrmShouRu : public TApprovableList {
    Q_OBJECT
public:
    explicit TFrmShouRu(QWidget *parent = nullptr);
};
class TFrmFeiyong : public TApprovableList {
    Q_OBJECT
public:
    explicit TFrmFeiyong(QWidget *parent = nullptr);
};

void EditExpenseApplication(const QVariant &key = {}, QWidget *parent = nullptr);
void EditReimbursement(const QVariant &key = {}, QWidget *parent = nullptr);
void EditOtherIncome(const QVariant &key = {}, QWidget *parent = nullptr);
void EditOtherExpense(const QVariant &key = {}, QWidget *parent = nullptr);
void EditApprovable(const Approvable::Kind &kind, const QVariant &key, QWidget *parent = nullptr);

// "费用余额".
StatScreenDesc expenseBalanceDesc();

void registerFinanceScreens();

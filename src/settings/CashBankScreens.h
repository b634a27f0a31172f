#pragma once
#include "settings/CashBank.h"
#include "ui/BoundEditor.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TMoneyEdit;
class TSimpleGrid;

// "参数基础信息": one cash or bank account. accountId 0 adds a new account to
// the category; with a list cursor the window walks the list (idColumn is
// the list's column holding KemuID).
class TFrmCanshuInitEdit : public TBoundEditor {
    Q_OBJECT
public:
    TFrmCanshuInitEdit(int kind, qint64 typeId, qint64 accountId, QWidget *parent = nullptr);
    void setList(RecordCursor *cursor, int idColumn);

    QLineEdit *codeEdit() const;
    QLineEdit *nameEdit() const;
    QPlainTextEdit *notesEdit() const;
    TMoneyEdit *moneyEdit() const;
    qint64 accountId() const { return currentKey().toLongLong(); }

    // Checks and saves; true when saved.
    bool save() { return saveRecord(); }
    // "保存|新增": saves, empties the inputs and stays for the next account.
    bool saveAndNew();
    void loadAccount(qint64 id);

protected:
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void afterLoad(const Record &record) override;

private:
    int m_kind;
    qint64 m_typeId;
};

// "科目选择": picks a cash (2), bank (3) or either (23) account.
class TFrmCashBankXuan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCashBankXuan(int kind, QWidget *parent = nullptr);
    void refresh();
    // "选择": takes the current row.
    bool choose();
    std::optional<CashBank::Account> chosen() const { return m_chosen; }
    TSimpleGrid *grid() const { return m_grid; }
    QLineEdit *searchEdit() const { return m_search; }
    QComboBox *kindFilter() const { return m_filter; }

private:
    int m_kind;
    QComboBox *m_filter = nullptr;
    QLineEdit *m_search;
    TSimpleGrid *m_grid;
    QVector<CashBank::Account> m_rows;
    std::optional<CashBank::Account> m_chosen;
};

// Opens the account window modally; true when something was saved.
bool OpenCashBankEntry(int kind, qint64 typeId, qint64 accountId, RecordCursor *list = nullptr, int idColumn = 0,
                       QWidget *parent = nullptr);
// The chooser; on a choice the box's "tag" property receives KemuID and its
// text code + "-" + name.
bool PickCashBank(int kind, QLineEdit *box);

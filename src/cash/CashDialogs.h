#pragma once
#include "cash/CashJournal.h"

#include <QDialog>
#include <QLineEdit>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class TMoneyEdit;

// The journal's entry dialogs: receipt ("收款"), other receipt ("其他收款")
// and payment ("付款"), and the account transfer ("账务转移").
//
// How a business screen takes money (rental collections, top-ups, sales,
// expenses):
//  1. It calls ShowReceiptDialog / ShowOtherReceiptDialog /
//     ShowPaymentDialog with its document's key, the journal kind (SyType),
//     the title (the entry's summary, e.g. "租赁收款"), the must-save flag,
//     the preset amount (fixed in the dialog when not zero; negative pays
//     out), and its own document change as a CashJournal::BusinessChange.
//  2. The dialog reads the business record (or shows `business` when the
//     record is not written yet) and collects the split: cash, up to three
//     banks, the customer's balance, vouchers and one other means. It
//     writes nothing while it is open.
//  3. On "保存" ONE short transaction writes the journal row and its
//     number, the balance offset with its movement, the vouchers used and
//     the caller's change (`before` runs first and may create the record and
//     fill fixNum / carCode; `after` runs last with the journal key). If any
//     of it fails, none of it remains and the dialog stays open. No window
//     is open while that transaction holds the database.
//  4. The result says whether it was saved, the amount and the journal row.
//     "关闭" returns not saved; the caller then treats the collection as
//     cancelled.
struct ReceiptRequest {
    qint64 businessKey = -1;
    int syType = CashJournal::FreeStandingKind;
    QString title;
    bool mustSave = false;
    std::optional<Money> preset;
    // Serial kind of the row's number; 0: receipts 12, payments 13.
    int numberKind = 0;
    // What the dialog shows as the business record when it does not exist
    // yet (its number may be empty until `change.before` writes it).
    std::optional<CashJournal::BusinessInfo> business;
    CashJournal::BusinessChange change;
};

struct ReceiptResult {
    bool saved = false;
    Money amount;
    qint64 journalKey = 0;
    QString number;
};

// A date and time typed as "yyyy-mm-dd hh:nn". A double click fills the
// server's time when the box holds none; on entry an invalid box shows
// "0000-00-00 00:00" to type over; leaving it invalid clears it.
class TDateTimeBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateTimeBox(QWidget *parent = nullptr);
    QDateTime dateTime() const;   // invalid when the text is no date and time
    void setDateTime(const QDateTime &dt);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

// An account box filled by the cash / bank chooser (kind 2, 3 or 23); the
// chosen account's KemuID is its "tag" property. Typing does not choose.
class TAccountBox : public QLineEdit {
    Q_OBJECT
public:
    TAccountBox(int kind, QWidget *parent = nullptr);
    qint64 accountId() const;
    void setAccount(qint64 id, const QString &text);
    void clearAccount();
    bool pick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int m_kind;
};

// The three entry dialogs share this window; the derived classes name the
// screen.
class TFrmEntryDialog : public QDialog {
    Q_OBJECT
public:
    enum class Screen { Receipt, OtherReceipt, Payment };
    TFrmEntryDialog(Screen screen, const ReceiptRequest &request, QWidget *parent = nullptr);

    Screen screen() const { return m_screen; }
    const ReceiptResult &result() const { return m_result; }
    // The entry as the inputs hold it now.
    CashJournal::JournalEntry collect() const;
    // Checks and saves (and prints with `print`); true when saved, and the
    // dialog is then accepted.
    bool save(bool print = false);
    // Looks the typed customer code or telephone up and shows the balance.
    void lookUpCustomer();

    template <typename W>
    W *field(const char *name) const { return findChild<W *>(QString::fromLatin1(name)); }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    QWidget *addPair(const QString &caption, QWidget *input, int row, int col);
    void load();
    QString verb() const;
    void writeLog(bool closing);

    Screen m_screen;
    ReceiptRequest m_request;
    ReceiptResult m_result;
    QString m_number;
    bool m_opened = false, m_closed = false;
    std::optional<CashJournal::CustomerBalance> m_customer;
    QComboBox *m_depart = nullptr, *m_man = nullptr;
    TDateTimeBox *m_date = nullptr;
    TMoneyEdit *m_amount = nullptr;
    QLabel *m_balance = nullptr;
    QVector<QWidget *> m_customerOnly;
};

class TFrmFinSyInfo : public TFrmEntryDialog {
    Q_OBJECT
public:
    explicit TFrmFinSyInfo(const ReceiptRequest &r, QWidget *parent = nullptr) : TFrmEntryDialog(Screen::Receipt, r, parent) {}
};
class TFrmOntherSyInfo : public TFrmEntryDialog {
    Q_OBJECT
public:
    explicit TFrmOntherSyInfo(const ReceiptRequest &r, QWidget *parent = nullptr) : TFrmEntryDialog(Screen::OtherReceipt, r, parent) {}
};
class TFrmFinFkInfo : public TFrmEntryDialog {
    Q_OBJECT
public:
    explicit TFrmFinFkInfo(const ReceiptRequest &r, QWidget *parent = nullptr) : TFrmEntryDialog(Screen::Payment, r, parent) {}
};

ReceiptResult ShowReceiptDialog(const ReceiptRequest &request, QWidget *parent = nullptr);
ReceiptResult ShowOtherReceiptDialog(const ReceiptRequest &request, QWidget *parent = nullptr);
ReceiptResult ShowPaymentDialog(const ReceiptRequest &request, QWidget *parent = nullptr);
// The classic calls: business key, kind, title, must-save flag, preset
// amount (none or 0: the operator types it).
ReceiptResult ShowReceiptDialog(qint64 key, int syType, const QString &title, bool mustSave,
                                const std::optional<Money> &preset, QWidget *parent = nullptr);

// "账务转移".
class TFrmChangeSyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmChangeSyInfo(QWidget *parent = nullptr);
    CashJournal::Transfer collect() const;
    bool save(bool print = false);
    template <typename W>
    W *field(const char *name) const { return findChild<W *>(QString::fromLatin1(name)); }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    bool m_opened = false, m_closed = false;
};

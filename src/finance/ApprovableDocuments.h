#pragma once
#include "cash/CashJournal.h"
#include "core/DocumentService.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

// Documents that are saved, printed, approved ("审核") with a money step and
// sometimes cancelled by a red reversal ("红冲") that adds a negative "-HC"
// copy: expense applications and reimbursements, other income and other
// expenses, all rows of qtsk. Each kind is declared once (its document kind
// for the document service, its journal kind and direction, the parameter
// that turns the money step on, the wording of its messages); the rules
// below serve every kind alike. No widgets: refusals are RuleErrors, input
// problems InputErrors naming the column.
namespace Approvable {

enum InOutType { OtherIncome = 0, OtherExpense = 1, ExpenseApplication = 2, Reimbursement = 3 };

// qtsk, declared once.
const TableDef &table();

struct Kind {
    Documents::DocumentKind doc;
    int inOutType = 0;
    QString caption;             // "费用申请": window captions, log module
    int titleDictionary = 0;     // dictionary item of the titles
    int syType = 0;              // journal kind of the money step
    int direction = CashJournal::Payment;
    int moneyParam = 11;         // system parameter that turns the money step on
    bool moneyWhenZero = false;  // the step runs for a zero amount too
    QString paidColumn;          // the amount the money step takes
    QStringList negatedColumns;  // negated on the red copy
    QString selfColumn;          // the person who may not approve his own document
    QString selfMessage;         // "不能审核申请人为自己的单据!"
    QString auditTitle;          // "费用申请付款"
    QString reverseTitle;        // "费用申请红冲付款"
    QString moneyCancelled;      // said when the money dialog was not saved
    bool moneyCancelledIsError = false;
    QString templateName;        // "费用申请单.rmf"
    // Input messages.
    QString titleMissing, personMissing, amountInvalid, methodMissing;
    QString personColumn;        // applicant (SellMan) or handler (SellMan)
    bool needsDocumentType = false;
};

const Kind &expenseApplication();
const Kind &reimbursement();
const Kind &otherIncome();
const Kind &otherExpense();
const Kind &kindOf(int inOutType);

// The system parameters the rules read: the money step (10 or 11 by kind)
// and no approving one's own document (30).
struct Settings {
    bool moneyStep = false;
    bool noSelfApproval = false;
};

// ---- saving

// Reimbursements: the amount paid out is the amount less the offset, each
// counted only when given; none when the result is 0.
std::optional<Money> paidAmount(const std::optional<Money> &amount, const std::optional<Money> &offset);

// The checks of the edit window in its order, each an InputError naming
// the column. `handlerChosen`: a handler (ZDMan on applications, the
// receiver or payer on income and expenses) is selected.
void validate(const Kind &kind, const Record &doc);

// Saves in one transaction with the number drawn in it. Fills the kind's
// defaults first: the handler (ZDMan) is the operator when none is chosen,
// the partner 0 is none, and a reimbursement's paid amount follows the
// amount and the offset. A document approved meanwhile is refused.
Documents::SaveResult save(const Database &db, const Kind &kind, const std::optional<Record> &loaded, Record current,
                           const QString &userId);

// Marks printed: the count goes up, the first printer and time stay.
Record markPrinted(const Database &db, const Kind &kind, qint64 key, const QString &userId);
// Deletes a document not approved (logged "删除" + noun + number).
void remove(const Database &db, const Kind &kind, qint64 key, const QString &userId);

// ---- approval and red reversal

// What an approval or reversal will do, read before the money dialog opens
// (nothing written): the document, whether the money step runs and with
// what amount. Throws the refusals in the order the operator is told them.
struct Plan {
    Record document;
    QString number;
    bool pay = false;
    Money amount;
};
Plan planAudit(const Database &db, const Kind &kind, qint64 key, const QString &userId, const Settings &settings);
Plan planReverse(const Database &db, const Kind &kind, qint64 key, const Settings &settings);

// The approval as one conditional UPDATE (printed, not approved, not red),
// refusing the operator's own document when the settings say so. Runs in
// the caller's transaction when there is one (the money dialog's).
Record audit(const Database &db, const Kind &kind, qint64 key, const QString &userId, const Settings &settings);

// The red reversal: bit 4 set on the document by a conditional UPDATE and
// its negative copy inserted (number + "-HC", the handler the operator,
// every state and print column copied). Returns the copy.
struct Reversal {
    Record original;
    Record copy;
};
Reversal reverse(const Database &db, const Kind &kind, qint64 key, const QString &userId);

// The document changes as the money dialogs run them inside the journal
// row's transaction. `out` receives the result once written; a refusal is
// also kept in `refusal` so that the caller need not say more.
CashJournal::BusinessChange auditChange(const Kind &kind, qint64 key, const QString &userId, const Settings &settings,
                                        Record *out, QString *refusal = nullptr);
CashJournal::BusinessChange reverseChange(const Kind &kind, qint64 key, const QString &userId, Reversal *out,
                                          QString *refusal = nullptr);

// Without a dialog: the approval or reversal with its journal row in one
// transaction (the entry as a money dialog would collect it).
Record auditWithEntry(const Database &db, const Kind &kind, qint64 key, const QString &userId, const Settings &settings,
                      CashJournal::JournalEntry entry);
Reversal reverseWithEntry(const Database &db, const Kind &kind, qint64 key, const QString &userId,
                          CashJournal::JournalEntry entry);

// ---- lists

// Every qtsk column of the kind (alias a) with the state text (StateName),
// the red mark (RedName), and the names of payment method, document type,
// partner, department and people.
QString listSelect(const Kind &kind);
// The state text "未打印未审核" ... and "红冲单" as the lists show it.
QString stateText(qint64 flags);
// The values a printed document shows: title, payment method, number,
// amounts, content, remark, date ("yyyy-MM-dd"), the people, partner,
// department and document type by their names.
QVariantMap printHeader(const Database &db, const Kind &kind, qint64 key);

// ---- expense balances

enum BalanceDateKind { ByDocumentDate = 0, ByPrintDate = 1, ByCheckDate = 2 };
struct BalanceFilter {
    QDate from, to;
    int dateKind = ByDocumentDate;
    qint64 departId = -1;
    QString staffCode;
    QString departScope;      // the operator's DepartScopeFilter on the staff's department; empty = all
};
struct BalanceRow {
    QString code, name, tel, departName;
    Money initMoney;      // 上期期初
    Money ywMoney;        // 申请金额
    Money skMoney;        // 抵扣金额
    Money yue;            // 申请余额
    Money oldReimbursed, oldPaid;   // 上期报销, 上期实报
    Money reimbursed, paid;         // 报销金额, 实报金额
    Money totalReimbursed, totalPaid;
};
QVector<BalanceRow> balances(const Database &db, const BalanceFilter &filter);

} // namespace Approvable

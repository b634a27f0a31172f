#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

// The cash and bank journal (FinSyInfo): every receipt and payment of the
// shop is one row that splits its amount over a cash account, up to three
// bank accounts, the customer's stored balance, cash vouchers and one other
// means of payment. Account balances are never stored; they are computed
// here from the accounts' opening amounts and the journal.
namespace CashJournal {

// SyInout
enum Direction { Receipt = 0, Payment = 1 };

// SyType: the business the row belongs to.
enum Kind {
    DepositKind = -1,      // "定金收款" (written elsewhere, only listed)
    RentKind = 0,          // rental collections, settlements, deposits, refunds
    LongRentKind = -2,     // "租金收款(长租)" (written elsewhere)
    AffiliationKind = -3,  // "挂靠付款" (written elsewhere)
    TopUpKind = 1,         // customer top-up and withdrawal
    OtherMoneyKind = 2,    // other income (receipt) / other expense (payment)
    ExpenseApplyKind = 3,
    ReimburseKind = 4,
    PurchaseKind = 11,
    SaleKind = 12,
    FreeStandingKind = 100,
    TransferKind = 200,
};

// Serial kinds of the journal numbers (NewDanCode).
enum NumberKind {
    ReceiptNumber = 12,    // receipt and other receipt
    PaymentNumber = 13,
    OffsetNumber = 15,     // the balance movement of a balance offset
    TransferNumber = 21,
    SaleNumber = 26,
    PurchaseNumber = 27,
};

// Print kinds of the journal's bills.
enum PrintKind { ReceiptPrint = 14, PaymentPrint = 15, TransferPrint = 16 };

// FinSyInfo, declared once.
const TableDef &table();

// The name the query screens give a kind ("租金收款", "账务转出", ...).
QString kindName(int syType, int direction);
// The same as a select expression over the journal alias `a`.
QString kindNameSql();
// The summaries (ComeNote) callers pass as a title, as the lists offer them.
const QStringList &summaries();
// Print kind of a row printed by the reconciliation's batch print; 0 for
// rows the batch leaves out (purchases and sales).
int batchPrintKind(int syType, int direction);

// An account slot of an entry: the account (CanshuInit.KemuID, 0 = none
// chosen) and its part of the amount (none = not an amount).
struct AccountPart {
    qint64 accountId = 0;
    std::optional<Money> amount;
    bool chosen() const { return accountId > 0; }
};

// One journal row as an entry dialog collects it. Parts and the amount are
// empty when the operator typed no amount there.
struct JournalEntry {
    int direction = Receipt;
    int syType = FreeStandingKind;
    qint64 fixNum = -1;          // the business record's key; -1 free-standing
    QString carCode;             // its number ("业务单号")
    QString customCode;
    qint64 customId = 0;         // the customer found for customCode (balance offset)
    QString userName;
    qint64 departId = 0;
    qint64 clientId = 0;
    QString syMan;               // cashier or payer (staff code, else the operator's id)
    QString inputMan;            // operator
    QDateTime syDate;            // invalid: no date entered (the server's time is used)
    std::optional<Money> amount;
    AccountPart cash;
    std::array<AccountPart, 3> banks;
    std::optional<Money> balanceOffset;   // HYMoney
    QString voucherCodes;
    std::optional<Money> voucherMoney;
    QString otherName;
    std::optional<Money> otherMoney;
    QString notes;
    QString comeNote;

    // Filled by post().
    qint64 key = 0;
    QString number;
};

// Wording of the messages: the receipt screens say "收银", the payment
// screen "付款".
enum class Wording { Receipt, Payment };

// The checks of an entry dialog in the dialog's order; the first failure
// is an InputError naming the column (DepartID, SyDate, SyMan, SumMoneys,
// CashID / CashMoney, BankID / BankMoney, BankID2 ..., HYMoney,
// DJQCodeList, OnthName; the breakdown mismatch names SumMoneys).
// `shownBalance` is the customer's balance as the dialog shows it (none:
// no customer), checked against the balance offset; `checkVouchers`
// (system parameter 7 = 1) asks CheckCashCoupon about the vouchers.
void validate(const Database &db, const JournalEntry &entry, Wording wording, const std::optional<Money> &shownBalance,
              bool checkVouchers);

// The caller's own document change, written in the journal row's
// transaction. `before` runs first and may create the business record and
// fill entry.fixNum / carCode; `after` runs last with the journal key and
// number set. Either may throw to refuse: nothing of the entry remains.
struct BusinessChange {
    std::function<void(const Database &, JournalEntry &)> before;
    std::function<void(const Database &, const JournalEntry &)> after;
};

// Writes an entry in one transaction: the caller's `before`, the journal
// row (its accounts locked against deletion), its number (NewDanCode of
// `numberKind`, the row key when none), the balance offset (a CustomInfo_Xf
// movement and a relative update of the customer found by key that refuses
// to take the balance below zero, "客户余额不足！"), the vouchers used
// (UseCashCoupon) and the caller's `after`. Any failure rolls back all of it.
// Returns the entry with key and number.
JournalEntry post(const Database &db, JournalEntry entry, int numberKind, const BusinessChange &change = {});

// The business record an entry dialog opens for, by kind: rental order
// (SyType 0 or less), customer account movement (1), other income or
// expense (2: with the partner's name), expense application or
// reimbursement (3, 4: with the staff member's name).
struct BusinessInfo {
    QString number;
    QString customCode;
    QString userName;
    qint64 departId = 0;
};
std::optional<BusinessInfo> readBusiness(const Database &db, qint64 key, int syType);

// A customer by code or telephone (stopped customers are not found).
struct CustomerBalance {
    qint64 id = 0;
    QString code;
    QString name;
    Money balance;
};
std::optional<CustomerBalance> findCustomer(const Database &db, const QString &codeOrTel);

// ---- account transfer

struct Transfer {
    qint64 departId = 0;
    QDateTime date;              // invalid: not entered
    QString man;                 // "转移人员"
    QString inputMan;
    std::optional<Money> amount;
    qint64 outAccount = 0;       // picked with the chooser; 0 = none
    qint64 inAccount = 0;
    QString summary;
    QString notes;
};
// "请选择服务门店！", "请输入转移日期！", "请选择转移人员！", "请输入转移金额！",
// "请选择转出科目！", "请选择转入科目！" as InputError.
void validateTransfer(const Transfer &t);
struct TransferResult {
    qint64 outKey = 0;
    qint64 inKey = 0;
    QString number;
};
// The out row (payment) and the in row (receipt) under one number, in one
// transaction. Each account's part goes to the cash slot for a cash account
// and to the first bank slot otherwise.
TransferResult postTransfer(const Database &db, const Transfer &t);

// ---- reconciliation

// Marks the rows reconciled by the operator now / clears the marks, in one
// transaction. Returns the rows changed.
int reconcile(const Database &db, const QVariantList &keys, const QString &userId);
int unreconcile(const Database &db, const QVariantList &keys);

// ---- journal query

// Every journal column with the names of the kind (TypeName), the
// direction (SFname "收款" / "付款"), the people, the department and the
// accounts, and the three bank parts together (BankAll). No WHERE
// conditions, no ORDER BY; the journal's alias is `a`.
QString querySelect();
// The kinds and directions of journal rows by key.
QVector<std::pair<int, int>> kindsOf(const Database &db, const QVariantList &keys);

// ---- balances

// Date kinds of the balance and query screens.
enum DateKind { BySyDate = 0, ByInputDate = 1, ByPrintDate = 2, ByReconcileDate = 3 };
QStringList dateKindCaptions();       // "账务日期", "制单日期", "打印日期", "对账日期"
QString dateColumn(int dateKind);     // "a.SyDate" ...

struct BalanceFilter {
    QDate from, to;
    int dateKind = BySyDate;
    qint64 cashId = -1;
    qint64 bankId = -1;
    bool cash = true;                 // "现金" ticked
    bool bank = true;                 // "银行" ticked
};
struct BalanceRow {
    qint64 id = 0;
    QString code, name;
    int kind = 0;
    Money init;       // InitMoney
    Money earlier;    // SQInitMoney: net before the period
    Money carried;    // OldInitMoney
    Money receipts;   // SkMoney
    Money payments;   // FkMoney
    Money balance;    // Yue
};
// Every cash and bank account with its figures, computed in SQL; accounts
// whose figures are all 0 are left out. Ordered by code, name, opening.
QVector<BalanceRow> balances(const Database &db, const BalanceFilter &filter);

// ---- statistics

enum Grouping { ByMonth = 0, ByDepartment, ByKind, BySummary, ByCashier, ByReconciler };
QStringList groupingCaptions();   // "年月", "门店", "分类", "摘要", "收付款员", "对账员"

// The type filter of the query and statistics screens: caption and condition.
struct TypeChoice {
    QString caption;
    int syType;
    int direction;    // -1: either
};
// The query's list ("租金收款", "采购付款", ...); the statistics list adds
// "定金收款", "租金收款(长租)" and "挂靠付款".
const QVector<TypeChoice> &queryTypes();
const QVector<TypeChoice> &statisticsTypes();

struct StatFilter {
    QDate from, to;
    bool useDates = true;
    int dateKind = BySyDate;
    bool receipts = true, payments = true;
    qint64 departId = -1;
    qint64 clientId = -1;
    qint64 cashId = -1, bankId = -1;
    int typeIndex = -1;              // into statisticsTypes(); -1 all
    QString summary;                 // equal; empty = all
    int grouping = ByMonth;
};
struct StatRow {
    QString group;
    qint64 count = 0, receiptCount = 0, paymentCount = 0;
    Money amount, receiptAmount, paymentAmount, difference, cash, bank, offset, vouchers, other;
};
// Grouped sums of the journal within the operator's department scope (rows
// without a department count too).
QVector<StatRow> statistics(const Database &db, const StatFilter &filter);

} // namespace CashJournal

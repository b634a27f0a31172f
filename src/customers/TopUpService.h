#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

// A customer's stored value and points change only through the account
// journal CustomInfo_Xf: top-ups and withdrawals, points exchanges and
// points clearing, each row written together with its balance change.
namespace TopUpService {

enum Mode { TopUpMode = 1, ExchangeMode = 2 };
// XFtype of the journal rows.
enum XfType { RentalUse = 0, TopUpRow = 1, ExchangeRow = 2, ClearingRow = 3 };

// The customer as the top-up screen shows it.
struct Customer {
    qint64 id = 0;
    QString code, name, tel, address, sex, notes;
    qint64 type = -1;
    qint64 departId = -1;
    QDate birthDate;
    Money points;
    Money balance;
};
std::optional<Customer> loadCustomer(const Database &db, qint64 customId);
// Search by code or telephone among customers in use; the customer of that
// code first.
std::optional<qint64> findCustomer(const Database &db, const QString &codeOrTel);

// Points a gift costs (CustomInfo_Type.TypeJifen of the gift); 0 when unknown.
Money giftPoints(const Database &db, const QString &giftName);

// What the top-up screen saves.
struct TopUp {
    int mode = TopUpMode;
    qint64 customId = 0;         // the customer loaded; 0 none
    QString searchText;          // "客户编号|电话号码"
    qint64 departId = -1;        // handling department
    QString handlerText;         // the handler drop-down's shown text
    QString handlerCode;         // its staff code; empty: the operator
    QString notes;
    QDate date;
    // mode 1: points and amount given as numbers (empty: not a number)
    std::optional<Money> points;
    std::optional<Money> amount;
    // mode 2
    QString gift;
    std::optional<int> quantity;
    Money pointsNeeded;          // quantity x the gift's points
    QString userId;
};

// The screen's checks in order, as InputError naming the input
// ("edtSearch", "cbDepart", "cbHandler", "cbGift", "edtQuantity",
// "edtPoints"). Saving without a loaded customer is refused too
// ("请先查询并选择客户!"). The balances are read again into `read` (the
// screen shows them) before the checks that need them.
struct Balances {
    bool read = false;
    Money points, balance;
};
void validate(const Database &db, const TopUp &t, Balances *read = nullptr);

// Whether the money must pass the receipt dialog: mode 1, system
// parameter 9 = 1 and an amount beyond 0.0001.
bool needsReceipt(const TopUp &t, int param9);

struct Written {
    qint64 recnum = 0;
    QString code;
    Money oldPoints, pointsChange;
    std::optional<Money> oldMoney, moneyChange;
};

// Writes the journal row, its number (serial kind 15 or 16; the row key
// when none) and the balance change, on the caller's transaction. An
// exchange deducts the points in one relative update that refuses to
// overdraw ("当前积分余额不足，不能兑换!", field edtPoints); a top-up or
// withdrawal adds by a relative update (a withdrawal may go below zero).
// The old balances are the ones the update changed.
Written write(const Database &db, const TopUp &t);
// validate() and write() in one transaction of its own.
Written save(const Database &db, const TopUp &t);

// The operation-log line of a save: module and remark.
struct LogLine {
    QString module, remark;
};
LogLine logLine(const TopUp &t, const QString &customerCode, const QString &pointsText, const QString &amountText);

// ---- SMS

// Parameter 14: 1 both, 2 top-ups only, 3 exchanges only.
bool smsWanted(int mode, int param14);
// The template with every placeholder present replaced (&客户编号& ...).
struct SmsValues {
    QString customerCode, customerName;
    QVariant oldPoints, points, oldMoney, money, number;
    QString goods, company, companyTel;
};
QString smsText(const QString &templ, const SmsValues &v);
// Queues the message of a saved row into dx (kind 8 top-up, 7 exchange) for
// the customer's telephone. False when there is no template or telephone.
bool queueSms(const Database &db, qint64 recnum, int mode, const QString &customerCode, const QString &customerName,
              const QString &tel, const QString &userId);

// ---- points clearing

enum ClearMethod { ClearAll = 0, ClearHalf = 1, ClearCustom = 2 };
struct Clearing {
    int method = ClearAll;
    QString ratioText;           // the ratio field
    qint64 customType = -1;
    qint64 departId = -1;
    QString notes;
    QString userId;
};
// The ratio of a method ("1", "0.5", else the typed text).
QString ratioFor(int method, const QString &typed);
// "积分清零", "积分对半清理", "积分清理" + ratio x 100 + "%".
QString defaultNote(int method, const Money &ratio);
// Checks ("请输入自定义比例..", "输入自定义比例不能大于1.." as InputError on
// edtRatio), then cuts each selected customer's points by the ratio: per
// customer one transaction that reads the points under a row lock, writes
// the journal row and lowers the balance relatively. "没有可清理的数据.." as
// RuleError when no customer holds points. Returns the customers cleared.
int clearPoints(const Database &db, const Clearing &c);

// ---- journal list

// The journal list's select (no WHERE conditions beyond the join, no ORDER BY).
QString journalSelect();
QStringList typeNames();   // "租车消费", "充值提现", "积分兑换", "积分清理"

} // namespace TopUpService

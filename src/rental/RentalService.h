#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"
#include "rental/RentalPricing.h"
#include "rental/RentalTable.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

// The rental order's server-side work: saving, state changes, collections,
// return and settlement, deposit refunds and print marking. Each function
// runs in one transaction (a savepoint inside the caller's), reads the
// operator's rights from the database at that moment, and refuses with a
// RuleError (InputError when a field is to blame) whose text is meant for
// the operator. No widgets.
namespace RentalService {

// ---------------------------------------------------------------- look-ups

struct VehicleInfo {
    QString plate, name, typeName, chargingTypeName;
    Money deposit;
    RentalPricing::VehiclePrices prices;
};
// The vehicle with that plate (trimmed), with its type and charging type as
// their dictionary texts; empty when there is none.
std::optional<VehicleInfo> lookupVehicle(const Database &db, const QString &plate);

// The unit prices of a vehicle for a customer: with `useDiscount` (system
// parameter 19) and a customer number, the customer's discount applies.
RentalPricing::UnitPrices priceVehicle(const Database &db, const VehicleInfo &vehicle, RentalPricing::Mode mode,
                                       const QString &customCode, bool useDiscount, int shownDecimals = 2);

// An order that holds a vehicle: not returned, not void, a rental order
// (FixType 0 or 2), its period (the renewed end when renewed) overlapping.
struct Clash {
    qint64 id = 0;
    QString number, customer;
    QDateTime begin, end;
};
// Open orders of the plate whose period overlaps [begin, end); the order
// `exceptId` itself is left out.
QVector<Clash> clashes(const Database &db, const QString &plate, const QDateTime &begin, const QDateTime &end,
                       qint64 exceptId = -1);
// "车辆 <plate> 在该租期内已有未还车的租赁单 <numbers>" + the question or
// the refusal.
QString clashQuestion(const QString &plate, const QVector<Clash> &found);
QString clashRefusal(const QString &plate, const QVector<Clash> &found);

// "收押方式": how the deposit of the order was taken, from its journal
// rows of "租赁收押金" (kind 0) or of all its receipts (kind 1): each
// account, the balance offset, vouchers and other means with their amounts
// ("前台现金300.00,工商银行基本户200.00"); withAmounts 1 gives the names only.
// Empty when nothing was taken.
QString fn_ShouKuanTypeInfo(const Database &db, const QString &orderNumber, int kind = 0, int namesOnly = 0);

// The order row; empty when there is none.
std::optional<Record> load(const Database &db, qint64 id);
std::optional<Record> loadByNumber(const Database &db, const QString &number);

// The order's terms as stored, for the charge proposal at the return.
RentalPricing::Terms termsOf(const Record &order);

// ---------------------------------------------------------------- save

// The columns the order window writes; every other column belongs to the
// order's life (collections, return, settlement, refunds, states).
const QStringList &windowColumns();

struct SaveRequest {
    // The window's values over carRepInfo(). A new order has no FixNum; an
    // existing one carries FixNum and the RowVer it was loaded with.
    Record order;
    // The operator answered yes to the double-booking question.
    bool bookAnyway = false;
};

struct SaveResult {
    bool saved = false;           // false: clashes wait for the operator's answer
    qint64 id = -1;
    QString number;
    bool created = false;
    qint64 rowVersion = 0;
    QVector<Clash> clashes;
    QString message() const;      // "保存成功！单号为: ZL…" for a new order, else "保存成功！"
};

// P_RepZulinInfoSave. Checks (InputError naming the column): store
// "请选择服务门店！", customer name "请输入客户名称！", mobile phone
// "手机号码必须输入！", plate "请选择车辆信息！" (and a plate no vehicle has),
// period "请输入正确的租车期限！" (also an end before the begin), included
// hours "请输入可用小时！" and minutes "请输入可用分钟！"; per use an empty
// number of uses is 1. Prices of other modes are stored empty.
// A new order: InputMan = the operator, the order date the server's time
// when none, a number drawn from serial kind 1. An existing order: refused
// when another save changed it since it was loaded (RowVer), when sealed
// and the operator lacks CanEditSealedRental, when settled and the vehicle,
// prices, mode, period or deposit differ, and when the deposit was taken
// and differs.
// A new open order, or one whose vehicle or period changes, locks the
// vehicle row and looks for clashes: with system
// parameter 37 on they are refused; otherwise, unless bookAnyway, nothing is
// saved and the result lists them.
// Also: SumMoneys follows the rent due until the return, SumQKMoney and
// SyYajinMoney follow; QucheDate is the period's begin once it has begun; a
// later end on a picked-up order is a renewal (XuzuDate, XuzuEndDate,
// XuzuMan, and a change-log line); a YdCarCode takes up that reservation
// (it is sealed) and its deposit (YjYajinMoneys).
SaveResult P_RepZulinInfoSave(const Database &db, const SaveRequest &request, const QString &userId);

// ---------------------------------------------------------------- states

enum class StateChange { Audit, Unaudit, Seal, Unseal, Void, Restore };
// "审核成功！", "反审核成功！", "封单成功！", "反封单成功！", "作废成功！", "反作废成功！"
QString stateChangeMessage(StateChange change);

// Runs a state change with the right of the order screen read now: audit
// and un-audit CanAuditRental, seal and unseal CanSealRental, void and
// restore CanDeleteRental ("你没有权限操作此功能！"). A sealed order refuses
// everything but unsealing, and unsealing needs CanEditSealedRental too
// ("已经封单不能在修改！"). The update holds only while the order is still in
// the state the change expects. Logs "审核租赁单号：" + number etc. (menu
// "租赁单"). Returns the order after the change.
Record changeState(const Database &db, qint64 id, StateChange change, const QString &userId);
// The same change under another right (a batch action's), read now instead
// of the order screen's; the order's own rules (seal, state) still hold.
Record changeState(const Database &db, qint64 id, StateChange change, const QString &userId, int right);

// P_RepZulinInfoDel: deletes the order with its change log, pictures,
// follow-up visits and consumption row; needs CanDeleteRental; a sealed
// order is refused. Journal rows stay (they are money that moved). Logs
// "彻底删除租赁单号：" + number.
void P_RepZulinInfoDel(const Database &db, qint64 id, const QString &userId);
// The same under another right (a batch action's) instead of CanDeleteRental.
void P_RepZulinInfoDel(const Database &db, qint64 id, const QString &userId, int right);

// Deletes the order's pictures (ImgDataInfo, Flag 0) under the right given,
// read now; returns how many went. A missing order is a RuleError.
int deleteOrderPictures(const Database &db, qint64 id, const QString &userId, int right);

// A line of the order's change log (SFlag 0) with the operator, the
// server's time and this computer's name.
void addChangeNote(const Database &db, qint64 id, const QString &userId, const QString &note);

// ---------------------------------------------------------------- collections
//
// The receipt dialog runs these inside its own transaction, after writing
// its journal row: the order's update and the journal row commit or roll
// back together.

struct CollectionResult {
    Money amount;
    qint64 rowVersion = 0;
};

// The checks before the dialog opens (also run again by the apply
// functions): right, seal, void; the rent shown must equal the stored rent
// ("应收租金金额不符，请重新保存后再收取！").
void checkRentCollection(const Database &db, qint64 id, std::optional<Money> shownRent, const QString &userId);
// Deposit: a deposit must be shown ("请输入押金后收银！"), not taken yet
// ("已经收取押金，不能重复收取！"), equal to the stored one
// ("押金金额不符，请重新保存后再收取！"). Returns the amount to collect (0:
// nothing to collect, no dialog).
Money checkDepositCollection(const Database &db, qint64 id, std::optional<Money> shownDeposit, const QString &userId);

// Rent ("租赁收款"): SumShoukMoney + amount, LastShouMoney = amount,
// SumQKMoney recomputed; before it, the change-log line "上次收款金额：" +
// the previous amount when there was one. Amounts keep their decimals.
CollectionResult applyRentCollection(const Database &db, qint64 id, Money amount, const QString &journalNumber,
                                     const QString &userId, std::optional<Money> shownRent = {});
// Deposit ("租赁收押金"): the amount must be the order's deposit; sets bit 8
// once (a second workstation is refused).
CollectionResult applyDepositCollection(const Database &db, qint64 id, Money amount, const QString &journalNumber,
                                        const QString &userId, std::optional<Money> shownDeposit = {});

// ---------------------------------------------------------------- return and settlement

struct SettlementRequest {
    qint64 orderId = -1;
    std::optional<qint64> rowVersion;   // as loaded: refused when changed since
    QDateTime returnTime;               // invalid: the server's time
    QString returnMan;                  // empty: the operator
    QString returnNote, damageInfo;
    std::optional<Money> actualRent, overdue, damage, electricity, cleaning, returnCharge, other, discount;
    std::optional<Money> collectedNow, refundedNow;
    QDate plannedRefundDate;
    QDateTime settleTime;               // invalid: returned, not settled
    QString settler, settleNote;
};

struct SettlementResult {
    Record order;                       // as stored afterwards
    Money total;                        // SumMoneys
};

// P_RepZulinInfoSave_HCJiesuan. Needs RightReturn; refuses void orders,
// reservations and sealed orders without CanEditSealedRental. A collection
// or refund now needs the settler ("请选择结算人员！") and the settlement time
// ("请输入结算日期！"). Stores the return and the charges, SumMoneys = the
// total receivable, UsCarDay/UsCarHour/UsCarMinute = the chargeable time
// from the period's begin to the return; the collection adds to
// SumShoukMoney (as a rent collection), the refund to YTYajinMoney within the
// remaining deposit (as a deposit refund, LastYajinMoney = it). Once settled
// it records the customer's consumption (CustomInfo_Xf type 0, one row per
// order, its amount following later saves; gone when a save takes the
// settlement time back). The vehicle is free again from
// the return on. Logs "还车结算单号：" + number (menu "还车结算").
SettlementResult P_RepZulinInfoSave_HCJiesuan(const Database &db, const SettlementRequest &request, const QString &userId);

// ---------------------------------------------------------------- deposit refund

struct RefundRequest {
    qint64 orderId = -1;
    std::optional<qint64> rowVersion;
    QDate refundDate;                   // invalid: the server's time
    QString refunder;                   // empty: the operator
    QString note;
    QDate plannedDate;
    Money amount;
};

struct RefundResult {
    Money refunded;                     // YTYajinMoney afterwards
    Money remaining;                    // SyYajinMoney afterwards
    qint64 rowVersion = 0;
};

// P_RepZulinInfoSave_Tuiya. Needs RightDepositRefund; the deposit must have
// been taken ("未收取押金，不能退押金操作！"); the amount must not be negative
// and not exceed what remains ("退押金额不能大于剩余押金！"), checked by the
// update itself so two workstations together cannot refund more than the
// deposit. Logs "退还押金单号：" + number (menu "退还押金").
RefundResult P_RepZulinInfoSave_Tuiya(const Database &db, const RefundRequest &request, const QString &userId);

// ---------------------------------------------------------------- printing

enum PrintKind { ContractPrint = 0, SettlementPrint = 1, DepositRefundPrint = 6 };

struct PrintData {
    Record order;
    QString companyName, companyTel, companyAddress;
    QString priceCaption;               // "租赁金额" with the rent entered as an amount, else "租赁单价"
};

// P_ZizAdudoPrint: what a print of that kind shows. A settlement print needs
// a settled order ("未结算，不能打印！"), a deposit refund print a refund
// ("未退押金，不能打印！"); a missing order is a RuleError.
PrintData P_ZizAdudoPrint(const Database &db, qint64 id, int kind, bool rentAsAmount);

// Marks the order printed after the print succeeded: PrintNum + 1, the
// first printer and time kept, bit 1; the change-log line "打印" and the log
// "打印单号:" + number. The contract needs CanPrintRental; the settlement
// CanPrintRental or RightReturn; the deposit refund CanPrintRental or
// RightDepositRefund (the screens that print them).
Record markPrinted(const Database &db, qint64 id, int kind, const QString &userId);

} // namespace RentalService

#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class FilterBuilder;

// Cash vouchers (CashCouponInfo) and the stores each may be used in
// (DataGuanxia rows with Typeflag 1): issuing one or a batch, changing,
// voiding and restoring, deleting, the list's select, conditions and totals.
namespace VoucherService {

enum Right {
    RightAdd = 500801,      // "新增", "导入"
    RightChange = 500802,   // "修改"
    RightDelete = 500803,   // "删除"
    RightVoid = 500804,     // "作废", "反作废", "全部作废", "全反作废"
    RightDeleteAll = 500805 // "全部删除"
};

// DjFlag bits.
constexpr qint64 UsedBit = 1;
constexpr qint64 VoidBit = 2;

const TableDef &cashCouponInfo();

// The numbers of a batch.
// One a line, trimmed; blank lines are left out.
QStringList codesOfLines(const QString &text);
// prefix + every number from start to end, left-padded with "0" to the
// length of the end as typed ("7".."12" gives "07".."12"); none when the end
// is below the start. Throws InputError (fields "edtStart" / "edtEnd") when
// a bound is blank or not a number of at most 4 digits, or (field
// "edtPrefix") when the prefix is longer than 11 characters.
QStringList codesOfRange(const QString &prefix, const QString &start, const QString &end);

// What the issue window gives for every number it writes.
struct Values {
    QDateTime fabuDate;           // "发布日期"; invalid: the server's time
    std::optional<Money> moneys;  // "发行金额"
    QVariant departId;            // "发布部门"
    QString jsrMan;               // "经手人", a staff code
    QString notes;
    QDateTime beginDate, endDate;
    QList<qint64> stores;         // "使用范围"; empty: every store
};
// The checks after the numbers: "请输入发行金额!" (Moneys), "请选择经手人!"
// (JsrMan), "请选择部门!" (DepartID), as InputError naming the field.
void validate(const Values &values);

struct IssueResult {
    int added = 0;
    int skipped = 0;   // numbers already on file
};
// Issues new vouchers, all in one transaction with their store rows: a
// number already on file is skipped, or with `refuseTaken` (one number
// typed) refused with "代金券号信息重复!" before the other checks. Right
// 500801. An empty list is refused with `emptyMessage` (field "DjCode").
IssueResult issue(const Database &db, const QStringList &codes, const Values &values, const QString &userId,
                  const QString &emptyMessage = QStringLiteral("请输入代金券号!"), bool refuseTaken = false);

// The stores a voucher can be limited to: every department, by name.
struct Store {
    qint64 id = 0;
    QString name;
};
QList<Store> storeChoices(const Database &db);
// One new voucher with its store rows, inside the caller's transaction; a
// number on file is refused ("代金券号信息重复!", field DjCode).
void insertOne(const Database &db, const QString &code, const Values &values, const QString &userId);
// Changes a voucher that is neither used nor void (right 500802) with its
// store rows, in one transaction: "请输入代金券号!", "代金券号信息重复!"
// (another voucher holds the number), "该代金券已经使用..", "该代金券已经作废..".
void update(const Database &db, qint64 djRecnum, const QString &code, const Values &values, const QString &userId);

// The stores a voucher may be used in.
QList<qint64> stores(const Database &db, const QString &code);

// "该代金券已经使用.." / "该代金券已经作废.." for a voucher that may not be
// changed or voided; empty otherwise (also when it is gone).
QString lockedReason(const Database &db, qint64 djRecnum);

// "作废" / "反作废" of one voucher (right 500804), logged. Voiding needs a
// voucher neither used nor void, restoring a void one; a voucher in another
// state is refused with the reason, and a gone one with "该代金券已不存在!".
void setVoid(const Database &db, qint64 djRecnum, bool makeVoid, const QString &userId);
// "删除" (right 500803): the voucher and its store rows, in one
// transaction, logged; a used voucher is refused.
void remove(const Database &db, qint64 djRecnum, const QString &userId);

// "全部作废", "全反作废", "全部删除" over the listed vouchers, each batch in
// one transaction. Used vouchers are never voided nor deleted; only void
// ones are restored. Returns the vouchers changed.
enum class BatchAction { VoidAll, RestoreAll, DeleteAll };
int batch(const Database &db, BatchAction action, const QList<qint64> &ids, const QString &userId);

// ---- the list

// Every column plus DepartName, SyDepartName, JsrManName, SyJsrManName,
// BeginInt, EndInt and DjFlagName as of `today`, "FROM CashCouponInfo a";
// its placeholders come first, with `binds`.
QString listSelect(QVariantList *binds, const QDate &today);
// The state choice of the list: 0 "全部", 1 "未使用", 2 "已使用", 3 "已作废",
// 4 "已过期", 5 "未开始".
const QStringList &stateChoices();
void addStateCondition(FilterBuilder &f, int state, const QDate &today);

// The status bar of the list over the rows of a select.
struct Totals {
    int rows = 0;
    Money issued, used, usedRemaining, voided, expired;
};
Totals totals(const Database &db, const QString &selectSql, const QVariantList &binds);

} // namespace VoucherService

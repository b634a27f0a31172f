/*
 * Stores cash vouchers in CashCouponInfo and the stores each may be used in as DataGuanxia rows
 * with Typeflag 1. Every public writer checks the operator's right first, then the numbers and
 * values, and writes inside a TransactionGuard; the system log is written only after the commit.
 * DjFlag bit 1 marks a used voucher and bit 2 a void one. State changes are conditional UPDATE or
 * DELETE statements whose affected-row count decides success, and lockedReason is read afterwards
 * to name the refusal. The list part builds the select, the state conditions and the totals, which
 * run over that same select as a subquery with the same binds.
 */
#include "vouchers/VoucherService.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "core/FilterBuilder.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace VoucherService {

namespace {

// Module name given to every write_sys_log entry written here.
const QString kModule = QStringLiteral("代金券");
// kUsed and kVoid are both refusal texts and the values lockedReason returns; setVoid compares a
// reason against kUsed, so the texts must stay distinct.
const QString kUsed = QStringLiteral("该代金券已经使用..");
const QString kVoid = QStringLiteral("该代金券已经作废..");
const QString kGone = QStringLiteral("该代金券已不存在!");
// Declared length of DjCode in cashCouponInfo().
constexpr int kCodeLength = 60;

// Each public writer except insertOne calls this first, so a missing right is refused before any
// read or transaction.
void requireRight(const Database &db, const QString &userId, int right)
{
    if (!Documents::operatorHasRight(db, userId, right)) throw RuleError(QStringLiteral("你没有此操作的权限!"));
}

// The row's values as the window gives them, checked against the declared lengths.
QVariantList rowValues(const Database &db, const QString &code, const Values &v, const QString &userId)
{
    // Only DjCode and the trimmed JsrMan are length-checked here; a too-long value throws before
    // anything is written.
    SchemaCatalog::checkLengths(QStringLiteral("CashCouponInfo"),
                                QVariantMap{{QStringLiteral("DjCode"), code}, {QStringLiteral("JsrMan"), v.jsrMan.trimmed()}});
    // An invalid issue date falls back to the database server's time, not the client's.
    const QDateTime issued = v.fabuDate.isValid() ? v.fabuDate : db.serverNow();
    // The order matches the nine placeholders of insertOne's INSERT and the first nine SET columns
    // of update, which appends the id for its WHERE. A missing amount and a department that is not
    // a positive id are both bound as NULL.
    return {code,
            issued,
            v.moneys ? QVariant::fromValue(*v.moneys) : QVariant(),
            v.departId.isValid() && !v.departId.isNull() && v.departId.toLongLong() > 0 ? v.departId : QVariant(),
            v.jsrMan.trimmed(),
            v.notes.trimmed(),
            v.beginDate,
            v.endDate,
            userId};
}

// Replaces the voucher's store rows wholesale: old rows are deleted, then one row per store is
// inserted, so an empty list leaves none. It opens no transaction of its own; every caller runs it
// inside one.
void writeStores(const Database &db, const QString &code, const QList<qint64> &stores)
{
    Sql::exec(db, QStringLiteral("DELETE FROM DataGuanxia WHERE C_code = ? AND Typeflag = 1"), {code});
    for (qint64 store : stores)
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, ?, 1)"), {code, store});
}

// Exact match on the code as given; callers trim it first.
bool codeTaken(const Database &db, const QString &code)
{
    return !Sql::scalar(db, QStringLiteral("SELECT DjRecnum FROM CashCouponInfo WHERE DjCode = ?"), {code}).isNull();
}

// A gone voucher yields a null scalar, which becomes an empty string; callers use that empty code
// to tell "gone" from "used".
QString codeOf(const Database &db, qint64 id)
{
    return Sql::scalar(db, QStringLiteral("SELECT DjCode FROM CashCouponInfo WHERE DjRecnum = ?"), {id}).toString().trimmed();
}

// Deletes a voucher that is not used, with its store rows. False when it
// is used or gone.
bool deleteUnused(const Database &db, qint64 id, QString *code)
{
    *code = codeOf(db, id);
    // The condition keeps a used voucher (bit 1 set) from being deleted; zero rows means used or
    // gone, and the code read just before lets the caller tell which.
    if (Sql::execCount(db, QStringLiteral("DELETE FROM CashCouponInfo WHERE DjRecnum = ? AND (COALESCE(DjFlag, 0) & 1) = 0"), {id}) == 0)
        return false;
    // Another voucher of the same number cannot exist (unique index).
    Sql::exec(db, QStringLiteral("DELETE FROM DataGuanxia WHERE C_code = ? AND Typeflag = 1"), {*code});
    return true;
}

// Sets bit 2 only when neither bit 1 nor bit 2 is set, so voiding a used or already void voucher
// changes no row. Example: DjFlag 0 becomes 2, while DjFlag 1 stays 1 and counts 0 rows.
const char *kVoidSql = "UPDATE CashCouponInfo SET DjFlag = COALESCE(DjFlag, 0) | 2 WHERE DjRecnum = ? AND (COALESCE(DjFlag, 0) & 3) = 0";
// Clears bit 2 only where it is set and leaves bit 1 as it is. Example: DjFlag 2 becomes 0, while
// DjFlag 0 counts 0 rows.
const char *kRestoreSql = "UPDATE CashCouponInfo SET DjFlag = COALESCE(DjFlag, 0) & ~2 WHERE DjRecnum = ? AND (COALESCE(DjFlag, 0) & 2) = 2";

} // namespace

// Built once on first call and shared afterwards; DjRecnum is named as the key column.
const TableDef &cashCouponInfo()
{
    using T = ColumnType;
    static const TableDef def(QStringLiteral("CashCouponInfo"), QStringLiteral("DjRecnum"),
        {
            {QStringLiteral("DjRecnum"), T::Integer, 0, QString()},
            {QStringLiteral("DjCode"), T::Text, kCodeLength, QStringLiteral("代金券号")},
            {QStringLiteral("FabuDate"), T::DateTime, 0, QStringLiteral("发布日期")},
            {QStringLiteral("Moneys"), T::Money, 0, QStringLiteral("发行金额")},
            {QStringLiteral("DepartID"), T::Integer, 0, QStringLiteral("发布部门")},
            {QStringLiteral("JsrMan"), T::Text, 30, QStringLiteral("经手人")},
            {QStringLiteral("Notes"), T::Text, 0, QStringLiteral("备注")},
            {QStringLiteral("BeginDate"), T::DateTime, 0, QStringLiteral("开始日期")},
            {QStringLiteral("EndDate"), T::DateTime, 0, QStringLiteral("到期日期")},
            {QStringLiteral("InputMan"), T::Text, 30, QString()},
            {QStringLiteral("DjFlag"), T::Flags, 0, QString()},
            {QStringLiteral("SyDate"), T::DateTime, 0, QStringLiteral("使用日期")},
            {QStringLiteral("SyDanCode"), T::Text, 40, QStringLiteral("业务单号")},
            {QStringLiteral("SyDepartID"), T::Integer, 0, QStringLiteral("使用部门")},
            {QStringLiteral("SyJsrMan"), T::Text, 30, QStringLiteral("操作人")},
            {QStringLiteral("SyMoneys"), T::Money, 0, QStringLiteral("使用金额")},
            {QStringLiteral("SyNotes"), T::Text, 0, QStringLiteral("使用备注")},
        });
    return def;
}

QStringList codesOfLines(const QString &text)
{
    QStringList out;
    // Splitting on runs of CR and LF handles both line endings and drops empty lines. Duplicates
    // are kept, so the second copy is later skipped by issue as already taken.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString code = line.trimmed();
        if (!code.isEmpty()) out << code;
    }
    return out;
}

QStringList codesOfRange(const QString &prefix, const QString &start, const QString &end)
{
    // At most four digits per bound caps a range at 10000 numbers.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString p = prefix.trimmed();
    const QString s = start.trimmed();
    const QString e = end.trimmed();
    if (s.isEmpty()) throw InputError(QStringLiteral("请输入号码开始段!"), QStringLiteral("edtStart"));
    if (e.isEmpty()) throw InputError(QStringLiteral("请输入号码结束段!"), QStringLiteral("edtEnd"));
    if (!digits.match(s).hasMatch()) throw InputError(QStringLiteral("号码开始段只能是4位以内的数字!"), QStringLiteral("edtStart"));
    if (!digits.match(e).hasMatch()) throw InputError(QStringLiteral("号码结束段只能是4位以内的数字!"), QStringLiteral("edtEnd"));
    // The prefix limit of 11 plus at most 4 digits keeps every generated number at 15 characters
    // or fewer.
    if (p.size() > 11) throw InputError(QStringLiteral("号码前缀不能超过11个字符!"), QStringLiteral("edtPrefix"));
    QStringList out;
    // The width comes from the end as typed. Example: start "7", end "0012" gives width 4 and
    // "0007".."0012"; start "0007", end "12" gives width 2 and "07".."12".
    const int width = int(e.size());
    // When the start is above the end the loop never runs and the list is empty; issue then
    // refuses it with its empty message.
    for (int n = s.toInt(); n <= e.toInt(); ++n) out << p + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    return out;
}

// Checks run in a fixed order (amount, handler, department), and only the first failure is
// reported.
void validate(const Values &v)
{
    if (!v.moneys) throw InputError(QStringLiteral("请输入发行金额!"), QStringLiteral("Moneys"));
    if (v.jsrMan.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择经手人!"), QStringLiteral("JsrMan"));
    if (!v.departId.isValid() || v.departId.isNull() || v.departId.toLongLong() <= 0)
        throw InputError(QStringLiteral("请选择部门!"), QStringLiteral("DepartID"));
}

void insertOne(const Database &db, const QString &code, const Values &values, const QString &userId)
{
    // Checked again here, so a direct caller also gets the duplicate message; inside issue the
    // loop has already skipped taken numbers.
    if (codeTaken(db, code)) throw InputError(QStringLiteral("代金券号信息重复!"), QStringLiteral("DjCode"));
    // New vouchers always start with DjFlag 0, neither used nor void.
    Sql::exec(db, QStringLiteral("INSERT INTO CashCouponInfo (DjCode, FabuDate, Moneys, DepartID, JsrMan, Notes, BeginDate, "
                                 "EndDate, InputMan, DjFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
              rowValues(db, code, values, userId));
    writeStores(db, code, values.stores);
}

IssueResult issue(const Database &db, const QStringList &codes, const Values &values, const QString &userId,
                  const QString &emptyMessage, bool refuseTaken)
{
    requireRight(db, userId, RightAdd);
    // Only the first entry is tested for blank; later blank entries are skipped in the loop.
    if (codes.isEmpty() || codes.first().trimmed().isEmpty()) throw InputError(emptyMessage, QStringLiteral("DjCode"));
    // With refuseTaken the duplicate test runs before validate and outside the transaction, so a
    // taken single number is reported ahead of a missing amount.
    if (refuseTaken)
        for (const QString &code : codes)
            if (codeTaken(db, code.trimmed())) throw InputError(QStringLiteral("代金券号信息重复!"), QStringLiteral("DjCode"));
    validate(values);
    IssueResult result;
    QStringList added;
    {
        TransactionGuard tx(db);
        for (const QString &raw : codes) {
            const QString code = raw.trimmed();
            if (code.isEmpty()) continue;
            // Tested per code inside the transaction, so a number repeated within the same list is
            // inserted once and counted once as skipped.
            if (codeTaken(db, code)) {
                ++result.skipped;
                continue;
            }
            insertOne(db, code, values, userId);
            added << code;
        }
        // Nothing is committed unless every remaining code has been inserted.
        tx.commit();
    }
    result.added = int(added.size());
    // One log entry covers the whole batch. Example: three added starting with "A001" logs "新增代金券
    // 编号：A001 等3张".
    if (!added.isEmpty())
        write_sys_log(db, userId, kModule,
                      QStringLiteral("新增代金券 编号：") + added.first()
                          + (added.size() > 1 ? QStringLiteral(" 等%1张").arg(added.size()) : QString()));
    return result;
}

void update(const Database &db, qint64 id, const QString &code, const Values &values, const QString &userId)
{
    requireRight(db, userId, RightChange);
    const QString c = code.trimmed();
    if (c.isEmpty()) throw InputError(QStringLiteral("请输入代金券号!"), QStringLiteral("DjCode"));
    // Another voucher holding the number counts as taken; the voucher's own row does not.
    const auto taken = [&] {
        return !Sql::scalar(db, QStringLiteral("SELECT DjRecnum FROM CashCouponInfo WHERE DjCode = ? AND DjRecnum <> ?"), {c, id}).isNull();
    };
    if (taken()) throw InputError(QStringLiteral("代金券号信息重复!"), QStringLiteral("DjCode"));
    validate(values);
    try {
        TransactionGuard tx(db);
        // The old number is read first so its store rows can be removed when the number changes.
        const QString old = codeOf(db, id);
        QVariantList binds = rowValues(db, c, values, userId);
        binds << id;
        // Only while neither used nor void: a voucher taken in meanwhile stays as it was used.
        const int n = Sql::execCount(db, QStringLiteral("UPDATE CashCouponInfo SET DjCode = ?, FabuDate = ?, Moneys = ?, DepartID = ?, "
                                                        "JsrMan = ?, Notes = ?, BeginDate = ?, EndDate = ?, InputMan = ? "
                                                        "WHERE DjRecnum = ? AND (COALESCE(DjFlag, 0) & 3) = 0"),
                                     binds);
        // Zero rows means the voucher is used, void or gone; lockedReason names the first two, and
        // an empty reason means the row no longer exists.
        if (n == 0) {
            const QString reason = lockedReason(db, id);
            throw RuleError(reason.isEmpty() ? kGone : reason);
        }
        if (old != c) Sql::exec(db, QStringLiteral("DELETE FROM DataGuanxia WHERE C_code = ? AND Typeflag = 1"), {old});
        writeStores(db, c, values.stores);
        tx.commit();
    } catch (const RuleError &) {
        throw;
    } catch (const DbError &) {
        // If another voucher got the number meanwhile and the update failed in the database, the
        // re-check reports it as a duplicate instead of the raw database error.
        if (taken()) throw InputError(QStringLiteral("代金券号信息重复!"), QStringLiteral("DjCode"));
        throw;
    }
    // Logged only after a successful commit, under the new number.
    write_sys_log(db, userId, kModule, QStringLiteral("修改代金券 编号：") + c);
}

QList<Store> storeChoices(const Database &db)
{
    QList<Store> out;
    // Every department is offered, ordered by name, with the name trimmed.
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT DepartID, DepartName FROM Department ORDER BY DepartName")))
        out.append({r.value(0).toLongLong(), r.value(1).toString().trimmed()});
    return out;
}

QList<qint64> stores(const Database &db, const QString &code)
{
    QList<qint64> out;
    // The code is trimmed before lookup; ids come back in ascending order.
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT DepartID FROM DataGuanxia WHERE Typeflag = 1 AND C_code = ? ORDER BY DepartID"),
                                         {code.trimmed()}))
        out << r.value(0).toLongLong();
    return out;
}

QString lockedReason(const Database &db, qint64 id)
{
    // COALESCE turns a NULL flag into 0, so a null result can only mean the row is gone.
    const QVariant flag = Sql::scalar(db, QStringLiteral("SELECT COALESCE(DjFlag, 0) FROM CashCouponInfo WHERE DjRecnum = ?"), {id});
    if (flag.isNull()) return {};
    // Used wins over void: DjFlag 3 reports kUsed.
    if (flag.toLongLong() & UsedBit) return kUsed;
    if (flag.toLongLong() & VoidBit) return kVoid;
    return {};
}

void setVoid(const Database &db, qint64 id, bool makeVoid, const QString &userId)
{
    requireRight(db, userId, RightVoid);
    QString code;
    {
        TransactionGuard tx(db);
        // Read inside the transaction; an empty code later means the voucher is gone.
        code = codeOf(db, id);
        if (Sql::execCount(db, QString::fromLatin1(makeVoid ? kVoidSql : kRestoreSql), {id}) == 0) {
            if (code.isEmpty()) throw RuleError(kGone);
            const QString reason = lockedReason(db, id);
            // Restoring: only a void voucher; anything else is not void.
            throw RuleError(makeVoid ? reason : (reason == kUsed ? kUsed : QStringLiteral("该代金券未作废..")));
        }
        tx.commit();
    }
    write_sys_log(db, userId, kModule, (makeVoid ? QStringLiteral("作废代金券 编号：") : QStringLiteral("反作废代金券 编号：")) + code);
}

void remove(const Database &db, qint64 id, const QString &userId)
{
    requireRight(db, userId, RightDelete);
    QString code;
    {
        TransactionGuard tx(db);
        // deleteUnused leaves the code empty when the row is gone; any other refusal is a used
        // voucher.
        if (!deleteUnused(db, id, &code)) throw RuleError(code.isEmpty() ? kGone : kUsed);
        tx.commit();
    }
    write_sys_log(db, userId, kModule, QStringLiteral("删除代金券 编号：") + code);
}

int batch(const Database &db, BatchAction action, const QList<qint64> &ids, const QString &userId)
{
    // Voiding and restoring both need the void right; only DeleteAll needs the separate delete-all
    // right.
    requireRight(db, userId, action == BatchAction::DeleteAll ? int(RightDeleteAll) : int(RightVoid));
    QStringList done;
    {
        TransactionGuard tx(db);
        // A voucher that does not qualify is skipped silently. Example: five ids, two of them
        // used, with VoidAll gives 3.
        for (qint64 id : ids) {
            QString code;
            bool changed = false;
            if (action == BatchAction::DeleteAll) {
                changed = deleteUnused(db, id, &code);
            } else {
                code = codeOf(db, id);
                changed = Sql::execCount(db, QString::fromLatin1(action == BatchAction::VoidAll ? kVoidSql : kRestoreSql), {id}) > 0;
            }
            if (changed) done << code;
        }
        tx.commit();
    }
    const QString verb = action == BatchAction::VoidAll      ? QStringLiteral("作废代金券 编号：")
                         : action == BatchAction::RestoreAll ? QStringLiteral("反作废代金券 编号：")
                                                             : QStringLiteral("删除代金券 编号：");
    // One log entry per changed voucher, written after the commit.
    for (const QString &code : done) write_sys_log(db, userId, kModule, verb + code);
    return int(done.size());
}

// ---------------------------------------------------------------- the list

QString listSelect(QVariantList *binds, const QDate &today)
{
    // The four binds go to four placeholders in order: BeginInt compares with tomorrow and EndInt
    // with today, and the second pair is consumed by couponStateSql()'s text. BeginInt is 1 for a
    // voucher that starts tomorrow or later; EndInt is 1 for one whose end lies before today.
    const QDate tomorrow = today.addDays(1);
    *binds = {tomorrow, today, tomorrow, today};
    return QStringLiteral(
               "SELECT a.*, "
               "(SELECT x.DepartName FROM Department x WHERE x.DepartID = a.DepartID) AS DepartName, "
               "(SELECT x.DepartName FROM Department x WHERE x.DepartID = a.SyDepartID) AS SyDepartName, "
               "(SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.JsrMan LIMIT 1) AS JsrManName, "
               "(SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.SyJsrMan LIMIT 1) AS SyJsrManName, "
               "(CASE WHEN a.BeginDate >= ? THEN 1 ELSE 0 END) AS BeginInt, "
               "(CASE WHEN a.EndDate < ? THEN 1 ELSE 0 END) AS EndInt, ")
        + couponStateSql() + QStringLiteral(" AS DjFlagName FROM CashCouponInfo a");
}

const QStringList &stateChoices()
{
    // The index order is the one addStateCondition switches on.
    static const QStringList c{QStringLiteral("全部"), QStringLiteral("未使用"), QStringLiteral("已使用"),
                               QStringLiteral("已作废"), QStringLiteral("已过期"), QStringLiteral("未开始")};
    return c;
}

void addStateCondition(FilterBuilder &f, int state, const QDate &today)
{
    // States 0 and any unknown index add no condition. Expired (4) and not started (5) count only
    // vouchers that are neither used nor void.
    switch (state) {
    case 1: f.add(QStringLiteral("(COALESCE(a.DjFlag, 0) & 3) = 0")); break;
    case 2: f.add(QStringLiteral("(COALESCE(a.DjFlag, 0) & 1) = 1")); break;
    case 3: f.add(QStringLiteral("(COALESCE(a.DjFlag, 0) & 2) = 2")); break;
    case 4: f.add(QStringLiteral("(COALESCE(a.DjFlag, 0) & 3) = 0 AND a.EndDate < ?"), {today}); break;
    case 5: f.add(QStringLiteral("(COALESCE(a.DjFlag, 0) & 3) = 0 AND a.BeginDate >= ?"), {today.addDays(1)}); break;
    default: break;
    }
}

Totals totals(const Database &db, const QString &selectSql, const QVariantList &binds)
{
    // Wraps the list select as a subquery, so EndInt is available and the same binds serve. Used
    // amounts and their remainders cover bit 1 only, treating NULL amounts as 0 in the remainder;
    // voided needs exactly bit 2 of the low two bits; expired mirrors state 4 through EndInt.
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT COUNT(*), SUM(Moneys), "
        "SUM(CASE WHEN (COALESCE(DjFlag, 0) & 1) = 1 THEN SyMoneys END), "
        "SUM(CASE WHEN (COALESCE(DjFlag, 0) & 1) = 1 THEN COALESCE(Moneys, 0) - COALESCE(SyMoneys, 0) END), "
        "SUM(CASE WHEN (COALESCE(DjFlag, 0) & 3) = 2 THEN Moneys END), "
        "SUM(CASE WHEN (COALESCE(DjFlag, 0) & 3) = 0 AND EndInt = 1 THEN Moneys END) "
        "FROM (") + selectSql + QStringLiteral(") AS t"), binds);
    Totals t;
    // When no row comes back, every total keeps its default value.
    if (rows.isEmpty()) return t;
    const QSqlRecord &r = rows.first();
    t.rows = r.value(0).toInt();
    t.issued = Money::fromVariant(r.value(1));
    t.used = Money::fromVariant(r.value(2));
    t.usedRemaining = Money::fromVariant(r.value(3));
    t.voided = Money::fromVariant(r.value(4));
    t.expired = Money::fromVariant(r.value(5));
    return t;
}

} // namespace VoucherService

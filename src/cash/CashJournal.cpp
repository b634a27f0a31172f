/*
 * Keeps the cash journal (FinSyInfo): its column set, the names of its kinds, the checks and the
 * posting of one receipt or payment, account transfers, reconciliation marks, the journal query
 * and the account balance and statistics reports. An entry goes through `validate` first and then
 * `post`, which writes everything inside one transaction. That transaction runs the caller's
 * `before` hook, locks the chosen accounts, inserts the row, takes the balance offset, draws the
 * number, writes the customer movement, marks the vouchers and ends with the caller's `after`
 * hook. A failure at any step throws, and `post` then returns nothing and commits nothing.
 */
#include "cash/CashJournal.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/FilterBuilder.h"
#include "core/Session.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/RowLock.h"
#include "db/DateKeys.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace CashJournal {

namespace {

// Turns a UTF-8 literal into a QString; the static name tables hold plain `const char *` text and
// go through this.
QString s(const char *text) { return QString::fromUtf8(text); }

// The same message is thrown by `validate` and by `deductBalance`, both naming HYMoney, so the
// dialog reacts the same way to a shown-balance refusal and to a refusal from the database.
const QString kBalanceShort = QStringLiteral("客户余额不足！");

// A part that is absent is written as NULL, not as zero, so a column the entry does not use stays
// empty in the journal row.
QVariant moneyOrNull(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }

// A direction of -1 matches either SyInout value. `kindName` takes the first matching row, and
// `kindNameSql` emits its WHEN arms in the same order, so both give the same name.
struct KindRow {
    int syType;
    int direction;   // -1: both
    const char *name;
};

// The names of the kinds, as the query screens show them.
const KindRow kKinds[] = {
    {DepositKind, -1, "定金收款"},     {RentKind, -1, "租金收款"},      {LongRentKind, -1, "租金收款(长租)"},
    {AffiliationKind, -1, "挂靠付款"}, {TopUpKind, -1, "充值提现"},     {OtherMoneyKind, Receipt, "其他收入"},
    {OtherMoneyKind, Payment, "其他支出"}, {ExpenseApplyKind, -1, "费用申请"}, {ReimburseKind, -1, "费用报销"},
    {PurchaseKind, -1, "采购付款"},    {SaleKind, -1, "销售收款"},      {FreeStandingKind, Receipt, "其他收款"},
    {FreeStandingKind, Payment, "其他付款"}, {TransferKind, Payment, "账务转出"}, {TransferKind, Receipt, "账务转入"},
};

// The journal's four account slots: account column and amount column.
struct Slot {
    // The account (KemuID) column of the slot.
    const char *id;
    // The amount column paired with that account column.
    const char *money;
};
// Slot order is cash, then the three banks. `balances` builds one grouped subquery per slot from
// this array.
const Slot kSlots[] = {{"CashID", "CashMoney"}, {"BankID", "BankMoney"}, {"BankID2", "BankMoney2"}, {"BankID3", "BankMoney3"}};

// A relative update's check in SQL compares within half a ten-thousandth,
// so a balance that SQLite keeps as a binary fraction is never refused for
// a rounding crumb.
const char *kTolerance = "0.00005";

// Runs inside the caller's transaction. When the CanshuInit row of the account cannot be locked
// for use, the InputError names the form field, so the dialog can point at the box the operator
// must choose again.
void lockAccount(const Database &db, qint64 id, const QString &field)
{
    // Uses the same message for every account box; only the field name differs.
    if (!RowLock::forUse(db, QStringLiteral("CanshuInit"), QStringLiteral("KemuID = ?"), {id}))
        throw InputError(QStringLiteral("所选科目已不存在，请重新选择！"), field);
}

// Slot index to column suffix: 0 gives "", 1 gives "2", 2 gives "3", which yields BankID, BankID2
// and BankID3.
QString bankSuffix(int i) { return i == 0 ? QString() : QString::number(i + 1); }

} // namespace

// Built once on first use and kept for the life of the program. `toRecord` keeps a pointer to it
// in each Record, so it must outlive them. SyRecnum is the key column.
const TableDef &table()
{
    using T = ColumnType;
    // Each column has its name, its type and its caption; the caption is what the query screens
    // show.
    static const TableDef def(
        QStringLiteral("FinSyInfo"), QStringLiteral("SyRecnum"),
        {{QStringLiteral("SyRecnum"), T::Integer, 0, QStringLiteral("流水号")},
         {QStringLiteral("SyInout"), T::Integer, 0, QStringLiteral("收付")},
         {QStringLiteral("SyType"), T::Integer, 0, QStringLiteral("分类")},
         {QStringLiteral("FixNum"), T::Integer, 0, QStringLiteral("业务ID")},
         {QStringLiteral("CarCode"), T::Text, 0, QStringLiteral("业务单号")},
         {QStringLiteral("CustomCode"), T::Text, 0, QStringLiteral("客户编号")},
         {QStringLiteral("UserName"), T::Text, 0, QStringLiteral("客户名称")},
         {QStringLiteral("DepartID"), T::Integer, 0, QStringLiteral("门店部门")},
         {QStringLiteral("ClientID"), T::Integer, 0, QStringLiteral("往来单位")},
         {QStringLiteral("SyMan"), T::Text, 0, QStringLiteral("收银人员")},
         {QStringLiteral("InputMan"), T::Text, 0, QStringLiteral("制单员")},
         {QStringLiteral("InputDate"), T::DateTime, 0, QStringLiteral("制单日期")},
         {QStringLiteral("SyDate"), T::DateTime, 0, QStringLiteral("账务日期")},
         {QStringLiteral("SumMoneys"), T::Money, 0, QStringLiteral("收银金额")},
         {QStringLiteral("CashID"), T::Integer, 0, QStringLiteral("现金科目")},
         {QStringLiteral("CashMoney"), T::Money, 0, QStringLiteral("现金金额")},
         {QStringLiteral("BankID"), T::Integer, 0, QStringLiteral("银行科目")},
         {QStringLiteral("BankMoney"), T::Money, 0, QStringLiteral("银行金额")},
         {QStringLiteral("BankID2"), T::Integer, 0, QStringLiteral("银行科目2")},
         {QStringLiteral("BankMoney2"), T::Money, 0, QStringLiteral("银行金额2")},
         {QStringLiteral("BankID3"), T::Integer, 0, QStringLiteral("银行科目3")},
         {QStringLiteral("BankMoney3"), T::Money, 0, QStringLiteral("银行金额3")},
         {QStringLiteral("HYMoney"), T::Money, 0, QStringLiteral("余额抵扣")},
         {QStringLiteral("DJQCodeList"), T::Text, 0, QStringLiteral("代金券号")},
         {QStringLiteral("DJQMoney"), T::Money, 0, QStringLiteral("代金券")},
         {QStringLiteral("OnthName"), T::Text, 0, QStringLiteral("其他项目")},
         {QStringLiteral("OnthMoney"), T::Money, 0, QStringLiteral("其他金额")},
         {QStringLiteral("Notes"), T::Text, 0, QStringLiteral("收银说明")},
         {QStringLiteral("ComeNote"), T::Text, 0, QStringLiteral("摘要")},
         {QStringLiteral("DanJucode"), T::Text, 0, QStringLiteral("单号")},
         {QStringLiteral("PrintMan"), T::Text, 0, QStringLiteral("打印员")},
         {QStringLiteral("PrintDate"), T::DateTime, 0, QStringLiteral("打印日期")},
         {QStringLiteral("PrintNum"), T::Integer, 0, QStringLiteral("打印次数")},
         {QStringLiteral("DuizhangMan"), T::Text, 0, QStringLiteral("对账员")},
         {QStringLiteral("DuizhangDate"), T::DateTime, 0, QStringLiteral("对账日期")},
         {QStringLiteral("msgflag"), T::Integer, 0, QStringLiteral("选择")}});
    // Returns the static definition, so every caller shares one TableDef.
    return def;
}

// Scans the table in order and returns an empty string when no row matches. For example,
// (OtherMoneyKind, Payment) skips the Receipt row of that kind and returns "其他支出".
QString kindName(int syType, int direction)
{
    // A row with direction -1 accepts any direction passed in.
    for (const KindRow &k : kKinds)
        if (k.syType == syType && (k.direction < 0 || k.direction == direction)) return s(k.name);
    return {};
}

// Builds the SQL form of `kindName` for rows aliased `a`. The names go into the text as literals,
// and unmatched rows get '' just as `kindName` returns an empty string.
QString kindNameSql()
{
    // Opens a searched CASE; each kind row adds one WHEN arm below.
    QString sql = QStringLiteral("(CASE");
    for (const KindRow &k : kKinds) {
        sql += QStringLiteral(" WHEN a.SyType = %1").arg(k.syType);
        // The SyInout test is added only for rows tied to one direction.
        if (k.direction >= 0) sql += QStringLiteral(" AND a.SyInout = %1").arg(k.direction);
        sql += QStringLiteral(" THEN '") + s(k.name) + QLatin1Char('\'');
    }
    // Closes the CASE; it is wrapped in parentheses so callers can place it anywhere in a select
    // list.
    return sql + QStringLiteral(" ELSE '' END)");
}

// A fixed list of summary texts, built once and shared.
const QStringList &summaries()
{
    static const QStringList list = {
        s("租赁收押金"), s("租赁收款"), s("租赁结算收款"), s("租赁退押金"), s("长租收款"), s("长租收押金"),
        s("长租结算收款"), s("长租退押金"), s("预约收定金"), s("预约退定金"), s("预约取消收款"), s("其他收入收款"),
        s("其他收入红冲收款"), s("费用报销收款"), s("费用报销红冲收款"), s("其他费用付款"), s("其他费用红冲付款"),
        s("费用申请付款"), s("费用申请红冲付款"), s("挂靠终止付款"), s("挂靠结算付款"), s("客户充值提现")};
    return list;
}

// Maps a kind and direction to a print form. Kinds tied to one side always get one form. Mixed
// kinds choose by direction. Every other kind gets 0, including PurchaseKind and SaleKind.
int batchPrintKind(int syType, int direction)
{
    switch (syType) {
    case RentKind:
    case TopUpKind:
    case DepositKind:
    case LongRentKind:
        return ReceiptPrint;
    case OtherMoneyKind:
    case ExpenseApplyKind:
    case ReimburseKind:
    case FreeStandingKind:
    case TransferKind:
        // Any direction other than Payment counts as a receipt here.
        return direction == Payment ? PaymentPrint : ReceiptPrint;
    case AffiliationKind:
        return PaymentPrint;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- entries

void validate(const Database &db, const JournalEntry &e, Wording wording, const std::optional<Money> &shownBalance,
              bool checkVouchers)
{
    // `wording` only changes the words of the messages: "付款" for payment screens, "收银" otherwise.
    const bool pay = wording == Wording::Payment;
    const QString verb = pay ? QStringLiteral("付款") : QStringLiteral("收银");
    // Each check throws at the first failure, naming the column, so the order here decides which
    // field the operator is sent to first.
    if (e.departId <= 0) throw InputError(QStringLiteral("请选择门店部门！"), QStringLiteral("DepartID"));
    if (!e.syDate.isValid()) throw InputError(QStringLiteral("请输入") + verb + QStringLiteral("日期！"), QStringLiteral("SyDate"));
    if (e.syMan.trimmed().isEmpty())
        throw InputError(QStringLiteral("请选择") + verb + QStringLiteral("人员！"), QStringLiteral("SyMan"));
    // This tests only whether an amount was entered. An entered zero passes, and then the parts
    // below must also add up to zero.
    if (!e.amount) throw InputError(QStringLiteral("请输入") + verb + QStringLiteral("金额！"), QStringLiteral("SumMoneys"));

    // A slot must have both an account and an amount, or neither. An amount without an account
    // names the account column, and an account without an amount names the amount column.
    auto account = [](const AccountPart &p, const QString &what, const QString &suffix, const QString &idCol,
                      const QString &moneyCol) {
        if (p.amount && !p.chosen())
            throw InputError(QStringLiteral("请选择") + what + QStringLiteral("科目") + suffix + QStringLiteral("！"), idCol);
        if (!p.amount && p.chosen())
            throw InputError(QStringLiteral("请输入") + what + QStringLiteral("金额") + suffix + QStringLiteral("！"), moneyCol);
    };
    account(e.cash, QStringLiteral("现金"), QString(), QStringLiteral("CashID"), QStringLiteral("CashMoney"));
    // The three bank slots are checked in order and named BankID, BankID2 and BankID3 through
    // `bankSuffix`.
    for (int i = 0; i < 3; ++i)
        account(e.banks[i], QStringLiteral("银行"), bankSuffix(i), QStringLiteral("BankID") + bankSuffix(i),
                QStringLiteral("BankMoney") + bankSuffix(i));

    // This is checked against the balance the dialog showed; an absent balance counts as zero. A
    // negative offset (giving money back) passes when a customer is set. The database check in
    // `deductBalance` is the one that counts at posting.
    if (e.balanceOffset) {
        // For example, a shown balance of 80 refuses an offset of 80.01 but accepts 80.
        const Money shown = shownBalance.value_or(Money());
        // With no customer there is no balance to take from or give back to.
        if (*e.balanceOffset > shown || (e.customId <= 0 && !e.balanceOffset->isZero()))
            throw InputError(kBalanceShort, QStringLiteral("HYMoney"));
    }
    // Voucher money needs at least one code. The lookup through CheckCashCoupon runs only when
    // `checkVouchers` is set, and a non-empty reason from it refuses the entry.
    if (e.voucherMoney) {
        if (e.voucherCodes.trimmed().isEmpty())
            throw InputError(QStringLiteral("请输入代金券号，多个代金券用逗号隔开！"), QStringLiteral("DJQCodeList"));
        if (checkVouchers) {
            const QString why = CheckCashCoupon(e.voucherCodes, int(e.departId), db);
            if (!why.isEmpty()) throw InputError(why, QStringLiteral("DJQCodeList"));
        }
    }
    // Other money needs a name for the item; a name without money is not refused.
    if (e.otherMoney && e.otherName.trimmed().isEmpty())
        throw InputError(QStringLiteral("请输入其他项目名称！"), QStringLiteral("OnthName"));

    // Adds every part that is present. For example, an amount of 100 with cash 60, bank 30 and
    // vouchers 10 passes, but cash 60 with bank 30 (total 90) is refused on SumMoneys.
    Money parts;
    for (const auto &p : {e.cash.amount, e.banks[0].amount, e.banks[1].amount, e.banks[2].amount, e.balanceOffset,
                          e.voucherMoney, e.otherMoney})
        if (p) parts += *p;
    // Uses Money's `sameAs` rather than a raw comparison to decide whether the parts match the
    // amount.
    if (!parts.sameAs(*e.amount))
        throw InputError(verb + QStringLiteral("明细金额和") + verb + QStringLiteral("金额不等，请检查后才保存！"),
                         QStringLiteral("SumMoneys"));
}

// Maps an entry to a new row. Text fields are trimmed, except ComeNote. The key, the number
// (DanJucode), InputDate and the print and reconciliation columns are not set here; `post` sets
// the number after the insert.
static Record toRecord(const JournalEntry &e)
{
    // The Record points at the static table definition.
    Record r(&table());
    auto set = [&](const char *col, const QVariant &v) { r.setValue(QString::fromLatin1(col), v); };
    set("SyInout", e.direction);
    set("SyType", e.syType);
    set("FixNum", e.fixNum);
    set("CarCode", e.carCode.trimmed());
    set("CustomCode", e.customCode.trimmed());
    set("UserName", e.userName.trimmed());
    set("DepartID", e.departId);
    // ClientID is set only for a positive id, so an entry with no client leaves the column unset.
    if (e.clientId > 0) set("ClientID", e.clientId);
    set("SyMan", e.syMan.trimmed());
    set("InputMan", e.inputMan.trimmed());
    set("SyDate", e.syDate);
    set("SumMoneys", moneyOrNull(e.amount));
    // Account columns are written only for a chosen slot. An unchosen slot leaves both its columns
    // unset, even if an amount was typed.
    if (e.cash.chosen()) {
        set("CashID", e.cash.accountId);
        set("CashMoney", moneyOrNull(e.cash.amount));
    }
    // The bank slots use the computed column names, so they call `setValue` directly rather than
    // the `set` lambda, which takes a Latin-1 literal.
    for (int i = 0; i < 3; ++i) {
        if (!e.banks[i].chosen()) continue;
        r.setValue(QStringLiteral("BankID") + bankSuffix(i), e.banks[i].accountId);
        r.setValue(QStringLiteral("BankMoney") + bankSuffix(i), moneyOrNull(e.banks[i].amount));
    }
    set("HYMoney", moneyOrNull(e.balanceOffset));
    set("DJQCodeList", e.voucherCodes.trimmed());
    set("DJQMoney", moneyOrNull(e.voucherMoney));
    set("OnthName", e.otherName.trimmed());
    set("OnthMoney", moneyOrNull(e.otherMoney));
    set("Notes", e.notes.trimmed());
    set("ComeNote", e.comeNote);
    // Returns the filled Record to `insertRow`.
    return r;
}

static qint64 insertRow(const Database &db, const JournalEntry &e)
{
    // Returns the new row's key as given back by RecordStore::insert.
    return RecordStore(db, table()).insert(toRecord(e)).toLongLong();
}

// Writes the journal number onto one existing row. `postTransfer` calls this twice so both of its
// rows get the same number.
static void setNumber(const Database &db, qint64 key, const QString &number)
{
    // Matches the row by SyRecnum only; a key that matches no row changes nothing.
    Sql::exec(db, QStringLiteral("UPDATE FinSyInfo SET DanJucode = ? WHERE SyRecnum = ?"), {number, key});
}

// Draws the next number of the serial kind. When the counter gives a blank number, the row key is
// used as text instead; for example, key 5123 gives "5123".
static QString drawNumber(const Database &db, int kind, qint64 key)
{
    // The serial is drawn inside the caller's transaction.
    const QString n = NewDanCode(db, kind);
    return n.trimmed().isEmpty() ? QString::number(key) : n;
}

// The balance offset: a relative update of the customer found by key that
// refuses to go below zero. Returns the balance after it.
static Money deductBalance(const Database &db, const JournalEntry &e)
{
    // The SQL takes the offset through four placeholders: the new value, the customer id and two
    // uses in the guard.
    const Money offset = *e.balanceOffset;
    // Wraps the placeholder in the dialect's money form, so the same expression is used in the
    // arithmetic and in both comparisons.
    const QString amount = db.dialect().money(QStringLiteral("?"));
    // A zero or negative offset always applies. A positive one applies only if the result stays at
    // or above minus the tolerance. For example, a balance of 50 accepts 50.00 (result 0) and
    // refuses 50.01 (result -0.01). A refused update, or an unknown CustomID, returns no row.
    QSqlQuery q = Sql::exec(db, QStringLiteral("UPDATE CustomInfo SET DanMoneys = COALESCE(DanMoneys, 0) - ") + amount
                                    + QStringLiteral(" WHERE CustomID = ? AND (") + amount
                                    + QStringLiteral(" <= 0 OR COALESCE(DanMoneys, 0) - ") + amount
                                    + QStringLiteral(" >= -") + QString::fromLatin1(kTolerance)
                                    + QStringLiteral(") RETURNING DanMoneys"),
                            {QVariant::fromValue(offset), e.customId, QVariant::fromValue(offset), QVariant::fromValue(offset)});
    // No returned row means nothing was changed, so the entry is refused with the same message
    // `validate` uses.
    if (!q.next()) throw InputError(kBalanceShort, QStringLiteral("HYMoney"));
    // The balance after the offset; `writeMovement` adds the offset back to get the balance before
    // it.
    const Money after = Money::fromVariant(q.value(0));
    // Steps through any further returned rows so the statement is read to its end before the next
    // one runs.
    while (q.next()) {}
    return after;
}

// The customer's movement row of a balance offset.
static void writeMovement(const Database &db, const JournalEntry &e, const Money &after, const QDateTime &now)
{
    // Records the offset on the customer's movements as type 1. OldCzMoneys is the balance before
    // and CzMoneys the signed change. For example, with a balance of 80 and an offset of 30,
    // `after` is 50, so 80 and -30 are written.
    const Money offset = *e.balanceOffset;
    // The movement number comes from its own serial kind (OffsetNumber), drawn in the same
    // transaction.
    const QString code = NewDanCode(db, OffsetNumber);
    // Both JsrMan and InputMan take the entry's input man.
    const qint64 id = Sql::insertId(
        db, QStringLiteral("INSERT INTO CustomInfo_Xf (XFtype, XFCode, XFDate, CustomID, DepartID, OldCzMoneys, CzMoneys, JsrMan, "
                           "InputMan, Notes) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {code, now, e.customId, e.departId, QVariant::fromValue(after + offset), QVariant::fromValue(-offset), e.inputMan,
         e.inputMan, QStringLiteral("抵扣余额")},
        QStringLiteral("XFRecnum"));
    // When the counter gave a blank code, the movement's own row id becomes its code, as
    // `drawNumber` does for journal rows.
    if (code.trimmed().isEmpty())
        Sql::exec(db, QStringLiteral("UPDATE CustomInfo_Xf SET XFCode = ? WHERE XFRecnum = ?"), {QString::number(id), id});
}

// Marks the entry's vouchers used, inside the posting transaction. Every
// code must name a voucher that is marked now: an unknown code or one used
// or voided meanwhile refuses the whole entry (naming the voucher field), so
// a journal row never counts a voucher that was not taken.
static void useVouchers(const Database &db, const JournalEntry &e)
{
    // Checks first that each code exists, so the operator is told which code is unknown before any
    // voucher is marked.
    const QStringList codes = splitCouponCodes(e.voucherCodes);
    for (const QString &code : codes)
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE DjCode = ?"), {code}).toLongLong() == 0)
            throw InputError(QStringLiteral("代金券") + code + QStringLiteral("不存在，请检查代金券号！"), QStringLiteral("DJQCodeList"));
    // The count of vouchers actually marked, compared below with the number of codes.
    int marked = 0;
    try {
        // The journal number is passed here, which is why `post` draws the number before it calls
        // this function.
        marked = UseCashCoupon(e.voucherCodes, e.number, int(e.departId), db);
    } catch (const InputError &) {
        // Input errors already name their own field and pass through unchanged.
        throw;
    } catch (const RuleError &err) {
        // A rule error becomes an input error on DJQCodeList, so the dialog points at the voucher
        // box. The throw also ends `post` before its commit.
        throw InputError(err.message(), QStringLiteral("DJQCodeList"));
    }
    // Fewer marks than codes refuses the entry. For example, "A,B" where B is already used marks
    // one voucher, which does not equal two. Because the throw comes before the commit, the mark
    // on A does not remain.
    if (marked != codes.size())
        throw InputError(QStringLiteral("代金券号重复或已使用，请检查代金券号！"), QStringLiteral("DJQCodeList"));
}

// Takes the entry by value and returns it with its key, its number and, if it had none, its date
// filled in. Callers are expected to run `validate` first; `post` itself only re-checks the
// accounts, the balance and the vouchers against the database.
JournalEntry post(const Database &db, JournalEntry e, int numberKind, const BusinessChange &change)
{
    // Everything below commits together at `tx.commit()`. A throw before it leaves `post` without
    // committing.
    TransactionGuard tx(db);
    // Runs before anything is written, so a hook that creates the business record can set `fixNum`
    // / `carCode` and they reach the inserted row.
    if (change.before) change.before(db, e);
    // The accounts are locked after the hook, for as long as the transaction lasts.
    if (e.cash.chosen()) lockAccount(db, e.cash.accountId, QStringLiteral("CashID"));
    for (int i = 0; i < 3; ++i)
        if (e.banks[i].chosen()) lockAccount(db, e.banks[i].accountId, QStringLiteral("BankID") + bankSuffix(i));
    // One server time serves both the missing account date and the movement date.
    const QDateTime now = db.serverNow();
    // `validate` refuses an invalid date, so this covers callers that post without validating.
    if (!e.syDate.isValid()) e.syDate = now;
    // Inserted before the number is drawn, because `drawNumber` may fall back to this key.
    e.key = insertRow(db, e);
    // The balance first: the serial counters drawn next stay locked until
    // the commit, so they come as late as they can.
    const bool offset = e.customId > 0 && e.balanceOffset && !e.balanceOffset->isZero();
    const Money after = offset ? deductBalance(db, e) : Money();
    // Drawn after the balance step so the serial counter stays locked for as short a time as
    // possible.
    e.number = drawNumber(db, numberKind, e.key);
    setNumber(db, e.key, e.number);
    // Written only after a successful deduction, so the movement always matches a change that was
    // made.
    if (offset) writeMovement(db, e, after, now);
    // Runs whenever codes were typed, even if no voucher money was entered.
    if (!e.voucherCodes.trimmed().isEmpty()) useVouchers(db, e);
    // The `after` hook sees the final key and number of the journal row.
    if (change.after) change.after(db, e);
    // The hooks, the journal row, the balance, the numbers, the movement and the vouchers are all
    // committed here at once.
    tx.commit();
    return e;
}

// Reads what the dialog shows about the business document for a kind. Each branch aliases its
// columns to CarCode, CustomCode, UserName and DepartID, so one reader below serves all of them.
std::optional<BusinessInfo> readBusiness(const Database &db, qint64 key, int syType)
{
    QString sql;
    // Any kind that is zero or negative reads the CarRepInfo record keyed by FixNum.
    if (syType <= 0) {
        sql = QStringLiteral("SELECT CarCode, CustomCode, UserName, DepartID FROM CarRepInfo WHERE FixNum = ?");
    } else if (syType == TopUpKind) {
        sql = QStringLiteral("SELECT a.XFCode AS CarCode, c.CustomCode, c.CustomName AS UserName, a.DepartID "
                             "FROM CustomInfo_Xf a LEFT JOIN CustomInfo c ON c.CustomID = a.CustomID WHERE a.XFRecnum = ?");
    } else if (syType == OtherMoneyKind) {
        // Other money has no customer code; its name is the first matching client's name.
        sql = QStringLiteral("SELECT a.Skcode AS CarCode, '' AS CustomCode, "
                             "(SELECT x.ClientName FROM ClientInfo x WHERE x.ClientID = a.ClientID LIMIT 1) AS UserName, "
                             "a.DepartID FROM qtsk a WHERE a.SkRecnum = ?");
    } else if (syType == ExpenseApplyKind || syType == ReimburseKind) {
        // Expense applications and reimbursements name the staff member found by the record's
        // SellMan.
        sql = QStringLiteral("SELECT a.Skcode AS CarCode, '' AS CustomCode, "
                             "(SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.SellMan LIMIT 1) AS UserName, "
                             "a.DepartID FROM qtsk a WHERE a.SkRecnum = ?");
    } else {
        // Any other kind has no business record to show, and no query is run.
        return std::nullopt;
    }
    const auto rows = Sql::rows(db, sql, {key});
    // No such record also gives nullopt; the dialog then falls back to the request's `business`.
    if (rows.isEmpty()) return std::nullopt;
    // Only the first row is read.
    const QSqlRecord &r = rows.first();
    BusinessInfo b;
    b.number = r.value(QStringLiteral("CarCode")).toString().trimmed();
    b.customCode = r.value(QStringLiteral("CustomCode")).toString().trimmed();
    b.userName = r.value(QStringLiteral("UserName")).toString().trimmed();
    // A missing DepartID becomes 0.
    b.departId = r.value(QStringLiteral("DepartID")).toLongLong();
    return b;
}

// Finds a customer by code or telephone, skipping any customer whose CustomFlag has bit 0 set.
std::optional<CustomerBalance> findCustomer(const Database &db, const QString &codeOrTel)
{
    const QString t = codeOrTel.trimmed();
    // Blank input returns nullopt without querying the database.
    if (t.isEmpty()) return std::nullopt;
    // The code first: a telephone number that happens to be another
    // customer's code never hides the customer of that code.
    const auto rows = Sql::rows(db, QStringLiteral(
        "SELECT CustomID, CustomCode, CustomName, DanMoneys FROM CustomInfo "
        "WHERE (CustomCode = ? OR CustomTel = ?) AND (COALESCE(CustomFlag, 0) & 1) = 0 "
        "ORDER BY CASE WHEN CustomCode = ? THEN 0 ELSE 1 END, CustomID LIMIT 1"), {t, t, t});
    // No match returns nullopt, and the dialog shows no balance.
    if (rows.isEmpty()) return std::nullopt;
    CustomerBalance c;
    c.id = rows.first().value(QStringLiteral("CustomID")).toLongLong();
    c.code = rows.first().value(QStringLiteral("CustomCode")).toString().trimmed();
    c.name = rows.first().value(QStringLiteral("CustomName")).toString().trimmed();
    // `balance` is DanMoneys as stored; it is the figure `validate` later compares the offset
    // against.
    c.balance = Money::fromVariant(rows.first().value(QStringLiteral("DanMoneys")));
    return c;
}

// ---------------------------------------------------------------- transfer

void validateTransfer(const Transfer &t)
{
    // The same first-failure-throws pattern as `validate`. The field names OutKemu and InKemu are
    // the transfer form's account boxes.
    if (t.departId <= 0) throw InputError(QStringLiteral("请选择服务门店！"), QStringLiteral("DepartID"));
    if (!t.date.isValid()) throw InputError(QStringLiteral("请输入转移日期！"), QStringLiteral("SyDate"));
    if (t.man.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择转移人员！"), QStringLiteral("SyMan"));
    // This checks only that an amount was entered, not its sign or size.
    if (!t.amount) throw InputError(QStringLiteral("请输入转移金额！"), QStringLiteral("SumMoneys"));
    if (t.outAccount <= 0) throw InputError(QStringLiteral("请选择转出科目！"), QStringLiteral("OutKemu"));
    if (t.inAccount <= 0) throw InputError(QStringLiteral("请选择转入科目！"), QStringLiteral("InKemu"));
}

// Writes a transfer as two journal rows under one number: a payment from the out account and a
// receipt into the in account. Validation runs before the transaction opens, so a refused transfer
// never touches the database.
TransferResult postTransfer(const Database &db, const Transfer &t)
{
    validateTransfer(t);
    TransactionGuard tx(db);
    // Builds and inserts one side. The account is locked first, so the KemuFlag read next comes
    // from a row that is held.
    auto side = [&](qint64 account, int direction, const QString &field) {
        lockAccount(db, account, field);
        // The account's flag decides which slot holds the amount.
        const int kind = Sql::scalar(db, QStringLiteral("SELECT KemuFlag FROM CanshuInit WHERE KemuID = ?"), {account}).toInt();
        JournalEntry e;
        e.direction = direction;
        e.syType = TransferKind;
        e.departId = t.departId;
        e.syMan = t.man;
        e.inputMan = t.inputMan;
        e.syDate = t.date;
        e.amount = t.amount;
        // Flag 2 uses the cash slot; any other flag uses the first bank slot.
        AccountPart &slot = kind == 2 ? e.cash : e.banks[0];
        slot.accountId = account;
        slot.amount = t.amount;
        e.notes = t.notes;
        // A typed summary wins. Otherwise the side's own default text is used, so the two rows can
        // differ in ComeNote.
        e.comeNote = !t.summary.trimmed().isEmpty() ? t.summary.trimmed()
                                                    : (direction == Payment ? QStringLiteral("账务转出") : QStringLiteral("账务转入"));
        return insertRow(db, e);
    };
    TransferResult r;
    // The out row is inserted first, so its key is the one `drawNumber` falls back to.
    r.outKey = side(t.outAccount, Payment, QStringLiteral("OutKemu"));
    r.inKey = side(t.inAccount, Receipt, QStringLiteral("InKemu"));
    // For example, with a blank counter and an out key of 700, both rows get the number "700".
    r.number = drawNumber(db, TransferNumber, r.outKey);
    setNumber(db, r.outKey, r.number);
    setNumber(db, r.inKey, r.number);
    // Both rows and the shared number are committed together.
    tx.commit();
    return r;
}

// ---------------------------------------------------------------- reconciliation

int reconcile(const Database &db, const QVariantList &keys, const QString &userId)
{
    // All marks in one call share one server time and one transaction. An existing mark is
    // overwritten.
    return inTransaction(db, [&] {
        const QDateTime now = db.serverNow();
        // The sum of the rows actually updated; a key that matches no row adds 0.
        int n = 0;
        for (const QVariant &k : keys)
            n += Sql::execCount(db, QStringLiteral("UPDATE FinSyInfo SET DuizhangMan = ?, DuizhangDate = ? WHERE SyRecnum = ?"),
                                {userId, now, k});
        // The count is passed back out through `inTransaction`.
        return n;
    });
}

// Clears both reconciliation columns on each listed row; a row that is not marked still counts as
// updated.
int unreconcile(const Database &db, const QVariantList &keys)
{
    // Runs all the clearing updates in one transaction, as `reconcile` does.
    return inTransaction(db, [&] {
        int n = 0;
        for (const QVariant &k : keys)
            n += Sql::execCount(db, QStringLiteral("UPDATE FinSyInfo SET DuizhangMan = NULL, DuizhangDate = NULL WHERE SyRecnum = ?"),
                                {k});
        // Returns how many rows the updates touched.
        return n;
    });
}

// ---------------------------------------------------------------- journal query

QString querySelect()
{
    // Shows a staff member's name when DepartPeson has the code, and falls back to the stored code
    // when it does not.
    auto staff = [](const char *col, const char *as) {
        return QStringLiteral("COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.%1), a.%1) AS %2")
            .arg(QString::fromLatin1(col), QString::fromLatin1(as));
    };
    // Account names come from CanshuInit and are NULL when no account matches.
    auto account = [](const char *col, const char *as) {
        return QStringLiteral("(SELECT x.KemuName FROM CanshuInit x WHERE x.KemuID = a.%1) AS %2")
            .arg(QString::fromLatin1(col), QString::fromLatin1(as));
    };
    // Ends at "FROM FinSyInfo a", so callers append their own WHERE and ORDER BY. SFname treats 0
    // as receipt and any other value as payment. BankAll adds the three bank slots, counting NULL
    // as 0.
    return QStringLiteral("SELECT a.*, ") + kindNameSql() + QStringLiteral(" AS TypeName, "
           "(CASE WHEN a.SyInout = 0 THEN '收款' ELSE '付款' END) AS SFname, ")
        + staff("InputMan", "InputManName") + QStringLiteral(", ") + staff("SyMan", "SyManName") + QStringLiteral(", ")
        + staff("PrintMan", "PrintManName") + QStringLiteral(", ") + staff("DuizhangMan", "DuizhangManName")
        + QStringLiteral(", (SELECT x.DepartName FROM Department x WHERE x.DepartID = a.DepartID) AS DepartName, ")
        + account("CashID", "CashName") + QStringLiteral(", ") + account("BankID", "BankName") + QStringLiteral(", ")
        + account("BankID2", "BankName2") + QStringLiteral(", ") + account("BankID3", "BankName3")
        + QStringLiteral(", COALESCE(a.BankMoney, 0) + COALESCE(a.BankMoney2, 0) + COALESCE(a.BankMoney3, 0) AS BankAll "
                         "FROM FinSyInfo a");
}

// One lookup per key. The result stays in the same order as `keys`, so position i describes
// `keys[i]`.
QVector<std::pair<int, int>> kindsOf(const Database &db, const QVariantList &keys)
{
    // Each pair is (SyType, SyInout).
    QVector<std::pair<int, int>> out;
    for (const QVariant &k : keys) {
        // Each lookup reads only the two kind columns of one row.
        const auto rows = Sql::rows(db, QStringLiteral("SELECT SyType, SyInout FROM FinSyInfo WHERE SyRecnum = ?"), {k});
        // A key with no row gets the pair {-99, -1} in its place, so the result always has as many
        // entries as there are keys.
        out << (rows.isEmpty() ? std::pair<int, int>{-99, -1}
                               : std::pair<int, int>{rows.first().value(0).toInt(), rows.first().value(1).toInt()});
    }
    // Returns the pairs in key order.
    return out;
}

// ---------------------------------------------------------------- balances

QStringList dateKindCaptions()
{
    // The captions of the four date columns `dateColumn` can choose.
    return {s("账务日期"), s("制单日期"), s("打印日期"), s("对账日期")};
}

// Maps a date kind to its column. Any value not listed, known or not, falls back to the account
// date SyDate.
QString dateColumn(int dateKind)
{
    switch (dateKind) {
    case ByInputDate: return QStringLiteral("a.InputDate");
    case ByPrintDate: return QStringLiteral("a.PrintDate");
    case ByReconcileDate: return QStringLiteral("a.DuizhangDate");
    default: return QStringLiteral("a.SyDate");
    }
}

// Returns one row per cash or bank account, with its figures for the period.
QVector<BalanceRow> balances(const Database &db, const BalanceFilter &f)
{
    // Each account slot of the journal summed per account first (earlier
    // signed, received and paid in the period), so the accounts join a few
    // grouped rows instead of every journal row.
    const QDateTime from(f.from, QTime(0, 0));
    // The upper bound is midnight after `f.to`, so the last day counts whole, and the periods are
    // half-open: from <= date < to.
    const QDateTime to(f.to.addDays(1), QTime(0, 0));
    const QString d = dateColumn(f.dateKind);
    QStringList parts;
    QVariantList binds;
    // Each slot contributes a sum per account. `sq` is the signed total before the period
    // (receipts plus, payments minus). `sk` and `fk` are the receipts and payments within it. Only
    // rows that use the slot's account are read.
    for (const Slot &sl : kSlots) {
        const QString id = QString::fromLatin1(sl.id), amt = QStringLiteral("a.") + QString::fromLatin1(sl.money);
        parts << QStringLiteral("SELECT a.%1 AS KemuID, "
                                "SUM(CASE WHEN %2 < ? THEN (CASE WHEN a.SyInout = 0 THEN %3 ELSE -%3 END) ELSE 0 END) AS sq, "
                                "SUM(CASE WHEN %2 >= ? AND %2 < ? AND a.SyInout = 0 THEN %3 ELSE 0 END) AS sk, "
                                "SUM(CASE WHEN %2 >= ? AND %2 < ? AND a.SyInout = 1 THEN %3 ELSE 0 END) AS fk "
                                "FROM FinSyInfo a WHERE a.%1 IS NOT NULL GROUP BY a.%1")
                     .arg(id, d, amt);
        // Five binds per slot, in placeholder order: the `sq` bound, then from and to for `sk`,
        // then from and to for `fk`.
        binds << from << from << to << from << to;
    }
    // UNION ALL keeps all rows, and the outer SUM adds an account's figures from every slot it
    // appears in. Only accounts flagged 2 or 3 are listed.
    QString sql = QStringLiteral(
        "SELECT k.KemuID, k.KemuCode, k.KemuName, k.KemuFlag, COALESCE(k.InitMoney, 0) AS InitMoney, "
        "COALESCE(SUM(m.sq), 0) AS SQInitMoney, COALESCE(SUM(m.sk), 0) AS SkMoney, COALESCE(SUM(m.fk), 0) AS FkMoney "
        "FROM CanshuInit k LEFT JOIN (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(
        ") m ON m.KemuID = k.KemuID WHERE k.KemuFlag IN (2, 3)");
    // An account chosen for a kind narrows that kind only.
    if (f.cashId > 0) {
        // A chosen cash account narrows cash accounts only; bank accounts still pass. The bind
        // follows the slot binds, in placeholder order.
        sql += QStringLiteral(" AND (k.KemuFlag <> 2 OR k.KemuID = ?)");
        binds << f.cashId;
    }
    if (f.bankId > 0) {
        // The same rule for a chosen bank account.
        sql += QStringLiteral(" AND (k.KemuFlag <> 3 OR k.KemuID = ?)");
        binds << f.bankId;
    }
    // Turning a kind off drops its accounts whatever account was chosen.
    if (!f.cash) sql += QStringLiteral(" AND k.KemuFlag <> 2");
    if (!f.bank) sql += QStringLiteral(" AND k.KemuFlag <> 3");
    // Carried = opening + earlier, and balance = carried + receipts - payments. For example,
    // opening 1000, earlier 200, receipts 500 and payments 300 give carried 1200 and balance 1400.
    // An account with all four figures zero is left out.
    sql = QStringLiteral("SELECT t.*, t.InitMoney + t.SQInitMoney AS OldInitMoney, "
                         "t.InitMoney + t.SQInitMoney + t.SkMoney - t.FkMoney AS Yue FROM (")
        + sql + QStringLiteral(" GROUP BY k.KemuID, k.KemuCode, k.KemuName, k.KemuFlag, k.InitMoney) t "
                               "WHERE NOT (t.InitMoney = 0 AND t.SQInitMoney = 0 AND t.SkMoney = 0 AND t.FkMoney = 0) "
                               "ORDER BY t.KemuCode, t.KemuName, t.InitMoney");
    // One BalanceRow per result row, in the query's order of code, name and opening amount.
    QVector<BalanceRow> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
        BalanceRow b;
        b.id = r.value(QStringLiteral("KemuID")).toLongLong();
        b.code = r.value(QStringLiteral("KemuCode")).toString().trimmed();
        b.name = r.value(QStringLiteral("KemuName")).toString().trimmed();
        b.kind = r.value(QStringLiteral("KemuFlag")).toInt();
        b.init = Money::fromVariant(r.value(QStringLiteral("InitMoney")));
        b.earlier = Money::fromVariant(r.value(QStringLiteral("SQInitMoney")));
        b.carried = Money::fromVariant(r.value(QStringLiteral("OldInitMoney")));
        b.receipts = Money::fromVariant(r.value(QStringLiteral("SkMoney")));
        b.payments = Money::fromVariant(r.value(QStringLiteral("FkMoney")));
        b.balance = Money::fromVariant(r.value(QStringLiteral("Yue")));
        out << b;
    }
    return out;
}

// ---------------------------------------------------------------- statistics

QStringList groupingCaptions()
{
    // The captions of the statistics groupings.
    return {s("年月"), s("门店"), s("分类"), s("摘要"), s("收付款员"), s("对账员")};
}

// The kind choices of the query screen. `statisticsTypes` reuses its entries from index 3 on, so
// changing the order here changes that list too.
const QVector<TypeChoice> &queryTypes()
{
    static const QVector<TypeChoice> list = {
        {s("租金收款"), RentKind, -1},          {s("采购付款"), PurchaseKind, -1},
        {s("销售收款"), SaleKind, -1},          {s("其他收款"), FreeStandingKind, Receipt},
        {s("其他付款"), FreeStandingKind, Payment}, {s("账务转移"), TransferKind, -1},
        {s("账务转移转出"), TransferKind, Payment}, {s("账务转移转入"), TransferKind, Receipt},
        {s("充值提现"), TopUpKind, -1},         {s("费用申请"), ExpenseApplyKind, -1},
        {s("费用报销"), ReimburseKind, -1},     {s("其他收入"), OtherMoneyKind, Receipt},
        {s("其他支出"), OtherMoneyKind, Payment}};
    return list;
}

// The statistics choices: four kinds of their own, followed by the query choices from "其他收款" on.
// The first three query choices are not repeated. `StatFilter::typeIndex` indexes this list, not
// `queryTypes`.
const QVector<TypeChoice> &statisticsTypes()
{
    static const QVector<TypeChoice> list = [] {
        QVector<TypeChoice> l = {{s("定金收款"), DepositKind, -1},
                                 {s("租金收款"), RentKind, -1},
                                 {s("租金收款(长租)"), LongRentKind, -1},
                                 {s("挂靠付款"), AffiliationKind, -1}};
        const auto &q = queryTypes();
        // Index 3 of `queryTypes` is "其他收款".
        for (int i = 3; i < q.size(); ++i) l << q[i];   // from "其他收款" on
        return l;
    }();
    return list;
}

// Sums the journal per group, after applying the filters.
QVector<StatRow> statistics(const Database &db, const StatFilter &f)
{
    FilterBuilder w(db.dialect());
    const QString scope = DepartScopeFilter.trimmed();
    // A valid department scope also keeps rows with no department. A scope that fails the check
    // adds "1 = 0", so the report comes back empty.
    if (!scope.isEmpty()) {
        if (isValidDepartScope(scope)) w.add(QStringLiteral("a.") + scope + QStringLiteral(" OR a.DepartID IS NULL"));
        else w.add(QStringLiteral("1 = 0"));
    }
    // Turning receipts or payments off excludes that SyInout value.
    if (!f.receipts) w.add(QStringLiteral("a.SyInout <> 0"));
    if (!f.payments) w.add(QStringLiteral("a.SyInout <> 1"));
    if (f.useDates) w.dateRange(dateColumn(f.dateKind), f.from, f.to);
    w.equalsId(QStringLiteral("a.DepartID"), f.departId);
    w.equalsId(QStringLiteral("a.ClientID"), f.clientId);
    w.equalsId(QStringLiteral("a.CashID"), f.cashId);
    // A bank account matches when it sits in any of the three bank slots.
    if (f.bankId > 0) w.add(QStringLiteral("a.BankID = ? OR a.BankID2 = ? OR a.BankID3 = ?"), {f.bankId, f.bankId, f.bankId});
    // An index outside the list adds no kind filter.
    if (f.typeIndex >= 0 && f.typeIndex < statisticsTypes().size()) {
        const TypeChoice &t = statisticsTypes()[f.typeIndex];
        // A choice with a direction filters on both columns; a choice without one filters on the
        // kind only.
        if (t.direction >= 0) w.add(QStringLiteral("a.SyType = ? AND a.SyInout = ?"), {t.syType, t.direction});
        else w.add(QStringLiteral("a.SyType = ?"), {t.syType});
    }
    w.equalsText(QStringLiteral("a.ComeNote"), f.summary);

    // The journal is grouped by the stored columns of the key; names (of
    // departments, people, kinds) are looked up for the few grouped rows,
    // which are then summed again by name.
    QString inner, label, joins;
    // `inner` holds the stored columns of the group. `label` and `joins` turn them into names
    // after grouping. A grouping with no label groups once and shows the stored value.
    switch (f.grouping) {
    case ByDepartment:
        inner = QStringLiteral("a.DepartID");
        label = QStringLiteral("COALESCE(d.DepartName, '')");
        joins = QStringLiteral(" LEFT JOIN Department d ON d.DepartID = a.DepartID");
        break;
    case ByKind:
        // Kind names come from `kindNameSql`, applied to the SyType and SyInout that the inner
        // query keeps under the alias `a`.
        inner = QStringLiteral("a.SyType, a.SyInout");
        label = kindNameSql();
        break;
    case BySummary: inner = QStringLiteral("COALESCE(a.ComeNote, '')"); break;
    case ByCashier:
        inner = QStringLiteral("a.SyMan");
        label = QStringLiteral("COALESCE(p.C_name, a.SyMan, '')");
        joins = QStringLiteral(" LEFT JOIN DepartPeson p ON p.C_code = a.SyMan");
        break;
    case ByReconciler:
        inner = QStringLiteral("a.DuizhangMan");
        label = QStringLiteral("COALESCE(p.C_name, a.DuizhangMan, '')");
        joins = QStringLiteral(" LEFT JOIN DepartPeson p ON p.C_code = a.DuizhangMan");
        break;
    // The month grouping, like any other unlisted value, groups by the month of SyDate, whatever
    // date kind the filter uses.
    default: inner = DateKeys::month(db.dialect(), QStringLiteral("a.SyDate")); break;
    }
    // These must match the aliases in `sums`, because the two-level query sums the inner columns
    // by these names.
    static const char *const kSums[] = {"n", "nin", "nout", "amt", "inamt", "outamt", "cash", "bank", "hy", "djq", "onth"};
    const QString in = QStringLiteral("CASE WHEN a.SyInout = 0 THEN %1 ELSE 0 END");
    const QString out = QStringLiteral("CASE WHEN a.SyInout = 1 THEN %1 ELSE 0 END");
    // Receipts and payments are counted and summed through the CASE forms above. NULL amounts
    // count as 0.
    const QString sums = QStringLiteral("COUNT(*) AS n, SUM(") + in.arg(1) + QStringLiteral(") AS nin, SUM(") + out.arg(1)
        + QStringLiteral(") AS nout, SUM(COALESCE(a.SumMoneys, 0)) AS amt, SUM(") + in.arg(QStringLiteral("COALESCE(a.SumMoneys, 0)"))
        + QStringLiteral(") AS inamt, SUM(") + out.arg(QStringLiteral("COALESCE(a.SumMoneys, 0)"))
        + QStringLiteral(") AS outamt, SUM(COALESCE(a.CashMoney, 0)) AS cash, "
                         "SUM(COALESCE(a.BankMoney, 0) + COALESCE(a.BankMoney2, 0) + COALESCE(a.BankMoney3, 0)) AS bank, "
                         "SUM(COALESCE(a.HYMoney, 0)) AS hy, SUM(COALESCE(a.DJQMoney, 0)) AS djq, "
                         "SUM(COALESCE(a.OnthMoney, 0)) AS onth");
    QString sql;
    // Single-level form: the key is the stored value itself, and the rows are sorted by it.
    if (label.isEmpty()) {
        sql = QStringLiteral("SELECT ") + inner + QStringLiteral(" AS k, ") + sums + QStringLiteral(" FROM FinSyInfo a WHERE 1 = 1")
            + w.where() + QStringLiteral(" GROUP BY ") + inner + QStringLiteral(" ORDER BY 1");
    } else {
        // Two-level form: the journal is grouped by stored values first, then each group is named.
        // Groups that share a name, such as two departments with one name, are summed into one
        // row.
        QStringList regrouped;
        for (const char *c : kSums) regrouped << QStringLiteral("SUM(a.%1) AS %1").arg(QLatin1String(c));
        sql = QStringLiteral("SELECT ") + label + QStringLiteral(" AS k, ") + regrouped.join(QStringLiteral(", "))
            + QStringLiteral(" FROM (SELECT ") + inner + QStringLiteral(", ") + sums + QStringLiteral(" FROM FinSyInfo a WHERE 1 = 1")
            + w.where() + QStringLiteral(" GROUP BY ") + inner + QStringLiteral(") a") + joins + QStringLiteral(" GROUP BY ") + label
            + QStringLiteral(" ORDER BY 1");
    }
    QVector<StatRow> rows;
    for (const QSqlRecord &r : Sql::rows(db, sql, w.binds())) {
        StatRow row;
        // A month key is read as a date and shown as year and month ("%1年%2月", with no leading
        // zero); a key that is not a date leaves the group text empty.
        if (f.grouping == ByMonth) {
            const QDate d = Sql::toDate(r.value(QStringLiteral("k")));
            if (d.isValid()) row.group = QStringLiteral("%1年%2月").arg(d.year()).arg(d.month());
        } else {
            row.group = r.value(QStringLiteral("k")).toString();
        }
        row.count = r.value(QStringLiteral("n")).toLongLong();
        row.receiptCount = r.value(QStringLiteral("nin")).toLongLong();
        row.paymentCount = r.value(QStringLiteral("nout")).toLongLong();
        row.amount = Money::fromVariant(r.value(QStringLiteral("amt")));
        row.receiptAmount = Money::fromVariant(r.value(QStringLiteral("inamt")));
        row.paymentAmount = Money::fromVariant(r.value(QStringLiteral("outamt")));
        // The difference is worked out here from the two sums, not in the query.
        row.difference = row.receiptAmount - row.paymentAmount;
        row.cash = Money::fromVariant(r.value(QStringLiteral("cash")));
        row.bank = Money::fromVariant(r.value(QStringLiteral("bank")));
        row.offset = Money::fromVariant(r.value(QStringLiteral("hy")));
        row.vouchers = Money::fromVariant(r.value(QStringLiteral("djq")));
        row.other = Money::fromVariant(r.value(QStringLiteral("onth")));
        rows << row;
    }
    return rows;
}

} // namespace CashJournal

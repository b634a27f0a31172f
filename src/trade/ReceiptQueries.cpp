/*
 * Builds the SQL, bind lists, totals and batch actions for two query screens. One covers the
 * receipt/payment journal (FinSyInfo, restricted to SyType 0, 11 and 12). The other covers the
 * purchase and sales documents with amounts to collect or pay (StoreGoodsInOut, types 0–3). Each
 * screen has a select with name lookups, a fixed WHERE, and lists of FilterChoice options that the
 * filter structs index into. An add…Conditions function turns a filter into FilterBuilder clauses,
 * and the Sql and totals functions share it so the grid and its totals see the same rows.
 * runReconcile applies reconcile or unreconcile row by row, each in its own transaction, and
 * reports refusals.
 */
#include "trade/ReceiptQueries.h"
#include "cash/CashJournal.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/DocumentService.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

namespace ReceiptQueries {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

QString staffName(const char *column, const char *as)
{
    // A correlated subquery that returns the staff name for the code in the given column of row a.
    // The result is NULL when there is no matching person.
    return QStringLiteral("(SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.%1) AS %2")
        .arg(QString::fromLatin1(column), QString::fromLatin1(as));
}

QString departName() { return QStringLiteral("(SELECT x.DepartName FROM Department x WHERE x.DepartID = a.DepartID) AS DepartName"); }

QString accountName(int kemuFlag, const char *column, const char *as)
{
    // Account names live in CanshuInit and are told apart by KemuFlag: 2 is used for the cash
    // account and 3 for all three bank accounts.
    return QStringLiteral("(SELECT x.KemuName FROM CanshuInit x WHERE x.KemuFlag = %1 AND x.KemuID = a.%2) AS %3")
        .arg(kemuFlag)
        .arg(QString::fromLatin1(column), QString::fromLatin1(as));
}

// A NULL InOutFlags counts as 0, so NULL rows fall into the "bit clear" choices.
QString flags() { return QStringLiteral("COALESCE(a.InOutFlags, 0)"); }

// True only for an in-range index whose entry carries SQL. Index 0 of the lists with an empty
// first entry therefore means "no condition".
bool chosen(const QVector<FilterChoice> &list, int index) { return index >= 0 && index < list.size() && !list[index].sql.isEmpty(); }

// The department scope, letting documents without a department through.
void scopeOrNoDepartment(FilterBuilder &f)
{
    const QString scope = DepartScopeFilter.trimmed();
    if (scope.isEmpty()) return;
    // The scope is built at login from department ids; anything else is refused.
    if (!isValidDepartScope(scope)) {
        // An unacceptable scope is not dropped. It turns into a condition that no row meets, so
        // the query returns nothing instead of every department.
        f.add(QStringLiteral("1 = 0"));
        return;
    }
    f.add(QStringLiteral("a.") + scope + QStringLiteral(" OR a.DepartID IS NULL"));
}

} // namespace

// ================================================================ receipts query

QString receiptSelect()
{
    QStringList cols{QStringLiteral("a.*"),
                     staffName("InputMan", "InputManName"),
                     staffName("SyMan", "SyManName"),
                     staffName("PrintMan", "PrintManName"),
                     staffName("DuizhangMan", "DuizhangManName"),
                     departName(),
                     accountName(2, "CashID", "CashIDName"),
                     accountName(3, "BankID", "BankIDName"),
                     accountName(3, "BankID2", "BankIDName2"),
                     accountName(3, "BankID3", "BankIDName3")};
    // The type name is NULL for any SyType other than 0, 11 and 12, but the fixed WHERE admits
    // only those three.
    cols << QStringLiteral("(CASE a.SyType WHEN 0 THEN '") + s("租金收款") + QStringLiteral("' WHEN 11 THEN '") + s("采购付款")
                + QStringLiteral("' WHEN 12 THEN '") + s("销售收款") + QStringLiteral("' END) AS TypeName");
    cols << QStringLiteral("(CASE WHEN a.SyInout = 0 THEN '") + s("收款") + QStringLiteral("' ELSE '") + s("付款")
                + QStringLiteral("' END) AS SFname");
    // A constant 0 column under the name ASelf, present in every row.
    cols << QStringLiteral("0 AS ASelf");
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM FinSyInfo a");
}

QString receiptFixedWhere() { return QStringLiteral("a.SyType IN (0, 11, 12)"); }

QVector<FilterChoice> receiptDateTypes()
{
    QVector<FilterChoice> out;
    const QStringList captions = CashJournal::dateKindCaptions();
    // Captions and date columns come from CashJournal by the same index, so the filter's dateType
    // indexes both.
    for (int i = 0; i < captions.size(); ++i) out << FilterChoice{captions[i], CashJournal::dateColumn(i)};
    return out;
}

QVector<FilterChoice> receiptRoles()
{
    return {{s("收银员"), QStringLiteral("a.SyMan = ?")},
            {s("制单员 "), QStringLiteral("a.InputMan = ?")},
            {s("打印员"), QStringLiteral("a.PrintMan = ?")},
            {s("对账员"), QStringLiteral("a.DuizhangMan = ?")}};
}

QVector<FilterChoice> receiptStates()
{
    return {{s("未打印"), QStringLiteral("a.PrintDate IS NULL")},
            {s("已打印"), QStringLiteral("a.PrintDate IS NOT NULL")},
            {s("未对账"), QStringLiteral("a.DuizhangDate IS NULL")},
            {s("已对账"), QStringLiteral("a.DuizhangDate IS NOT NULL")}};
}

QVector<FilterChoice> receiptTypes()
{
    return {{QString(), QString()},
            {s("租赁收款"), QStringLiteral("a.SyType = 0")},
            {s("采购付款"), QStringLiteral("a.SyType = 11")},
            {s("销售收款"), QStringLiteral("a.SyType = 12")}};
}

QStringList receiptSummaries() { return QStringList{QString()} + CashJournal::summaries(); }

void addReceiptConditions(FilterBuilder &f, const ReceiptFilter &filter)
{
    f.departScope(QStringLiteral("a"));
    // With OwnDocsOnly set, the user sees only rows they entered or cashed. The same id is bound
    // twice, once for each placeholder.
    if (DM_data && DM_data->OwnDocsOnly)
        f.add(QStringLiteral("a.InputMan = ? OR a.SyMan = ?"), {DM_data->UserId, DM_data->UserId});
    // Unticking receipts excludes SyInout 0 and unticking payments excludes SyInout 1. With both
    // unticked, only rows with some other SyInout value remain.
    if (!filter.receipts) f.add(QStringLiteral("a.SyInout <> 0"));
    if (!filter.payments) f.add(QStringLiteral("a.SyInout <> 1"));
    const QVector<FilterChoice> dates = receiptDateTypes();
    // An out-of-range dateType is clamped to the nearest valid entry, for example 9 with four date
    // kinds picks the fourth.
    if (filter.useDates && filter.from.isValid() && filter.to.isValid())
        f.dateRange(dates.value(qBound(0, filter.dateType, int(dates.size()) - 1)).sql, filter.from, filter.to);
    // No role chosen counts as the cashier.
    if (!filter.person.trimmed().isEmpty())
        f.person(receiptRoles(), filter.role < 0 ? 0 : filter.role, filter.person.trimmed());
    f.choice(receiptStates(), filter.state);
    f.equalsId(QStringLiteral("a.DepartID"), filter.departId);
    f.contains(QStringLiteral("a.CarCode"), filter.carCode);
    f.contains(QStringLiteral("a.DanJucode"), filter.danJuCode);
    f.contains(QStringLiteral("a.OnthName"), filter.otherName);
    f.contains(QStringLiteral("a.UserName"), filter.userName);
    f.contains(QStringLiteral("a.CustomCode"), filter.customCode);
    f.contains(QStringLiteral("a.DJQCodeList"), filter.vouchers);
    f.contains(QStringLiteral("a.Notes"), filter.notes);
    f.equalsText(QStringLiteral("a.ComeNote"), filter.summary);
    // Zero or negative ids mean "any". The bank id matches any of the three bank columns.
    if (filter.cashId > 0) f.add(QStringLiteral("a.CashID = ?"), {filter.cashId});
    if (filter.bankId > 0)
        f.add(QStringLiteral("a.BankID = ? OR a.BankID2 = ? OR a.BankID3 = ?"), {filter.bankId, filter.bankId, filter.bankId});
    // Type 0 is the empty "all types" entry, so only positive indexes add a condition.
    if (filter.type > 0) f.choice(receiptTypes(), filter.type);
}

QString receiptSql(const Database &db, const ReceiptFilter &filter, QVariantList *binds)
{
    FilterBuilder f(db.dialect());
    addReceiptConditions(f, filter);
    // The binds come from the same builder as the WHERE text, so their order matches the
    // placeholders.
    if (binds) *binds = f.binds();
    return receiptSelect() + QStringLiteral(" WHERE ") + receiptFixedWhere() + f.where()
         + QStringLiteral(" ORDER BY a.SyDate DESC, a.SyRecnum DESC");
}

QString ReceiptTotals::text() const
{
    return s("合计:%1  金额:%2  现金:%3  银行:%4  余额冲抵:%5  代金券:%6  其他:%7")
        .arg(count)
        .arg(amount.toString(2), cash.toString(2), bank.toString(2), offset.toString(2), vouchers.toString(2), other.toString(2));
}

ReceiptTotals receiptTotals(const Database &db, const ReceiptFilter &filter)
{
    FilterBuilder f(db.dialect());
    addReceiptConditions(f, filter);
    // NULL money columns count as zero in each sum. The bank total adds all three bank columns of
    // each row.
    const auto rows = Sql::rows(
        db,
        QStringLiteral("SELECT COUNT(*), SUM(COALESCE(a.SumMoneys, 0)), SUM(COALESCE(a.CashMoney, 0)), "
                       "SUM(COALESCE(a.BankMoney, 0) + COALESCE(a.BankMoney2, 0) + COALESCE(a.BankMoney3, 0)), "
                       "SUM(COALESCE(a.HYMoney, 0)), SUM(COALESCE(a.DJQMoney, 0)), SUM(COALESCE(a.OnthMoney, 0)) "
                       "FROM FinSyInfo a WHERE ")
            + receiptFixedWhere() + f.where(),
        f.binds());
    ReceiptTotals t;
    // With no result row, every total stays at its default.
    if (rows.isEmpty()) return t;
    const QSqlRecord &r = rows.first();
    t.count = r.value(0).toLongLong();
    t.amount = Money::fromVariant(r.value(1));
    t.cash = Money::fromVariant(r.value(2));
    t.bank = Money::fromVariant(r.value(3));
    t.offset = Money::fromVariant(r.value(4));
    t.vouchers = Money::fromVariant(r.value(5));
    t.other = Money::fromVariant(r.value(6));
    return t;
}

// ---- batch actions

QString batchCaption(ReceiptBatch action)
{
    switch (action) {
    case ReceiptBatch::Print: return s("批量打印");
    case ReceiptBatch::Reconcile: return s("批量对账");
    case ReceiptBatch::Unreconcile: return s("批量反对账");
    }
    return {};
}

QString batchTitle(ReceiptBatch action)
{
    switch (action) {
    case ReceiptBatch::Print: return s("批量打印");
    case ReceiptBatch::Reconcile: return s("批量过账");
    case ReceiptBatch::Unreconcile: return s("批量反过账");
    }
    return {};
}

int batchRight(ReceiptBatch action)
{
    switch (action) {
    // The operator right each action needs. runReconcile checks it for every row.
    case ReceiptBatch::Print: return 800722;
    case ReceiptBatch::Reconcile: return 800723;
    case ReceiptBatch::Unreconcile: return 800724;
    }
    return 0;
}

QString receiptMenu() { return s("收付查询"); }

// Only rent receipts map to a batch print kind. Any other SyType gives 0.
int batchPrintKind(int syType) { return syType == CashJournal::RentKind ? int(CashJournal::ReceiptPrint) : 0; }

QVector<int> kindsOf(const Database &db, const QVariantList &keys)
{
    QVector<int> out;
    // CashJournal returns (type, direction) pairs, and only the types are kept, in the same order.
    for (const auto &[type, direction] : CashJournal::kindsOf(db, keys)) {
        Q_UNUSED(direction);
        out << type;
    }
    return out;
}

BatchReport runReconcile(const Database &db, ReceiptBatch action, const QVariantList &keys, const QString &userId)
{
    BatchReport report;
    // Printing isn't handled here: the report comes back empty and nothing is logged.
    if (action == ReceiptBatch::Print) return report;
    const QString title = batchTitle(action);
    const int right = batchRight(action);
    for (const QVariant &key : keys) {
        QString number;
        try {
            // The number is read before the right check so that every refusal, including "no
            // right", can name the document.
            number = Sql::scalar(db, QStringLiteral("SELECT DanJucode FROM FinSyInfo WHERE SyRecnum = ?"), {key}).toString().trimmed();
            if (!Documents::operatorHasRight(db, userId, right)) {
                report.refused << Refusal{key.toLongLong(), number, s("你没有权限操作此功能！")};
                continue;
            }
            TransactionGuard tx(db);
            // The fixed condition without its "a." alias, since the UPDATE has none: "a.SyType IN
            // (0, 11, 12)" becomes "SyType IN (0, 11, 12)". A row that exists but has another
            // SyType therefore updates nothing.
            const QString where = QStringLiteral(" WHERE SyRecnum = ? AND ") + receiptFixedWhere().mid(2);
            const int n = action == ReceiptBatch::Reconcile
                ? Sql::execCount(db, QStringLiteral("UPDATE FinSyInfo SET DuizhangMan = ?, DuizhangDate = ?") + where,
                                 {userId, db.serverNow(), key})
                : Sql::execCount(db, QStringLiteral("UPDATE FinSyInfo SET DuizhangMan = NULL, DuizhangDate = NULL") + where, {key});
            // Zero rows updated means the record is gone or outside the three types. The guard
            // leaves scope uncommitted, so nothing of this row is kept.
            if (n != 1) {
                report.refused << Refusal{key.toLongLong(), number, s("收付记录已不存在！")};
                continue;   // the guard rolls back
            }
            // The log row is written inside the row's transaction, so it is kept only together
            // with the update.
            write_sys_log(db, userId, receiptMenu(), title);
            tx.commit();
            ++report.done;
        } catch (const DbError &e) {
            // A database error refuses just this row and the loop goes on. If the first SELECT
            // failed, the number in the refusal is empty.
            report.refused << Refusal{key.toLongLong(), number, e.message()};
        }
    }
    // After the loop, one more log row is written for the batch as a whole, whatever the per-row
    // outcomes were.
    write_sys_log(db, userId, receiptMenu(), title);
    return report;
}

void logBatchRow(const Database &db, ReceiptBatch action, const QString &userId)
{
    write_sys_log(db, userId, receiptMenu(), batchTitle(action));
}

// ================================================================ agreed collections

QString agreedSelect()
{
    QStringList cols;
    for (const char *c : {"InOutRecnum", "InOutType", "InOutDate", "InOutNo", "StoreID", "DepartID", "ClientID", "InOutFlags", "YewuFlag",
                          "DJMoneys", "SKMoneys", "YewuCode", "UserName", "UserTele", "UserAddress", "CheckMan", "CheckDate", "PrintNum",
                          "PrintDate", "PrintMan", "Note", "OldInOutNo", "SYmoneys", "SYDate", "CustomCode", "NextSkDate", "msgflag",
                          "ZDMan", "SellMan", "SellMan2"})
        cols << QStringLiteral("a.") + QString::fromLatin1(c);
    // WSMoneys is the amount still open: DJMoneys minus SYmoneys, with NULLs as 0. For example 500
    // with 200 settled gives 300.
    cols << QStringLiteral("COALESCE(a.DJMoneys, 0) - COALESCE(a.SYmoneys, 0) AS WSMoneys")
         << QStringLiteral("(SELECT x.TypeName FROM YansecimaKf x WHERE x.StoreID = a.StoreID) AS StoreName")
         << QStringLiteral("(CASE a.InOutType WHEN 0 THEN '") + s("采购入库单") + QStringLiteral("' WHEN 1 THEN '") + s("采购退货单")
                + QStringLiteral("' WHEN 2 THEN '") + s("销售出库单") + QStringLiteral("' WHEN 3 THEN '") + s("销售退货单")
                + QStringLiteral("' END) AS InOutTypeName")
         << staffName("ZDMan", "ZDManName") << staffName("SellMan", "SellManName")
         << QStringLiteral("(SELECT x.ClientName FROM ClientInfo x WHERE x.ClientID = a.ClientID) AS ClientName") << departName();
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM StoreGoodsInOut a");
}

// Only the four purchase and sales types, and only rows with bit 16 of InOutFlags clear.
QString agreedFixedWhere() { return QStringLiteral("a.InOutType IN (0, 1, 2, 3) AND (") + flags() + QStringLiteral(" & 16) = 0"); }

QVector<FilterChoice> agreedDateTypes()
{
    return {{s("制单日期"), QStringLiteral("a.InOutDate")},
            {s("打印日期"), QStringLiteral("a.PrintDate")},
            {s("审核日期"), QStringLiteral("a.CheckDate")},
            {s("收付款日期"), QStringLiteral("a.NextSkDate")}};
}

QVector<FilterChoice> agreedRoles()
{
    return {{s("销售员责任人"), QStringLiteral("a.SellMan = ? OR a.SellMan2 = ?")},
            {s("审核人"), QStringLiteral("a.CheckMan = ?")},
            {s("制单员"), QStringLiteral("a.ZDMan = ?")},
            {s("打印员"), QStringLiteral("a.PrintMan = ?")}};
}

QVector<FilterChoice> agreedDirections()
{
    return {{QString(), QString()},
            {s("入库"), QStringLiteral("(") + flags() + QStringLiteral(" & 1) = 0")},
            {s("出库"), QStringLiteral("(") + flags() + QStringLiteral(" & 1) = 1")}};
}

QVector<FilterChoice> agreedPrintStates()
{
    auto bits = [](int mask, int value) { return QStringLiteral("(") + flags() + QStringLiteral(" & %1) = %2").arg(mask).arg(value); };
    // Bit 2 is tested for printed and bit 4 for audited. Mask 6 with value 2 selects rows that are
    // printed but not audited.
    return {{QString(), QString()}, {s("未打印"), bits(2, 0)}, {s("已打印"), bits(2, 2)},
            {s("未审核"), bits(4, 0)},  {s("已打印未审核"), bits(6, 2)}, {s("已审核"), bits(4, 4)}};
}

QVector<FilterChoice> agreedPayStates()
{
    const QString dj = QStringLiteral("COALESCE(a.DJMoneys, 0)");
    const QString sy = QStringLiteral("COALESCE(a.SYmoneys, 0)");
    // With DJ 500: SY 0 is unpaid, SY 200 is partial, SY 500 is full. A document with DJ 0 and SY
    // 0 counts as full, not unpaid, because the amounts are equal.
    return {{QString(), QString()},
            {s("未收付款"), sy + QStringLiteral(" = 0 AND ") + dj + QStringLiteral(" <> 0")},
            {s("已收付部分"), sy + QStringLiteral(" <> 0 AND ") + dj + QStringLiteral(" <> ") + sy},
            {s("已全款"), dj + QStringLiteral(" = ") + sy},
            {s("预约收付款"), dj + QStringLiteral(" <> 0 AND ") + dj + QStringLiteral(" <> ") + sy
                                 + QStringLiteral(" AND a.NextSkDate IS NOT NULL AND a.NextSkDate < ?")}};
}

QVector<FilterChoice> agreedDocTypes()
{
    return {{QString(), QString()},
            {s("采购入库单"), QStringLiteral("a.InOutType = 0")},
            {s("采购退货单"), QStringLiteral("a.InOutType = 1")},
            {s("销售出库单"), QStringLiteral("a.InOutType = 2")},
            {s("销售退货单"), QStringLiteral("a.InOutType = 3")}};
}

// Today plus the given number of days. The caller turns it into midnight at the start of that day.
QDate lookAheadEnd(const QDate &today, int lookAheadDays) { return today.addDays(lookAheadDays); }

void addAgreedConditions(FilterBuilder &f, const AgreedFilter &filter, const QDate &today, int lookAheadDays)
{
    const QVector<FilterChoice> dates = agreedDateTypes();
    // Two independent date ranges, each on its own chosen date column. When both are on, both
    // conditions apply.
    if (filter.useDates1 && filter.from1.isValid() && filter.to1.isValid())
        f.dateRange(dates.value(qBound(0, filter.dateType1, int(dates.size()) - 1)).sql, filter.from1, filter.to1);
    if (filter.useDates2 && filter.from2.isValid() && filter.to2.isValid())
        f.dateRange(dates.value(qBound(0, filter.dateType2, int(dates.size()) - 1)).sql, filter.from2, filter.to2);
    f.equalsId(QStringLiteral("a.StoreID"), filter.storeId);
    f.equalsId(QStringLiteral("a.ClientID"), filter.clientId);
    f.equalsId(QStringLiteral("a.DepartID"), filter.departId);
    f.contains(QStringLiteral("a.UserName"), filter.userName);
    f.contains(QStringLiteral("a.UserTele"), filter.userTele);
    f.contains(QStringLiteral("a.UserAddress"), filter.userAddress);
    f.contains(QStringLiteral("a.InOutNo"), filter.number);
    f.equalsText(QStringLiteral("a.CustomCode"), filter.customCode);
    f.contains(QStringLiteral("a.Note"), filter.note);
    // Out-of-range or "all" indexes become -1, which is the builder's no-choice value.
    f.choice(agreedDirections(), chosen(agreedDirections(), filter.direction) ? filter.direction : -1);
    f.choice(agreedPrintStates(), chosen(agreedPrintStates(), filter.printState) ? filter.printState : -1);
    const QVector<FilterChoice> pay = agreedPayStates();
    if (chosen(pay, filter.payState)) {
        // A day counts whole: "fewer than n days ahead" is before the start
        // of the n-th day from today.
        const QVariantList binds = filter.payState == PayStateAgreed
            ? QVariantList{QDateTime(lookAheadEnd(today, lookAheadDays), QTime(0, 0))}
            : QVariantList{};
        f.add(pay[filter.payState].sql, binds);
    }
    f.choice(agreedDocTypes(), chosen(agreedDocTypes(), filter.docType) ? filter.docType : -1);
    // A negative role index falls back to the first role, the salesperson, which matches either of
    // the two salesman columns.
    if (!filter.person.trimmed().isEmpty()) f.person(agreedRoles(), qMax(0, filter.role), filter.person.trimmed());
    // Documents without a department stay visible inside a department scope.
    scopeOrNoDepartment(f);
    f.ownDocsOnly(QStringLiteral("a.ZDMan"));
}

QString agreedSql(const Database &db, const AgreedFilter &filter, const QDate &today, int lookAheadDays, QVariantList *binds)
{
    FilterBuilder f(db.dialect());
    addAgreedConditions(f, filter, today, lookAheadDays);
    if (binds) *binds = f.binds();
    return agreedSelect() + QStringLiteral(" WHERE ") + agreedFixedWhere() + f.where() + QStringLiteral(" ORDER BY a.InOutDate DESC");
}

int editRight(int inOutType)
{
    // The edit right for each document type. Any other type gives 0.
    switch (inOutType) {
    case 0: return 800302;
    case 1: return 800402;
    case 2: return 800102;
    case 3: return 800202;
    default: return 0;
    }
}

bool canSettleRest(int inOutType, const Money &owed, bool hasEditRight)
{
    // Settling the rest needs a purchase or sales type, an owed amount different from a
    // default-constructed Money, and the edit right.
    return inOutType >= 0 && inOutType <= 3 && !owed.sameAs(Money()) && hasEditRight;
}

// Types 0 and 1, and anything lower, use the purchase journal kind. All higher types use the sale
// kind.
int settleJournalKind(int inOutType) { return inOutType <= 1 ? CashJournal::PurchaseKind : CashJournal::SaleKind; }

} // namespace ReceiptQueries

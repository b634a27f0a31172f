/*
 * Declares the qtsk table and four document kinds that share it, told apart by InOutType. makeKind
 * turns one positional KindText row into a Kind and its Documents::DocumentKind. save fills
 * defaults, validates, and hands the record to Documents::save. Approval and reversal go through
 * Documents::audit and Documents::reverse. They run either directly or inside CashJournal::post,
 * with a BusinessChange callback that links the journal entry to the document. planAudit and
 * planReverse only read and check the flags beforehand. listSelect feeds printHeader, and balances
 * sums applications, offsets and reimbursements per staff member over a date range.
 */
#include "finance/ApprovableDocuments.h"
#include "db/RecordChecks.h"
#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlRecord>

namespace Approvable {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

ColumnDef col(const char *name, ColumnType type, const char *caption)
{
    // Length is left 0, so TableDef::maxLength takes text limits from the schema.
    return {QString::fromLatin1(name), type, 0, QString::fromUtf8(caption)};
}

// Bits of InOutFlags. Only AuditedBit is a lock bit (see makeKind).
constexpr qint64 PrintedBit = 1, AuditedBit = 2, RedBit = 4;

// Filled positionally by brace initialisation in the four kind functions, so the field order here
// must match every initialiser.
struct KindText {
    int type;
    const char *caption;
    int serial;
    int firstRight;
    int dictionary;
    int syType;
    int direction;
    int param;
    bool whenZero;
    const char *paid;
    const char *selfMessage;
    const char *auditTitle, *reverseTitle, *cancelled;
    bool cancelledIsError;
    const char *titleMissing, *personMissing, *amountInvalid, *methodMissing;
    bool documentType;
};

Kind makeKind(const KindText &t)
{
    Kind k;
    k.inOutType = t.type;
    k.caption = s(t.caption);
    k.titleDictionary = t.dictionary;
    k.syType = t.syType;
    k.direction = t.direction;
    k.moneyParam = t.param;
    k.moneyWhenZero = t.whenZero;
    k.paidColumn = QString::fromLatin1(t.paid);
    // Every kind negates SKMoneys on reversal. Reimbursements also negate DikouMoneys and
    // SjbxMoneys, so all three amounts of a reversed pair sum to zero.
    k.negatedColumns = {QStringLiteral("SKMoneys")};
    if (t.type == Reimbursement) k.negatedColumns << QStringLiteral("DikouMoneys") << QStringLiteral("SjbxMoneys");
    k.selfColumn = QStringLiteral("SellMan");
    k.selfMessage = s(t.selfMessage);
    k.auditTitle = s(t.auditTitle);
    k.reverseTitle = s(t.reverseTitle);
    k.moneyCancelled = s(t.cancelled);
    k.moneyCancelledIsError = t.cancelledIsError;
    k.templateName = k.caption + s("单.rmf");
    k.titleMissing = s(t.titleMissing);
    k.personMissing = s(t.personMissing);
    k.amountInvalid = s(t.amountInvalid);
    k.methodMissing = s(t.methodMissing);
    k.personColumn = QStringLiteral("SellMan");
    k.needsDocumentType = t.documentType;

    Documents::DocumentKind &d = k.doc;
    d.table = &table();
    d.numberColumn = QStringLiteral("Skcode");
    d.serialKind = t.serial;
    d.typeColumn = QStringLiteral("InOutType");
    d.typeValue = t.type;
    d.flagsColumn = QStringLiteral("InOutFlags");
    d.printedBit = PrintedBit;
    d.auditedBit = AuditedBit;
    d.reversedBit = RedBit;
    d.lockBits = AuditedBit;
    d.dateColumn = QStringLiteral("InOutDate");
    const int r = t.firstRight;
    // Seven rights are derived from one base. For the expense application, base 500901 gives
    // 500901, 500902, 500903, 500904, 500905, 0, 500906.
    d.rights = {r, r + 1, r + 2, r + 3, r + 4, 0, r + 5};
    d.logModule = k.caption;
    d.logNoun = k.caption + s("单号：");
    return k;
}

void need(const Record &r, const QString &column, const QString &message)
{
    if (isBlank(r, column)) throw InputError(message, column);
}

// Keeps null apart from zero, so an empty amount field is not read as 0.
std::optional<Money> moneyOf(const Record &r, const QString &column)
{
    if (r.isNull(column)) return std::nullopt;
    return r.money(column);
}

// nullopt is stored as a null QVariant, so the column is written as null rather than 0.
QVariant stored(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }

// The journal entry's link to the document the money step pays for.
void linkEntry(CashJournal::JournalEntry &e, const Record &doc)
{
    // The entry points back at the document by its key and its trimmed number.
    e.fixNum = doc.key().toLongLong();
    e.carCode = doc.text(QStringLiteral("Skcode")).trimmed();
}

int numberKindOf(const Kind &kind)
{
    // Payment kinds draw entry numbers from the payment series, and all others from the receipt
    // series.
    return kind.direction == CashJournal::Payment ? CashJournal::PaymentNumber : CashJournal::ReceiptNumber;
}

} // namespace

const TableDef &table()
{
    // Built once on first call. The key SkRecnum is declared among the columns, so the constructor
    // does not prepend it, and the default KeyKind makes it an identity.
    static const TableDef def{QStringLiteral("qtsk"), QStringLiteral("SkRecnum"), {
        col("SkRecnum", ColumnType::Integer, "记录号"),
        col("Skcode", ColumnType::Text, "单号"),
        col("InOutType", ColumnType::Integer, "单据种类"),
        col("InOutDate", ColumnType::DateTime, "日期"),
        col("SKtite", ColumnType::Text, "名称"),
        col("SkNote", ColumnType::Text, "内容"),
        col("SKMoneys", ColumnType::Money, "金额"),
        col("DikouMoneys", ColumnType::Money, "抵扣申请"),
        col("SjbxMoneys", ColumnType::Money, "实报金额"),
        col("SKtype", ColumnType::Integer, "付款方式"),
        col("Danjutype", ColumnType::Integer, "单据类型"),
        col("ClientID", ColumnType::Integer, "往来单位"),
        col("DepartID", ColumnType::Integer, "部门"),
        col("SellMan", ColumnType::Text, "申请人"),
        col("ZDMan", ColumnType::Text, "经办人"),
        col("Note", ColumnType::Text, "备注"),
        col("InOutFlags", ColumnType::Flags, "单据状态"),
        col("PrintMan", ColumnType::Text, "打印人"),
        col("PrintNum", ColumnType::Integer, "打印次数"),
        col("PrintDate", ColumnType::DateTime, "打印日期"),
        col("CheckMan", ColumnType::Text, "审核人"),
        col("CheckDate", ColumnType::DateTime, "审核日期"),
    }};
    return def;
}

const Kind &expenseApplication()
{
    // For the expense application, the paid column is SKMoneys and whenZero is false, so a zero
    // amount gets no money step.
    static const Kind k = makeKind({ExpenseApplication, "费用申请", 17, 500901, 20, CashJournal::ExpenseApplyKind,
                                    CashJournal::Payment, 11, false, "SKMoneys", "不能审核申请人为自己的单据!", "费用申请付款",
                                    "费用申请红冲付款", "付款保存取消, 如需操作请重新保存！", false, "申请名称不能为空!",
                                    "申请人不能为空!", "申请金额输入不正确!", "付款方式不能为空!", false});
    return k;
}

const Kind &reimbursement()
{
    static const Kind k = makeKind({Reimbursement, "费用报销", 18, 501001, 21, CashJournal::ReimburseKind, CashJournal::Payment,
                                    11, false, "SjbxMoneys", "不能审核申请人为自己的单据!", "费用报销付款", "费用报销红冲付款",
                                    "付款保存取消, 如需操作请重新保存！", false, "报销名称不能为空!", "报销人不能为空!",
                                    "报销金额输入不正确!", "付款方式不能为空!", false});
    return k;
}

const Kind &otherIncome()
{
    static const Kind k = makeKind({OtherIncome, "其他收入", 10, 500301, 8, CashJournal::OtherMoneyKind, CashJournal::Receipt, 10,
                                    true, "SKMoneys", "不能审核经办人为自己的单据!", "其他收入收款", "其他收入红冲收款",
                                    "收款保存出错, 请检查原因！", true, "收款名称不能为空!", "经办人不能为空!",
                                    "收款金额输入不正确!", "收款方式不能为空!", true});
    return k;
}

const Kind &otherExpense()
{
    static const Kind k = makeKind({OtherExpense, "其他费用", 11, 500401, 9, CashJournal::OtherMoneyKind, CashJournal::Payment, 10,
                                    true, "SKMoneys", "不能审核经办人为自己的单据!", "其他费用付款", "其他费用红冲付款",
                                    "付款保存取消, 如需操作请重新保存！", false, "费用名称不能为空!", "经办人不能为空!",
                                    "付款金额输入不正确!", "付款方式不能为空!", true});
    return k;
}

const Kind &kindOf(int inOutType)
{
    // Any type not listed, including unknown values, is treated as an expense application.
    switch (inOutType) {
    case OtherIncome: return otherIncome();
    case OtherExpense: return otherExpense();
    case Reimbursement: return reimbursement();
    default: return expenseApplication();
    }
}

// ---------------------------------------------------------------- saving

std::optional<Money> paidAmount(const std::optional<Money> &amount, const std::optional<Money> &offset)
{
    // A missing amount or offset counts as zero, and a zero result is returned as nullopt.
    // Example: 500 less 200 gives 300, while 500 less 500 gives nullopt.
    const Money paid = amount.value_or(Money()) - offset.value_or(Money());
    if (paid.isZero()) return std::nullopt;
    return paid;
}

void validate(const Kind &kind, const Record &doc)
{
    need(doc, QStringLiteral("SKtite"), kind.titleMissing);
    // A null DepartID reads as 0 and is refused here like a negative one.
    if (doc.integer(QStringLiteral("DepartID")) <= 0) throw InputError(s("部门不能为空!"), QStringLiteral("DepartID"));
    // Other income and other expense need a document type and take SellMan as the handler. The
    // other two kinds need both SellMan, with the kind's own message, and ZDMan.
    if (kind.needsDocumentType) {
        if (doc.isNull(QStringLiteral("Danjutype")) || doc.integer(QStringLiteral("Danjutype")) <= 0)
            throw InputError(s("单据类型不能为空!"), QStringLiteral("Danjutype"));
        need(doc, QStringLiteral("SellMan"), s("经办人不能为空!"));
    } else {
        need(doc, QStringLiteral("SellMan"), kind.personMissing);
        need(doc, QStringLiteral("ZDMan"), s("经办人不能为空!"));
    }
    // Only a null amount is refused, so zero passes here.
    if (doc.isNull(QStringLiteral("SKMoneys"))) throw InputError(kind.amountInvalid, QStringLiteral("SKMoneys"));
    if (doc.isNull(QStringLiteral("SKtype")) || doc.integer(QStringLiteral("SKtype")) <= 0)
        throw InputError(kind.methodMissing, QStringLiteral("SKtype"));
}

Documents::SaveResult save(const Database &db, const Kind &kind, const std::optional<Record> &loaded, Record current,
                           const QString &userId)
{
    // Defaults are filled before validate, so a blank ZDMan is replaced by the current user before
    // the check for it runs.
    if (current.text(QStringLiteral("ZDMan")).trimmed().isEmpty()) current.setValue(QStringLiteral("ZDMan"), userId);
    // A non-positive client id is stored as null, so no row refers to client 0.
    if (current.integer(QStringLiteral("ClientID")) <= 0) current.setValue(QStringLiteral("ClientID"), QVariant());
    // For reimbursements, SjbxMoneys is always recomputed from SKMoneys less DikouMoneys,
    // replacing whatever was entered.
    if (kind.inOutType == Reimbursement)
        current.setValue(QStringLiteral("SjbxMoneys"),
                         stored(paidAmount(moneyOf(current, QStringLiteral("SKMoneys")), moneyOf(current, QStringLiteral("DikouMoneys")))));
    validate(kind, current);
    return Documents::save(db, kind.doc, loaded, current, userId);
}

Record markPrinted(const Database &db, const Kind &kind, qint64 key, const QString &userId)
{
    return Documents::markPrinted(db, kind.doc, key, userId);
}

void remove(const Database &db, const Kind &kind, qint64 key, const QString &userId)
{
    Documents::remove(db, kind.doc, key, userId);
}

// ---------------------------------------------------------------- approval

Plan planAudit(const Database &db, const Kind &kind, qint64 key, const QString &userId, const Settings &settings)
{
    const std::optional<Record> doc = Documents::load(db, kind.doc, key);
    // Checks run in this order: document gone, not printed, already approved, already reversed,
    // then self-approval. Each refusal is a RuleError, and nothing is written.
    if (!doc) throw RuleError(Documents::goneMessage());
    const qint64 flags = doc->integer(QStringLiteral("InOutFlags"));
    if (!(flags & PrintedBit)) throw RuleError(s("该单未打印!"));
    if (flags & AuditedBit) throw RuleError(s("该单已审核，不需再审核!"));
    if (flags & RedBit) throw RuleError(s("该单已经是红冲单据!"));
    if (settings.noSelfApproval && doc->text(kind.selfColumn).trimmed() == userId.trimmed()) throw RuleError(kind.selfMessage);
    Plan p;
    p.document = *doc;
    p.number = doc->text(QStringLiteral("Skcode")).trimmed();
    // Reimbursements read the amount from SjbxMoneys, and the other kinds from SKMoneys.
    p.amount = doc->money(kind.paidColumn);
    // Example: a zero-amount expense application gets no money step, while a zero-amount other
    // income still gets one when moneyStep is on.
    p.pay = settings.moneyStep && (kind.moneyWhenZero || !p.amount.isZero());
    return p;
}

Plan planReverse(const Database &db, const Kind &kind, qint64 key, const Settings &settings)
{
    const std::optional<Record> doc = Documents::load(db, kind.doc, key);
    if (!doc) throw RuleError(Documents::goneMessage());
    const qint64 flags = doc->integer(QStringLiteral("InOutFlags"));
    // Only an approved, unreversed document can be reversed. The reversal's number gets the "-HC"
    // suffix and its amount is negated, so 300 becomes -300.
    if (!(flags & AuditedBit)) throw RuleError(s("该单未审核，可以直接删除!"));
    if (flags & RedBit) throw RuleError(s("该单已经是红冲单据!"));
    Plan p;
    p.document = *doc;
    p.number = doc->text(QStringLiteral("Skcode")).trimmed() + QStringLiteral("-HC");
    p.amount = -doc->money(kind.paidColumn);
    // The reversal pays back only what the approval paid.
    p.pay = settings.moneyStep && (kind.moneyWhenZero || !p.amount.isZero());
    return p;
}

Record audit(const Database &db, const Kind &kind, qint64 key, const QString &userId, const Settings &settings)
{
    return Documents::audit(db, kind.doc, key, userId, [&](const Database &, const Record &doc) {
        // Repeats planAudit's self-approval check on the record that Documents::audit passes in,
        // so a direct call to audit is refused the same way.
        if (settings.noSelfApproval && doc.text(kind.selfColumn).trimmed() == userId.trimmed()) throw RuleError(kind.selfMessage);
    });
}

Reversal reverse(const Database &db, const Kind &kind, qint64 key, const QString &userId)
{
    Reversal out;
    out.original = Documents::reverse(db, kind.doc, key, userId, [&](const Database &d, const Record &doc) {
        // The copy carries the document's state, approval and print columns,
        // so that a reversed pair nets out by any of its dates.
        Record copy(&table());
        // Copies only the columns the loaded record holds, leaving out the key, so the insert gets
        // a new identity.
        for (const QString &c : doc.columns())
            if (c != table().key()) copy.setValue(c, doc.value(c));
        copy.setValue(QStringLiteral("Skcode"), doc.text(QStringLiteral("Skcode")).trimmed() + QStringLiteral("-HC"));
        copy.setValue(QStringLiteral("ZDMan"), userId);
        for (const QString &c : kind.negatedColumns)
            if (!doc.isNull(c)) copy.setValue(c, QVariant::fromValue(-doc.money(c)));
        // Inserts and reloads through the Database the callback receives, and returns the stored
        // row with its new key.
        const QVariant copyKey = RecordStore(d, table()).insert(copy);
        out.copy = *RecordStore(d, table()).load(copyKey);
    });
    return out;
}

CashJournal::BusinessChange auditChange(const Kind &kind, qint64 key, const QString &userId, const Settings &settings,
                                        Record *out, QString *refusal)
{
    CashJournal::BusinessChange change;
    // kind is captured by reference, so it must outlive the change; the four kinds above are
    // function statics. out is written only on success. A RuleError also copies its message into
    // refusal, then is rethrown so CashJournal::post sees the failure.
    change.before = [&kind, key, userId, settings, out, refusal](const Database &db, CashJournal::JournalEntry &e) {
        try {
            const Record doc = audit(db, kind, key, userId, settings);
            linkEntry(e, doc);
            if (out) *out = doc;
        } catch (const RuleError &err) {
            if (refusal) *refusal = err.message();
            throw;
        }
    };
    return change;
}

CashJournal::BusinessChange reverseChange(const Kind &kind, qint64 key, const QString &userId, Reversal *out, QString *refusal)
{
    CashJournal::BusinessChange change;
    change.before = [&kind, key, userId, out, refusal](const Database &db, CashJournal::JournalEntry &e) {
        try {
            const Reversal r = reverse(db, kind, key, userId);
            linkEntry(e, r.copy);
            if (out) *out = r;
        } catch (const RuleError &err) {
            if (refusal) *refusal = err.message();
            throw;
        }
    };
    return change;
}

Record auditWithEntry(const Database &db, const Kind &kind, qint64 key, const QString &userId, const Settings &settings,
                      CashJournal::JournalEntry entry)
{
    Record out;
    // Type and direction always come from the kind, overriding whatever the caller put in the
    // entry.
    entry.syType = kind.syType;
    entry.direction = kind.direction;
    // out is filled by the before callback while post runs, so it is valid only after post returns
    // normally.
    CashJournal::post(db, entry, numberKindOf(kind), auditChange(kind, key, userId, settings, &out));
    return out;
}

Reversal reverseWithEntry(const Database &db, const Kind &kind, qint64 key, const QString &userId, CashJournal::JournalEntry entry)
{
    Reversal out;
    entry.syType = kind.syType;
    entry.direction = kind.direction;
    CashJournal::post(db, entry, numberKindOf(kind), reverseChange(kind, key, userId, &out));
    return out;
}

// ---------------------------------------------------------------- lists

QString stateText(qint64 flags)
{
    // Two parts are joined: printed or unprinted, then approved or unapproved. The reversed bit
    // does not appear here.
    QString t = (flags & PrintedBit) ? s("已打印") : s("未打印");
    t += (flags & AuditedBit) ? s("已审核") : s("未审核");
    return t;
}

QString listSelect(const Kind &kind)
{
    Q_UNUSED(kind);
    // Resolves a staff code to a name. LIMIT 1 picks a single row when codes repeat.
    const auto person = [](const char *column, const char *alias) {
        return QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.%1 LIMIT 1) AS %2")
            .arg(QString::fromLatin1(column), QString::fromLatin1(alias));
    };
    const auto dict = [](int item, const char *column, const char *alias) {
        return QStringLiteral("(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = %1 AND v.ValueOrder = a.%2 LIMIT 1) AS %3")
            .arg(item)
            .arg(QString::fromLatin1(column), QString::fromLatin1(alias));
    };
    // The 4 tested in the CASE is RedBit. Only the state expression depends on kind.doc.
    return QStringLiteral("SELECT a.*, ") + Documents::stateSql(kind.doc, QStringLiteral("a")) + QStringLiteral(" AS StateName, ")
        + QStringLiteral("(CASE WHEN (COALESCE(a.InOutFlags, 0) & 4) = 4 THEN '") + s("红冲单")
        + QStringLiteral("' ELSE '' END) AS RedName, ") + dict(11, "SKtype", "SKtypeName") + QStringLiteral(", ")
        + dict(10, "Danjutype", "DanjutypeName") + QStringLiteral(", ") + person("ZDMan", "ZDManName") + QStringLiteral(", ")
        + person("SellMan", "SellManName") + QStringLiteral(", ") + person("CheckMan", "CheckManName") + QStringLiteral(", ")
        + person("PrintMan", "PrintManName")
        + QStringLiteral(", (SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.ClientID LIMIT 1) AS ClientName, "
                         "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID LIMIT 1) AS DepartName "
                         "FROM qtsk a");
}

QVariantMap printHeader(const Database &db, const Kind &kind, qint64 key)
{
    // Also filters on the kind's InOutType, so a key that belongs to another kind reports the
    // document as gone.
    const auto rows = Sql::rows(db, listSelect(kind) + QStringLiteral(" WHERE a.SkRecnum = ? AND a.InOutType = ?"), {key, kind.inOutType});
    if (rows.isEmpty()) throw RuleError(Documents::goneMessage());
    const QSqlRecord &r = rows.first();
    // Amounts are formatted with two decimals. SellMan and ZDName get the person's name rather
    // than the stored code.
    const auto money = [&r](const char *c) { return Money::fromVariant(r.value(QString::fromLatin1(c))).toString(2); };
    QVariantMap m;
    for (const char *c : {"SKtite", "SKtypeName", "Skcode", "SkNote", "Note", "ClientName", "DepartName", "DanjutypeName"})
        m.insert(QString::fromLatin1(c), r.value(QString::fromLatin1(c)).toString());
    m.insert(QStringLiteral("SKMoneys"), money("SKMoneys"));
    m.insert(QStringLiteral("DikouMoneys"), money("DikouMoneys"));
    m.insert(QStringLiteral("SjbxMoneys"), money("SjbxMoneys"));
    m.insert(QStringLiteral("InOutDate"), Sql::toDateTime(r.value(QStringLiteral("InOutDate"))).toString(QStringLiteral("yyyy-MM-dd")));
    m.insert(QStringLiteral("SellMan"), r.value(QStringLiteral("SellManName")).toString());
    m.insert(QStringLiteral("ZDName"), r.value(QStringLiteral("ZDManName")).toString());
    return m;
}

// ---------------------------------------------------------------- balances

QVector<BalanceRow> balances(const Database &db, const BalanceFilter &f)
{
    static const char *const columns[] = {"a.InOutDate", "a.PrintDate", "a.CheckDate"};
    // dateKind is clamped to 0 to 2: 0 is InOutDate, 1 is PrintDate and 2 is CheckDate, so 5
    // selects CheckDate.
    const QString c = QString::fromLatin1(columns[qBound(0, f.dateKind, 2)]);
    const QDateTime from(f.from, QTime(0, 0));
    // The range is from midnight of `from` up to, but not including, midnight after `to`. A time
    // late on the `to` day is therefore still inside it.
    const QDateTime to(f.to.addDays(1), QTime(0, 0));
    const QString before = c + QStringLiteral(" < ?");
    const QString within = c + QStringLiteral(" >= ? AND ") + c + QStringLiteral(" < ?");
    const auto sum = [](const QString &cond, int type, const QString &expr, const char *alias) {
        return QStringLiteral("SUM(CASE WHEN a.InOutType = %1 AND %2 THEN %3 ELSE 0 END) AS %4")
            .arg(type)
            .arg(cond, expr, QString::fromLatin1(alias));
    };
    // Null amounts count as zero in every sum.
    const QString sk = QStringLiteral("COALESCE(a.SKMoneys, 0)"), dk = QStringLiteral("COALESCE(a.DikouMoneys, 0)"),
                  sb = QStringLiteral("COALESCE(a.SjbxMoneys, 0)");
    // The inner JOIN drops staff without rows of those two types. Each remaining staff member is
    // matched by SellMan to their per-person sums.
    QString sql = QStringLiteral("SELECT p.C_code, p.C_name, p.C_addtel, d.DepartName, s.* FROM DepartPeson p "
                                 "LEFT JOIN Department d ON d.DepartID = p.DepartID JOIN (SELECT a.SellMan, ")
        + sum(before, ExpenseApplication, sk, "InitApply") + QStringLiteral(", ") + sum(before, Reimbursement, dk, "InitOffset")
        + QStringLiteral(", ") + sum(within, ExpenseApplication, sk, "YwMoney") + QStringLiteral(", ")
        + sum(within, Reimbursement, dk, "SkMoney") + QStringLiteral(", ") + sum(before, Reimbursement, sk, "OldBx")
        + QStringLiteral(", ") + sum(before, Reimbursement, sb, "OldSb") + QStringLiteral(", ") + sum(within, Reimbursement, sk, "Bx")
        + QStringLiteral(", ") + sum(within, Reimbursement, sb, "Sb")
        + QStringLiteral(" FROM qtsk a WHERE a.InOutType IN (2, 3) GROUP BY a.SellMan) s ON s.SellMan = p.C_code WHERE 1 = 1");
    // Each "before" condition takes one bind (from) and each "within" takes two (from, to). The
    // list must follow the order of the eight sums above.
    QVariantList binds{from, from, from, to, from, to, from, from, from, to, from, to};
    if (f.departId > 0) {
        sql += QStringLiteral(" AND p.DepartID = ?");
        binds << f.departId;
    }
    if (!f.staffCode.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND p.C_code = ?");
        binds << f.staffCode.trimmed();
    }
    // Added verbatim as a further condition on DepartPeson, with no bind value.
    if (!f.departScope.isEmpty()) sql += QStringLiteral(" AND p.") + f.departScope;
    sql += QStringLiteral(" ORDER BY d.DepartName, p.C_code, p.C_name");
    QVector<BalanceRow> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
        const auto m = [&r](const char *name) { return Money::fromVariant(r.value(QString::fromLatin1(name))); };
        BalanceRow row;
        row.code = r.value(0).toString();
        row.name = r.value(1).toString();
        row.tel = r.value(2).toString();
        row.departName = r.value(3).toString();
        // Example: 1000 applied and 400 offset before the range, then 200 applied and 300 offset
        // within it. That gives initMoney 600 and a balance of 600 + 200 - 300 = 500.
        row.initMoney = m("InitApply") - m("InitOffset");
        row.ywMoney = m("YwMoney");
        row.skMoney = m("SkMoney");
        row.yue = row.initMoney + row.ywMoney - row.skMoney;
        row.oldReimbursed = m("OldBx");
        row.oldPaid = m("OldSb");
        row.reimbursed = m("Bx");
        row.paid = m("Sb");
        row.totalReimbursed = row.oldReimbursed + row.reimbursed;
        row.totalPaid = row.oldPaid + row.paid;
        // Staff whose seven amounts are all zero are left out of the result.
        const bool allZero = row.initMoney.isZero() && row.ywMoney.isZero() && row.skMoney.isZero() && row.oldReimbursed.isZero()
                             && row.oldPaid.isZero() && row.reimbursed.isZero() && row.paid.isZero();
        if (!allZero) out << row;
    }
    return out;
}

} // namespace Approvable

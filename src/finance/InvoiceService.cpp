/*
 * Holds the invoice register's rules on the FinInvoiceInOut table: column definitions, validation,
 * saving, state changes, deletion, batch commands, the list query and spreadsheet import. Saving,
 * deleting, batch commands and imports check the operator's right in the database, and the writes
 * run inside a TransactionGuard. Void and unvoid use an UPDATE limited to the expected state, so a
 * concurrent change is refused rather than overwritten. runBatch applies one command key by key
 * and collects failures instead of stopping. The importer builds a record from a spreadsheet row
 * and saves it through save, so imports pass the same checks.
 */
#include "finance/InvoiceService.h"
#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "staff/StaffImport.h"

namespace InvoiceService {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
const QString kModule = QStringLiteral("发票管理");

ColumnDef col(const char *name, ColumnType type, const char *caption)
{
    return {QString::fromLatin1(name), type, 0, QString::fromUtf8(caption)};
}

// Reads the invoice number for log texts, and also serves as the existence check. A missing row or
// a null number throws the common gone message.
QString numberOf(const Database &db, qint64 key)
{
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT InvoiceCode FROM FinInvoiceInOut WHERE Recnum = ?"), {key});
    if (v.isNull()) throw RuleError(Documents::goneMessage());
    return v.toString().trimmed();
}

// Counts invoices with the trimmed number. ownKey excludes the record itself when editing, so
// saving an unchanged number is not a duplicate.
bool numberTaken(const Database &db, const QString &number, const QVariant &ownKey)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM FinInvoiceInOut WHERE InvoiceCode = ?");
    QVariantList binds{number.trimmed()};
    if (!ownKey.isNull()) {
        sql += QStringLiteral(" AND Recnum <> ?");
        binds << ownKey;
    }
    return Sql::scalar(db, sql, binds).toInt() > 0;
}

// The right is checked for the given user id through the database, not the session's cached
// rights.
void requireRight(const Database &db, const QString &userId, int right)
{
    if (!Documents::operatorHasRight(db, userId, right)) throw RuleError(s("你没有此操作的权限!"));
}

// The state change of one invoice: one UPDATE that holds only in the state
// it expects; `refusal` when the invoice is not (or no longer) in it.
void change(const Database &db, qint64 key, const QString &set, const QVariantList &binds, const QString &condition,
            const QString &refusal, const QString &logText, const QString &userId)
{
    // numberOf inside the transaction makes a vanished invoice fail with the gone message before
    // the UPDATE. Zero updated rows then means only that the state condition did not hold.
    TransactionGuard tx(db);
    const QString number = numberOf(db, key);
    // Example for voiding: UPDATE FinInvoiceInOut SET ZuofeiMan = ?, ZuofeiDate = ? WHERE Recnum =
    // ? AND ZuofeiDate IS NULL, bound to {user, now, key}. The key is appended last to match the
    // placeholder order.
    if (Sql::execCount(db, QStringLiteral("UPDATE FinInvoiceInOut SET ") + set + QStringLiteral(" WHERE Recnum = ? AND ") + condition,
                       binds + QVariantList{key})
        == 0)
        throw RuleError(refusal);
    // The log line ends with the invoice number.
    if (!logText.isEmpty()) write_sys_log(db, userId, kModule, logText + number);
    tx.commit();
}

} // namespace

const TableDef &table()
{
    static const TableDef def{QStringLiteral("FinInvoiceInOut"), QStringLiteral("Recnum"), {
        col("Recnum", ColumnType::Integer, "记录号"),
        col("InvoiceCode", ColumnType::Text, "发票单号"),
        col("InvoiceDate", ColumnType::DateTime, "发票日期"),
        col("InvoiceType", ColumnType::Integer, "发票类型"),
        col("InvoiceInout", ColumnType::Integer, "收开类型"),
        col("Summary", ColumnType::Text, "摘    要"),
        col("ClientID", ColumnType::Integer, "往来单位"),
        col("YewuCode", ColumnType::Text, "业务单号"),
        col("UserName", ColumnType::Text, "客户名称"),
        col("SumMoneys", ColumnType::Money, "发票金额"),
        col("Notes", ColumnType::Text, "备    注"),
        col("DepartID", ColumnType::Integer, "部    门"),
        col("InputMan", ColumnType::Text, "经 办 人"),
        col("InputDate", ColumnType::DateTime, "制单日期"),
        col("PrintMan", ColumnType::Text, "打印员"),
        col("PrintDate", ColumnType::DateTime, "打印日期"),
        col("PrintNum", ColumnType::Integer, "打印次数"),
        col("DuizhangMan", ColumnType::Text, "对账员"),
        col("DuizhangDate", ColumnType::DateTime, "对账日期"),
        col("ZuofeiMan", ColumnType::Text, "作废人员"),
        col("ZuofeiDate", ColumnType::DateTime, "作废日期"),
    }};
    return def;
}

QStringList typeNames() { return {s("普通发票"), s("增值发票"), s("其他发票")}; }
QStringList directionNames() { return {s("收到"), s("开出")}; }

void validate(const Database &db, const Record &invoice)
{
    const QString number = invoice.text(QStringLiteral("InvoiceCode")).trimmed();
    if (number.isEmpty()) throw InputError(s("发票单号不能为空!"), QStringLiteral("InvoiceCode"));
    if (numberTaken(db, number, invoice.key())) throw InputError(s("发票单号重复!"), QStringLiteral("InvoiceCode"));
    if (invoice.text(QStringLiteral("InputMan")).trimmed().isEmpty()) throw InputError(s("请选择经办人!"), QStringLiteral("InputMan"));
    if (invoice.integer(QStringLiteral("DepartID")) <= 0) throw InputError(s("请选择部门!"), QStringLiteral("DepartID"));
}

QVariant save(const Database &db, const std::optional<Record> &loaded, Record current, const QString &userId)
{
    // The same handler fill-in as the editor, so imports and direct callers also get the operator
    // as handler.
    if (current.text(QStringLiteral("InputMan")).trimmed().isEmpty()) current.setValue(QStringLiteral("InputMan"), userId);
    // A non-positive client id is stored as NULL rather than 0.
    if (current.integer(QStringLiteral("ClientID")) <= 0) current.setValue(QStringLiteral("ClientID"), QVariant());
    // Forces the loaded key, so validate's duplicate check excludes this record and the update
    // targets it.
    if (loaded) current.setValue(QStringLiteral("Recnum"), loaded->key());
    validate(db, current);
    const RecordStore store(db, table());
    try {
        TransactionGuard tx(db);
        // The right is checked inside the transaction, after validation.
        requireRight(db, userId, loaded ? RightChange : RightAdd);
        QVariant key;
        if (!loaded) {
            key = store.insert(current);
        } else {
            key = loaded->key();
            // Only changed columns are written, and only while the invoice is not voided.
            if (store.update(current, current.changedFrom(*loaded), QStringLiteral("ZuofeiDate IS NULL")) == 0) {
                // Zero rows updated: numberOf throws the gone message if the invoice was deleted.
                // Otherwise the invoice still exists, so it must be voided.
                numberOf(db, key.toLongLong());
                throw RuleError(s("该发票已经作废,不能修改.."));
            }
        }
        tx.commit();
        return key;
    } catch (const RuleError &) {
        throw;
    } catch (const DbError &) {
        // Another workstation saved the same number since the check: the
        // unique index refused this one.
        if (numberTaken(db, current.text(QStringLiteral("InvoiceCode")), loaded ? loaded->key() : QVariant()))
            throw InputError(s("发票单号重复!"), QStringLiteral("InvoiceCode"));
        // Any other database failure propagates unchanged.
        throw;
    }
}

void checkEditable(const Database &db, qint64 key)
{
    // The same voided rule as save's guarded UPDATE, checked before the editor opens.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ZuofeiDate FROM FinInvoiceInOut WHERE Recnum = ?"), {key});
    if (rows.isEmpty()) throw RuleError(Documents::goneMessage());
    if (!rows.first().value(0).isNull()) throw RuleError(s("该发票已经作废,不能修改.."));
}

void voidInvoice(const Database &db, qint64 key, const QString &userId)
{
    change(db, key, QStringLiteral("ZuofeiMan = ?, ZuofeiDate = ?"), {userId, db.serverNow()}, QStringLiteral("ZuofeiDate IS NULL"),
           s("该发票已作废.."), s("作废发票 编号："), userId);
}

void unvoidInvoice(const Database &db, qint64 key, const QString &userId)
{
    change(db, key, QStringLiteral("ZuofeiMan = NULL, ZuofeiDate = NULL"), {}, QStringLiteral("ZuofeiDate IS NOT NULL"),
           s("该发票未作废,不需要反作废.."), s("反作废发票 编号："), userId);
}

namespace {

// Deletes without a rights check. remove and runBatch check their own right before calling it.
void removeRow(const Database &db, qint64 key, const QString &userId)
{
    TransactionGuard tx(db);
    const QString number = numberOf(db, key);
    Sql::exec(db, QStringLiteral("DELETE FROM FinInvoiceInOut WHERE Recnum = ?"), {key});
    write_sys_log(db, userId, kModule, s("删除发票 编号：") + number);
    tx.commit();
}

} // namespace

void remove(const Database &db, qint64 key, const QString &userId)
{
    requireRight(db, userId, RightDelete);
    removeRow(db, key, userId);
}

QString batchName(Batch b)
{
    switch (b) {
    case Batch::Print: return s("批量打印");
    case Batch::Reconcile: return s("批量过账");
    case Batch::Unreconcile: return s("批量反过账");
    case Batch::Void: return s("批量作废");
    case Batch::Unvoid: return s("批量反作废");
    case Batch::Delete: return s("批量删除");
    }
    return {};
}

BatchResult runBatch(const Database &db, Batch b, const QVariantList &keys, const QString &userId, const std::function<bool(qint64)> &print)
{
    // Same mapping as the screen's batchRight. The right is checked once for the whole batch,
    // before any key is touched.
    static const QHash<int, int> rights{{int(Batch::Print), RightBatchPrint},         {int(Batch::Reconcile), RightBatchReconcile},
                                        {int(Batch::Unreconcile), RightBatchUnreconcile}, {int(Batch::Void), RightVoid},
                                        {int(Batch::Unvoid), RightUnvoid},             {int(Batch::Delete), RightBatchDelete}};
    requireRight(db, userId, rights.value(int(b)));
    BatchResult r;
    const QString name = batchName(b);
    for (const QVariant &k : keys) {
        const qint64 key = k.toLongLong();
        // Starts as the raw key, so a failure before numberOf succeeds still names the row.
        QString number = k.toString();
        try {
            number = numberOf(db, key);
            switch (b) {
            case Batch::Print:
                // A null printer counts the row as done without printing. A false result fails the
                // row.
                if (print && !print(key)) throw RuleError(s("打印出现错误，请检查原因！"));
                break;
            case Batch::Reconcile:
                // Reconcile and unreconcile carry no state condition, so repeating them rewrites
                // the columns and still counts as done.
                Sql::exec(db, QStringLiteral("UPDATE FinInvoiceInOut SET DuizhangMan = ?, DuizhangDate = ? WHERE Recnum = ?"),
                          {userId, db.serverNow(), key});
                break;
            case Batch::Unreconcile:
                Sql::exec(db, QStringLiteral("UPDATE FinInvoiceInOut SET DuizhangMan = NULL, DuizhangDate = NULL WHERE Recnum = ?"), {key});
                break;
            case Batch::Void:
                // Already voided rows are counted as skipped, not failed. voidInvoice still guards
                // against a change between this read and its UPDATE, and its refusal lands in
                // failed.
                if (!Sql::scalar(db, QStringLiteral("SELECT ZuofeiDate FROM FinInvoiceInOut WHERE Recnum = ?"), {key}).isNull()) {
                    ++r.skipped;
                    continue;
                }
                // voidInvoice and unvoidInvoice each log the row with its number in their own
                // transaction. This comes on top of the batch-name log lines.
                voidInvoice(db, key, userId);
                break;
            case Batch::Unvoid:
                if (Sql::scalar(db, QStringLiteral("SELECT ZuofeiDate FROM FinInvoiceInOut WHERE Recnum = ?"), {key}).isNull()) {
                    ++r.skipped;
                    continue;
                }
                unvoidInvoice(db, key, userId);
                break;
            case Batch::Delete:
                removeRow(db, key, userId);
                break;
            }
            ++r.done;
            write_sys_log(db, userId, kModule, name);
        } catch (const RuleError &e) {
            r.failed << number + QStringLiteral(": ") + e.message();
        } catch (const DbError &e) {
            r.failed << number + QStringLiteral(": ") + e.message();
        }
    }
    // One more log line with the batch name after all rows, written even when no row was done.
    write_sys_log(db, userId, kModule, name);
    return r;
}

QString listSelect()
{
    // Each staff name is a correlated subquery on the staff code. LIMIT 1 keeps a single name when
    // codes repeat.
    const auto person = [](const char *column, const char *alias) {
        return QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.%1 LIMIT 1) AS %2")
            .arg(QString::fromLatin1(column), QString::fromLatin1(alias));
    };
    // Type and direction names are spliced into the SQL as literals taken from the same strings as
    // typeNames and directionNames. Any type other than 0 or 1 shows the third name, and any
    // direction other than 0 shows the second.
    return QStringLiteral("SELECT a.*, ") + person("InputMan", "InputManName") + QStringLiteral(", ") + person("PrintMan", "PrintManName")
        + QStringLiteral(", ") + person("DuizhangMan", "DuizhangManName") + QStringLiteral(", ") + person("ZuofeiMan", "ZuofeiManName")
        + QStringLiteral(", COALESCE((SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID LIMIT 1), '') AS DepartName, "
                         "(SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.ClientID LIMIT 1) AS ClientName, "
                         "(CASE a.InvoiceType WHEN 0 THEN '")
        + s("普通发票") + QStringLiteral("' WHEN 1 THEN '") + s("增值发票") + QStringLiteral("' ELSE '") + s("其他发票")
        + QStringLiteral("' END) AS TypeName, (CASE WHEN a.InvoiceInout = 0 THEN '") + s("收到") + QStringLiteral("' ELSE '") + s("开出")
        + QStringLiteral("' END) AS InoutName FROM FinInvoiceInOut a");
}

// ---------------------------------------------------------------- import

namespace {

using namespace SpreadsheetImport;

class InvoiceImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        Record r(&table());
        r.setValue(QStringLiteral("InvoiceCode"), row.text(QStringLiteral("InvoiceCode")));
        const QVariant date = row.values.value(QStringLiteral("InvoiceDate"));
        // A date-time cell is kept as it is. Any other valid cell is read with toDate at midnight,
        // and an empty cell takes the server time.
        r.setValue(QStringLiteral("InvoiceDate"), date.typeId() == QMetaType::QDateTime ? date.toDateTime()
                                                  : date.isValid()                     ? QDateTime(date.toDate(), QTime(0, 0))
                                                                                       : db.serverNow());
        // Names are matched exactly against typeNames. Unknown text gives -1 and falls back to
        // type 0, while direction falls back to 1.
        const int type = typeNames().indexOf(row.text(QStringLiteral("InvoiceType")));
        r.setValue(QStringLiteral("InvoiceType"), type < 0 ? 0 : type);
        const int direction = directionNames().indexOf(row.text(QStringLiteral("InvoiceInout")));
        r.setValue(QStringLiteral("InvoiceInout"), direction < 0 ? 1 : direction);
        for (const char *c : {"Summary", "YewuCode", "UserName", "Notes"})
            r.setValue(QString::fromLatin1(c), row.text(QString::fromLatin1(c)));
        if (row.has(QStringLiteral("SumMoneys"))) r.setValue(QStringLiteral("SumMoneys"), row.values.value(QStringLiteral("SumMoneys")));
        if (row.has(QStringLiteral("DepartID")))
            r.setValue(QStringLiteral("DepartID"), StaffImport::departmentId(db, row.text(QStringLiteral("DepartID"))));
        // When the handler column is absent, the importing user becomes the handler.
        r.setValue(QStringLiteral("InputMan"), row.has(QStringLiteral("InputMan")) ? row.text(QStringLiteral("InputMan")) : options.userId);
        try {
            save(db, std::nullopt, r, options.userId);
        } catch (const InputError &e) {
            // The empty-number error carries the same field, which is why the number must be
            // present. Only a duplicate number is skipped, and only under the Skip option.
            if (e.field() == QLatin1String("InvoiceCode") && !r.text(QStringLiteral("InvoiceCode")).isEmpty()
                && options.duplicate == Duplicate::Skip)
                return Outcome::Skipped;
            throw;
        }
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    SpreadsheetImport::registerImporter(QStringLiteral("FinInvoiceInOut"), [] { return std::make_unique<InvoiceImporter>(); });
}

} // namespace InvoiceService

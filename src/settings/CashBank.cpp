/*
 * Reads, checks, saves and deletes the cash and bank accounts kept as CanshuInit rows, and builds
 * the chooser's filtered list. Both list reads and single loads map columns through the declared
 * table and fromRecord, so they produce identical Accounts. save checks lengths first, then checks
 * uniqueness and writes inside one transaction. remove locks the row before counting journal
 * references, so a journal writer cannot add a reference between the check and the delete.
 */
#include "settings/CashBank.h"
#include "db/RecordStore.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/InputError.h"

#include <QSqlRecord>

namespace CashBank {

// Because this is a function-local static, every caller, including the editor window, shares one
// TableDef keyed by KemuID.
const TableDef &table()
{
    // Lengths come from the schema.
    static const TableDef def(QStringLiteral("CanshuInit"), QStringLiteral("KemuID"),
                              {{QStringLiteral("KemuCode"), ColumnType::Text, 0, QStringLiteral("编号")},
                               {QStringLiteral("KemuName"), ColumnType::Text, 0, QStringLiteral("名称")},
                               {QStringLiteral("KemuFlag"), ColumnType::Integer, 0, QStringLiteral("类别")},
                               {QStringLiteral("TypeID"), ColumnType::Integer, 0, QStringLiteral("分类")},
                               {QStringLiteral("Notes"), ColumnType::Text, 0, QStringLiteral("说明")},
                               {QStringLiteral("InitMoney"), ColumnType::Money, 0, QStringLiteral("期初余额")}});
    return def;
}

Account fromRecord(const Record &r)
{
    Account a;
    a.id = r.integer(QStringLiteral("KemuID"));
    a.code = r.text(QStringLiteral("KemuCode")).trimmed();
    a.name = r.text(QStringLiteral("KemuName")).trimmed();
    a.kind = int(r.integer(QStringLiteral("KemuFlag")));
    a.typeId = r.integer(QStringLiteral("TypeID"));
    a.notes = r.text(QStringLiteral("Notes")).trimmed();
    // A NULL opening balance leaves initMoney empty rather than zero, and save writes an empty one
    // back as NULL, so "no balance" and "0.00" stay distinct.
    if (!r.isNull(QStringLiteral("InitMoney"))) a.initMoney = r.money(QStringLiteral("InitMoney"));
    return a;
}

// Copies each result column into a Record of the declared table and passes it to fromRecord. where
// is a fixed fragment from this file whose ? placeholders are filled from binds, and rows come
// sorted by KemuCode.
static QVector<Account> select(const Database &db, const QString &where, const QVariantList &binds)
{
    QVector<Account> out;
    const RecordStore store(db, table());
    for (const QSqlRecord &row : Sql::rows(db, store.selectSql() + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY KemuCode"), binds)) {
        Record r(&table());
        for (const ColumnDef &c : table().columns()) r.setValue(c.name, row.value(c.name));
        out << fromRecord(r);
    }
    return out;
}

QString kindName(int kind)
{
    switch (kind) {
    case Colour: return QStringLiteral("颜色");
    case Size: return QStringLiteral("尺码");
    case Cash: return QStringLiteral("现金");
    case Bank: return QStringLiteral("银行");
    // Kind 23 (CashOrBank) and any unlisted number both land here.
    default: return QStringLiteral("现金银行");
    }
}

// Only an exact match counts, so "现金 " with a trailing space, or any other caption, gives Bank.
int kindForCategory(const QString &caption) { return caption == QStringLiteral("现金") ? Cash : Bank; }

QString chooserCaption(int kind) { return kindName(kind) + QStringLiteral("选择"); }

QVector<TreeRow> categories(const Database &db)
{
    return TreePaths::rows(db, TreeTables::CashBankCategory, QStringLiteral("TypeFlag IN (2, 3)"));
}

QVector<Account> accounts(const Database &db, qint64 typeId) { return select(db, QStringLiteral("TypeID = ?"), {typeId}); }

std::optional<Account> load(const Database &db, qint64 id)
{
    const auto r = RecordStore(db, table()).load(id);
    return r ? std::optional<Account>(fromRecord(*r)) : std::nullopt;
}

// True when another row of the same kind already has this value in the column. exceptId keeps the
// account being edited from matching itself, and the same code may exist once as Cash and once as
// Bank.
static bool taken(const Database &db, const char *column, const QString &value, int kind, qint64 exceptId)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CanshuInit WHERE %1 = ? AND KemuFlag = ? AND KemuID <> ?").arg(QLatin1String(column)),
                       {value, kind, exceptId})
               .toInt()
        > 0;
}

qint64 save(const Database &db, const Account &in)
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    // A blank code is refused before the transaction opens. The empty-name check comes after the
    // code duplicate check, so a repeated code with no name reports the code first.
    if (code.isEmpty()) throw InputError(QStringLiteral("编号不能为空!"), QStringLiteral("KemuCode"));
    SchemaCatalog::checkLengths(QStringLiteral("CanshuInit"), QVariantMap{{QStringLiteral("KemuCode"), code},
                                                                          {QStringLiteral("KemuName"), name},
                                                                          {QStringLiteral("Notes"), in.notes.trimmed()}});
    TransactionGuard tx(db);
    if (taken(db, "KemuCode", code, in.kind, in.id)) throw InputError(QStringLiteral("编号重复!"), QStringLiteral("KemuCode"));
    if (name.isEmpty()) throw InputError(QStringLiteral("单位名称不能为空!"), QStringLiteral("KemuName"));
    if (taken(db, "KemuName", name, in.kind, in.id)) throw InputError(QStringLiteral("名称重复!"), QStringLiteral("KemuName"));
    Record r(&table());
    r.setValue(QStringLiteral("KemuID"), in.id);
    r.setValue(QStringLiteral("KemuCode"), code);
    r.setValue(QStringLiteral("KemuName"), name);
    r.setValue(QStringLiteral("KemuFlag"), in.kind);
    r.setValue(QStringLiteral("TypeID"), in.typeId);
    r.setValue(QStringLiteral("Notes"), in.notes.trimmed());
    r.setValue(QStringLiteral("InitMoney"), in.initMoney ? QVariant::fromValue(*in.initMoney) : QVariant());
    const RecordStore store(db, table());
    qint64 id = in.id;
    // An id of 0 or below inserts and returns the assigned key. Otherwise only code, name, notes
    // and opening balance are updated, so an edit never changes the stored kind or category.
    if (id <= 0) {
        id = store.insert(r).toLongLong();
    } else if (store.update(r, {QStringLiteral("KemuCode"), QStringLiteral("KemuName"), QStringLiteral("Notes"), QStringLiteral("InitMoney")}) == 0) {
        throw RuleError(QStringLiteral("该账户已不存在，请刷新后再试!"));
    }
    tx.commit();
    return id;
}

// Counts journal rows naming the account as CashID or in any of the three bank columns; a row
// naming it twice counts once.
int journalUses(const Database &db, qint64 id)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE CashID = ? OR BankID = ? OR BankID2 = ? OR BankID3 = ?"),
                       {id, id, id, id})
        .toInt();
}

void remove(const Database &db, qint64 id)
{
    TransactionGuard tx(db);
    // Locked first: a journal row naming the account (its writer locks the
    // account with RowLock::forUse) waits, or makes this refuse.
    if (!RowLock::forDelete(db, QStringLiteral("CanshuInit"), QStringLiteral("KemuID = ?"), {id})) return;
    const int n = journalUses(db, id);
    // With 4 journal rows the message reads "该账户已有 4 条收付款记录，不能删除!" and nothing is deleted.
    if (n > 0) throw RuleError(QStringLiteral("该账户已有 %1 条收付款记录，不能删除!").arg(n));
    Sql::exec(db, QStringLiteral("DELETE FROM CanshuInit WHERE KemuID = ?"), {id});
    tx.commit();
}

QVector<Account> choices(const Database &db, int kind, int filterIndex, const QString &search)
{
    QString where;
    QVariantList binds;
    // For 23, filterIndex 0 keeps both kinds, 1 keeps cash (2) and 2 keeps banks (3). Any other
    // kind is bound as a parameter, and filterIndex is then ignored.
    if (kind == CashOrBank) {
        where = QStringLiteral("KemuFlag IN (2, 3)");
        if (filterIndex == 1) where += QStringLiteral(" AND KemuFlag = 2");
        else if (filterIndex == 2) where += QStringLiteral(" AND KemuFlag = 3");
    } else {
        where = QStringLiteral("KemuFlag = ?");
        binds << kind;
    }
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        // Letter case is ignored on every engine.
        const QString like = QLatin1Char(' ') + db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
        where += QStringLiteral(" AND (KemuCode") + like + QStringLiteral(" OR KemuName") + like + QStringLiteral(" OR Notes") + like + QLatin1Char(')');
        const QString p = Sql::likeContains(s);
        binds << p << p << p;
    }
    return select(db, where, binds);
}

// Code "101" and name "基本户" show as "101-基本户".
QString choiceText(const Account &a) { return a.code + QLatin1Char('-') + a.name; }

} // namespace CashBank

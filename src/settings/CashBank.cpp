#include "settings/CashBank.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/InputError.h"

#include <QSqlRecord>

namespace CashBank {

static const QString kColumns = QStringLiteral("KemuID, KemuCode, KemuName, KemuFlag, TypeID, Notes, InitMoney");

static Account fromRecord(const QSqlRecord &r)
{
    Account a;
    a.id = r.value(0).toLongLong();
    a.code = r.value(1).toString().trimmed();
    a.name = r.value(2).toString().trimmed();
    a.kind = r.value(3).toInt();
    a.typeId = r.value(4).toLongLong();
    a.notes = r.value(5).toString().trimmed();
    if (!r.value(6).isNull()) a.initMoney = Money::fromVariant(r.value(6));
    return a;
}

QString kindName(int kind)
{
    switch (kind) {
    case Colour: return QStringLiteral("颜色");
    case Size: return QStringLiteral("尺码");
    case Cash: return QStringLiteral("现金");
    case Bank: return QStringLiteral("银行");
    default: return QStringLiteral("现金银行");
    }
}

int kindForCategory(const QString &caption) { return caption == QStringLiteral("现金") ? Cash : Bank; }

QString chooserCaption(int kind) { return kindName(kind) + QStringLiteral("选择"); }

QVector<TreeRow> categories(const Database &db)
{
    return TreePaths::rows(db, TreeTables::CashBankCategory, QStringLiteral("TypeFlag IN (2, 3)"));
}

QVector<Account> accounts(const Database &db, qint64 typeId)
{
    QVector<Account> out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM CanshuInit WHERE TypeID = ? ORDER BY KemuCode"), {typeId}))
        out << fromRecord(r);
    return out;
}

std::optional<Account> load(const Database &db, qint64 id)
{
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM CanshuInit WHERE KemuID = ?"), {id});
    if (rows.isEmpty()) return std::nullopt;
    return fromRecord(rows.first());
}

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
    if (code.isEmpty()) throw InputError(QStringLiteral("编号不能为空!"), QStringLiteral("KemuCode"));
    SchemaCatalog::checkLengths(QStringLiteral("CanshuInit"), QVariantMap{{QStringLiteral("KemuCode"), code},
                                                                          {QStringLiteral("KemuName"), name},
                                                                          {QStringLiteral("Notes"), in.notes.trimmed()}});
    TransactionGuard tx(db);
    if (taken(db, "KemuCode", code, in.kind, in.id)) throw InputError(QStringLiteral("编号重复!"), QStringLiteral("KemuCode"));
    if (name.isEmpty()) throw InputError(QStringLiteral("单位名称不能为空!"), QStringLiteral("KemuName"));
    if (taken(db, "KemuName", name, in.kind, in.id)) throw InputError(QStringLiteral("名称重复!"), QStringLiteral("KemuName"));
    const QVariant money = in.initMoney ? QVariant::fromValue(*in.initMoney) : QVariant();
    qint64 id = in.id;
    if (id <= 0) {
        id = Sql::insertId(db, QStringLiteral("INSERT INTO CanshuInit (KemuCode, KemuName, KemuFlag, TypeID, Notes, InitMoney) VALUES (?, ?, ?, ?, ?, ?)"),
                           {code, name, in.kind, in.typeId, in.notes.trimmed(), money}, QStringLiteral("KemuID"));
    } else if (Sql::execCount(db, QStringLiteral("UPDATE CanshuInit SET KemuCode = ?, KemuName = ?, Notes = ?, InitMoney = ? WHERE KemuID = ?"),
                              {code, name, in.notes.trimmed(), money, id})
               == 0) {
        throw RuleError(QStringLiteral("该账户已不存在，请刷新后再试!"));
    }
    tx.commit();
    return id;
}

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
    if (n > 0) throw RuleError(QStringLiteral("该账户已有 %1 条收付款记录，不能删除!").arg(n));
    Sql::exec(db, QStringLiteral("DELETE FROM CanshuInit WHERE KemuID = ?"), {id});
    tx.commit();
}

QVector<Account> choices(const Database &db, int kind, int filterIndex, const QString &search)
{
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM CanshuInit WHERE ");
    QVariantList binds;
    if (kind == CashOrBank) {
        sql += QStringLiteral("KemuFlag IN (2, 3)");
        if (filterIndex == 1) sql += QStringLiteral(" AND KemuFlag = 2");
        else if (filterIndex == 2) sql += QStringLiteral(" AND KemuFlag = 3");
    } else {
        sql += QStringLiteral("KemuFlag = ?");
        binds << kind;
    }
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        // Letter case is ignored on every engine.
        const QString like = QLatin1Char(' ') + db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
        sql += QStringLiteral(" AND (KemuCode") + like + QStringLiteral(" OR KemuName") + like + QStringLiteral(" OR Notes") + like + QLatin1Char(')');
        const QString p = Sql::likeContains(s);
        binds << p << p << p;
    }
    sql += QStringLiteral(" ORDER BY KemuCode");
    QVector<Account> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) out << fromRecord(r);
    return out;
}

QString choiceText(const Account &a) { return a.code + QLatin1Char('-') + a.name; }

} // namespace CashBank

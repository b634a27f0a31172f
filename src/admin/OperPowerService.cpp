/*
 * Reads operators, the rights catalogue and each operator's granted rights from the database, and
 * writes rights changes back, each write inside one transaction. loadTrees joins the catalogue and
 * the grants into the two trees that PowerTrees::build makes. saveRights takes the granted tree
 * back and rewrites the operator's UserPower rows from it. Operator ids are trimmed before they
 * are used as keys, and operators() trims what it reads.
 */
#include "admin/OperPowerService.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "staff/StaffService.h"

namespace OperPowerService {

QVector<OperatorEntry> operators(const Database &db)
{
    QVector<OperatorEntry> out;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT C_userid, C_username FROM Z_sys_user ORDER BY C_userid"));
    for (const QSqlRecord &r : rows) out.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed()});
    return out;
}

QVector<PowerRight> catalogue(const Database &db)
{
    QVector<PowerRight> out;
    // COALESCE turns a missing parent into 0, the top level. A null LENGTH(Paths) becomes
    // pathLength -1, which sorts such rows first in catalogueOrder.
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT PowerId, PowerName, COALESCE(ParentPowerID, 0), LENGTH(Paths), PowerFlag FROM PowerQX"));
    out.reserve(rows.size());
    for (const QSqlRecord &r : rows)
        out.append({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toInt(),
                    r.value(3).isNull() ? -1 : r.value(3).toInt(), r.value(4).toInt()});
    return out;
}

QSet<int> grantedRights(const Database &db, const QString &userId)
{
    QSet<int> out;
    const auto rows = Sql::rows(db, QStringLiteral("SELECT PowerId FROM UserPower WHERE UserId = ?"), {userId.trimmed()});
    for (const QSqlRecord &r : rows) out.insert(r.value(0).toInt());
    return out;
}

OperatorTrees loadTrees(const Database &db, const QString &userId)
{
    return PowerTrees::build(catalogue(db), grantedRights(db, userId));
}

void saveRights(const Database &db, const QString &userId, const PowerTree &granted)
{
    const QString id = userId.trimmed();
    // Deletes every row, then inserts one row per tree node in display order. commit runs only
    // after the last insert, so an exception skips it.
    TransactionGuard tx(db);
    Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ?"), {id});
    for (int right : granted.ids())
        Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {id, right});
    tx.commit();
}

int pasteRights(const Database &db, const QString &targetUserId, const QString &sourceUserId)
{
    const QString target = targetUserId.trimmed();
    const QString source = sourceUserId.trimmed();
    // Pasting an operator onto itself adds nothing and touches no row.
    if (target == source) return 0;
    return inTransaction(db, [&] {
        // Inserts only catalogue rights that the source holds and the target lacks, so the target
        // never gets a duplicate row. For example, source {1,2,3} and target {2} adds 1 and 3, and
        // execCount reports 2.
        return Sql::execCount(db,
            QStringLiteral("INSERT INTO UserPower (UserId, PowerId) SELECT ?, PowerId FROM PowerQX "
                           "WHERE PowerId IN (SELECT PowerId FROM UserPower WHERE UserId = ?) "
                           "AND PowerId NOT IN (SELECT PowerId FROM UserPower WHERE UserId = ?)"),
            {target, source, target});
    });
}

void deleteAllRights(const Database &db, const QString &userId)
{
    inTransaction(db, [&] { Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ?"), {userId.trimmed()}); });
}

void deleteOperator(const Database &db, const QString &userId, const QString &currentUserId)
{
    const QString id = userId.trimmed();
    // A non-empty refusal text stops the delete before any transaction starts.
    const QString refusal = StaffService::operatorDeleteRefusal(id, currentUserId);
    if (!refusal.isEmpty()) throw RuleError(refusal);
    TransactionGuard tx(db);
    Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ?"), {id});
    Sql::exec(db, QStringLiteral("DELETE FROM Z_sys_user WHERE C_userid = ?"), {id});
    // Subtracting 1 only where bit 0 is set clears that bit and keeps the others: FlagInt 5
    // becomes 4, while 4 is left as it is.
    Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET FlagInt = FlagInt - 1 WHERE C_code = ? AND (FlagInt & 1) = 1"), {id});
    tx.commit();
}

QList<int> searchRights(const Database &db, const QString &text)
{
    QList<int> out;
    // Only rights with PowerFlag 0 are searched. The LIKE operator comes from the database
    // dialect, and the pattern comes from likeContains with its escape clause.
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT PowerId FROM PowerQX WHERE PowerFlag = 0 AND PowerName ") + db.dialect().likeOp()
            + QStringLiteral(" ?") + Sql::likeEscape() + QStringLiteral(" ORDER BY PowerId"),
        {Sql::likeContains(text)});
    for (const QSqlRecord &r : rows) out << r.value(0).toInt();
    return out;
}

} // namespace OperPowerService

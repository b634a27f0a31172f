#pragma once
#include "admin/PowerTree.h"
#include "db/Database.h"

#include <QString>
#include <QVector>

// Operators' rights (UserPower) over the rights catalogue (PowerQX).
namespace OperPowerService {

struct OperatorEntry {
    QString UserId;
    QString UserName;
    // How the operator list shows it: id + "__" + name.
    QString text() const { return UserId + QStringLiteral("__") + UserName; }
};

// Every operator, by id.
QVector<OperatorEntry> operators(const Database &db);

QVector<PowerRight> catalogue(const Database &db);
QSet<int> grantedRights(const Database &db, const QString &userId);
// The operator's granted and forbidden trees.
OperatorTrees loadTrees(const Database &db, const QString &userId);

// Replaces the operator's rights by one row per node of the granted tree,
// parents included, in one transaction.
void saveRights(const Database &db, const QString &userId, const PowerTree &granted);
// The target gains every right of the source it lacks and keeps its own.
// Returns the number of rights added.
int pasteRights(const Database &db, const QString &targetUserId, const QString &sourceUserId);
void deleteAllRights(const Database &db, const QString &userId);
// Deletes the operator account and its rights in one transaction; the staff
// record stays but is no longer marked as an operator. Refuses (RuleError)
// "ADMIN" and the operator's own account.
void deleteOperator(const Database &db, const QString &userId, const QString &currentUserId);

// Searchable rights whose name contains text, by number.
QList<int> searchRights(const Database &db, const QString &text);

} // namespace OperPowerService

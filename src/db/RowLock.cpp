#include "db/RowLock.h"
#include "db/Sql.h"

#include <stdexcept>

namespace RowLock {

namespace {

bool lockRow(const Database &db, const QString &table, const QString &where, const QVariantList &binds, const QString &clause)
{
    // Outside a transaction the lock would end with the statement.
    if (db.transactionDepth() <= 0) throw std::logic_error("RowLock used outside a transaction");
    const auto rows = Sql::rows(db, QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + where + clause, binds);
    return !rows.isEmpty();
}

} // namespace

bool forDelete(const Database &db, const QString &table, const QString &where, const QVariantList &binds)
{
    return lockRow(db, table, where, binds, db.dialect().lockForDeleteSql());
}

bool forUse(const Database &db, const QString &table, const QString &where, const QVariantList &binds)
{
    return lockRow(db, table, where, binds, db.dialect().lockForUseSql());
}

bool exclusive(const Database &db, const QString &table, const QString &where, const QVariantList &binds)
{
    // FOR UPDATE: the lock of a deletion conflicts with every other row lock.
    return lockRow(db, table, where, binds, db.dialect().lockForDeleteSql());
}

} // namespace RowLock

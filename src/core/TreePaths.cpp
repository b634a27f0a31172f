/*
 * Keeps tree-shaped tables in which each row stores its ancestry as a comma-framed path of ids,
 * such as ",1,5,9,", next to its parent id. insertNode writes a new row, then its path and parent,
 * within one transaction. subtree and subtreeIds find a node and all its descendants by matching
 * ",id," inside those paths. childCount counts direct children, and rows reads the plain id,
 * parent and caption list. The TreeTables constants name the table and columns that each function
 * builds its SQL from.
 */
#include "core/TreePaths.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlRecord>

namespace TreeTables {
// The final flag decides whether insertNode sets a root row's parent column to NULL (true) or to 0
// (false).
const TreeTable Region{"Diqu", "AddID", "ParentID", "Paths", "AddName", true};
const TreeTable Department{"Department", "DepartID", "ParentID", "Paths", "DepartName", true};
const TreeTable CashBankCategory{"CanshuMulu", "TypeID", "ParentID", "Paths", "TypeName", false};
const TreeTable Rights{"PowerQX", "PowerId", "ParentPowerID", "Paths", "PowerName", true};
}

namespace TreePaths {

// Table and column names are ASCII literals, so Latin-1 conversion keeps them as written.
static QString L(const char *s) { return QString::fromLatin1(s); }

QString childPath(const QString &parentPaths, qint64 id)
{
    // The parent path is made to start and end with a comma: "1,5" with id 9 gives ",1,5,9,", and
    // an empty path gives ",9,". The framing commas keep id 5 from matching inside 15.
    QString p = parentPaths.trimmed();
    if (p.isEmpty()) return QLatin1Char(',') + QString::number(id) + QLatin1Char(',');
    if (!p.endsWith(QLatin1Char(','))) p += QLatin1Char(',');
    if (!p.startsWith(QLatin1Char(','))) p.prepend(QLatin1Char(','));
    return p + QString::number(id) + QLatin1Char(',');
}

qint64 insertNode(const Database &db, const TreeTable &t, const QString &insertSql, const QVariantList &binds,
                  qint64 parentId)
{
    TransactionGuard tx(db);
    bool parentExists = false;
    QString parentPaths;
    // A parentId of 0 or less, or one with no row, makes the new node a root.
    if (parentId > 0) {
        // Locked like RowLock::forUse: the parent cannot be deleted under
        // its new child.
        const auto r = Sql::rows(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(L(t.pathsColumn), L(t.table), L(t.idColumn))
                                         + db.dialect().lockForUseSql(),
                                 {parentId});
        if (!r.isEmpty()) {
            parentExists = true;
            parentPaths = r.first().value(0).toString().trimmed();
            // A parent whose path is blank is treated as a root whose path is ",parentId,".
            if (parentPaths.isEmpty()) parentPaths = QLatin1Char(',') + QString::number(parentId) + QLatin1Char(',');
        }
    }
    // The path contains the node's own id, so it can be written only after the insert returns that
    // id.
    const qint64 id = Sql::insertId(db, insertSql, binds, L(t.idColumn));
    const QString path = childPath(parentExists ? parentPaths : QString(), id);
    // The parent column is written here as well, so any parent value set by insertSql is replaced.
    QVariant parent = parentExists ? QVariant(parentId) : (t.rootParentIsNull ? QVariant() : QVariant(0));
    Sql::exec(db, QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(L(t.table), L(t.pathsColumn), L(t.parentColumn), L(t.idColumn)),
              {path, parent, id});
    // Commits only after both the insert and the path update have run.
    tx.commit();
    return id;
}

Condition subtree(const TreeTable &t, const QString &idExpr, qint64 rootId)
{
    Condition c;
    c.sql = idExpr + QStringLiteral(" IN (SELECT %1 FROM %2 WHERE %3 LIKE ?").arg(L(t.idColumn), L(t.table), L(t.pathsColumn))
        + Sql::likeEscape() + QLatin1Char(')');
    // A node's own path ends with ",rootId,", so the root itself is part of its subtree.
    c.bind = Sql::likeContains(QLatin1Char(',') + QString::number(rootId) + QLatin1Char(','));
    return c;
}

QVector<qint64> subtreeIds(const Database &db, const TreeTable &t, qint64 rootId)
{
    const Condition c = subtree(t, L(t.idColumn), rootId);
    QVector<qint64> ids;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(L(t.idColumn), L(t.table)) + c.sql
                                                 + QStringLiteral(" ORDER BY %1").arg(L(t.idColumn)),
                                         {c.bind}))
        ids << r.value(0).toLongLong();
    // An id with no row at all still yields an empty list.
    if (!ids.contains(rootId)) {
        // A row whose path was never written still counts as its own subtree.
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(L(t.table), L(t.idColumn)), {rootId}).toInt() > 0)
            ids.prepend(rootId);
    }
    return ids;
}

int childCount(const Database &db, const TreeTable &t, qint64 id)
{
    // A row whose parent column holds its own id is not counted as its own child.
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 <> ?").arg(L(t.table), L(t.parentColumn), L(t.idColumn)),
                       {id, id})
        .toInt();
}

QVector<TreeRow> rows(const Database &db, const TreeTable &t, const QString &whereSql, const QVariantList &binds)
{
    // COALESCE makes a NULL root parent read as 0, the same as in tables that store 0.
    QString sql = QStringLiteral("SELECT %1, COALESCE(%2, 0), %3 FROM %4").arg(L(t.idColumn), L(t.parentColumn), L(t.captionColumn), L(t.table));
    // whereSql is appended as given after WHERE, and its placeholders are bound from binds.
    if (!whereSql.isEmpty()) sql += QStringLiteral(" WHERE ") + whereSql;
    sql += QStringLiteral(" ORDER BY %1").arg(L(t.idColumn));
    QVector<TreeRow> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
        TreeRow row;
        row.id = r.value(0).toLongLong();
        row.parentId = r.value(1).toLongLong();
        row.caption = r.value(2).toString().trimmed();
        out << row;
    }
    return out;
}

} // namespace TreePaths

#pragma once
#include "db/Database.h"

#include <QString>
#include <QVariant>
#include <QVector>

// A table that keeps a tree with a path column: "," + the ids from the top
// node down to the row, each followed by "," (",1,4,9,"). Names are fixed in
// code, never taken from input.
struct TreeTable {
    const char *table;
    const char *idColumn;
    const char *parentColumn;
    const char *pathsColumn;
    const char *captionColumn;
    bool rootParentIsNull;   // top nodes: NULL parent (true) or parent 0 (false)
};

namespace TreeTables {
extern const TreeTable Region;            // Diqu
extern const TreeTable Department;        // Department
extern const TreeTable CashBankCategory;  // CanshuMulu
extern const TreeTable Rights;            // PowerQX (read only)
}

// One row for building a tree: parentId <= 0 for a top node.
struct TreeRow {
    qint64 id = 0;
    qint64 parentId = 0;
    QString caption;
    QVariant extra;
};

namespace TreePaths {

// Path of a new node: the parent's path + id + ",", or ",id," at the top.
QString childPath(const QString &parentPaths, qint64 id);

// Inserts a node in one transaction: the row (insertSql names only the
// node's own columns, the database assigns the id), then its parent and
// path. parentId <= 0, or a parent that no longer exists, makes a top node.
// Returns the new id.
qint64 insertNode(const Database &db, const TreeTable &t, const QString &insertSql, const QVariantList &binds,
                  qint64 parentId);

// "idExpr IN (SELECT id FROM table WHERE Paths LIKE ?)" for the node and
// everything below it; bind the returned value. ",1," never matches ",12,".
struct Condition {
    QString sql;
    QVariant bind;
};
Condition subtree(const TreeTable &t, const QString &idExpr, qint64 rootId);

// Ids of the node and every node below it.
QVector<qint64> subtreeIds(const Database &db, const TreeTable &t, qint64 rootId);
int childCount(const Database &db, const TreeTable &t, qint64 id);

// Rows for a tree widget, ordered so that parents come first. whereSql is a
// fixed fragment ("TypeFlag IN (2, 3)") or empty.
QVector<TreeRow> rows(const Database &db, const TreeTable &t, const QString &whereSql = QString(),
                      const QVariantList &binds = {});

} // namespace TreePaths

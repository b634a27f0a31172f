/*
 * Reads and writes the Diqu region table. check() guards add and update, the tree paths come from
 * TreePaths, and remove() locks the row before rechecking for sub-regions and deleting.
 */
#include "settings/Regions.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/InputError.h"
#include "core/TreePaths.h"

#include <QSqlRecord>

namespace Regions {

static void check(const QString &code, const QString &name)
{
    // The code is checked before the name, so when both are blank only the code error is thrown; a
    // value of only whitespace counts as blank.
    if (code.trimmed().isEmpty()) throw InputError(QStringLiteral("区域编码不能为空"), QStringLiteral("AddCode"));
    if (name.trimmed().isEmpty()) throw InputError(QStringLiteral("区域名称不能为空"), QStringLiteral("AddName"));
    // Lengths are checked on the trimmed values, which are the same values add and update store.
    SchemaCatalog::checkLengths(QStringLiteral("Diqu"), QVariantMap{{QStringLiteral("AddCode"), code.trimmed()},
                                                                    {QStringLiteral("AddName"), name.trimmed()}});
}

std::optional<Region> load(const Database &db, qint64 id)
{
    // COALESCE turns a NULL parent into 0, the value Region uses for a top region.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT AddID, AddCode, AddName, COALESCE(ParentID, 0), Paths FROM Diqu WHERE AddID = ?"), {id});
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &r = rows.first();
    return Region{r.value(0).toLongLong(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                  r.value(3).toLongLong(), r.value(4).toString().trimmed()};
}

qint64 add(const Database &db, qint64 parentId, const QString &code, const QString &name)
{
    check(code, name);
    return TreePaths::insertNode(db, TreeTables::Region, QStringLiteral("INSERT INTO Diqu (AddCode, AddName) VALUES (?, ?)"),
                                 {code.trimmed(), name.trimmed()}, parentId);
}

void update(const Database &db, qint64 id, const QString &code, const QString &name)
{
    check(code, name);
    // No matching row means the region is gone, and this is reported as a rule error rather than
    // passing silently.
    if (Sql::execCount(db, QStringLiteral("UPDATE Diqu SET AddCode = ?, AddName = ? WHERE AddID = ?"), {code.trimmed(), name.trimmed(), id}) == 0)
        throw RuleError(QStringLiteral("该区域已不存在，请刷新后再试!"));
}

QString deleteRefusal(const Database &db, qint64 id)
{
    if (TreePaths::childCount(db, TreeTables::Region, id) > 0) return QStringLiteral("该区域下还有下级区域，请先删除下级区域!");
    return {};
}

void remove(const Database &db, qint64 id)
{
    TransactionGuard tx(db);
    // Locked first: a sub-region added meanwhile (TreePaths::insertNode locks
    // its parent) waits, or makes this refuse.
    if (!RowLock::forDelete(db, QStringLiteral("Diqu"), QStringLiteral("AddID = ?"), {id})) return;
    if (const QString refusal = deleteRefusal(db, id); !refusal.isEmpty()) throw RuleError(refusal);
    Sql::exec(db, QStringLiteral("DELETE FROM Diqu WHERE AddID = ?"), {id});
    tx.commit();
}

// Both parts are trimmed and joined with no separator: "A " and " B" give "AB".
QString choiceText(const QString &parentName, const QString &name) { return parentName.trimmed() + name.trimmed(); }

} // namespace Regions

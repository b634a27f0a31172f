/*
 * Holds the service checks and writes behind the goods, catalogue and warehouse screens. Each
 * delete runs in one transaction: it locks the row, refuses while other tables refer to it, clears
 * dependent balance rows and then the row itself. It writes the system log only after the
 * transaction has closed. Saves check the input twice, once before the transaction for a quick
 * refusal and again inside it. If the database refuses the write, the save checks again so that a
 * duplicate code saved from elsewhere reaches the user as an input error.
 */
#include "stock/GoodsService.h"

#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/References.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "stock/StockTables.h"

namespace GoodsService {

namespace {

const QString kGoodsModule = QStringLiteral("商品基础资料");
const QString kWarehouseModule = QStringLiteral("商品库房");

void requireRight(const Database &db, const QString &userId, int right, const QString &message)
{
    if (!Documents::operatorHasRight(db, userId, right)) throw RuleError(message);
}

// A missing or null id means a new row, so the duplicate checks then look at every row instead of
// leaving one out.
bool hasId(const QVariant &id) { return id.isValid() && !id.isNull(); }

// True when another goods row already uses the code. When `id` is given, that row is left out, so
// re-saving an item under its own code passes.
bool codeTaken(const Database &db, const QString &code, const QVariant &id)
{
    const QString sql = QStringLiteral("SELECT GoodsCode FROM GoodsInfoList WHERE SelfCode = ?");
    if (hasId(id)) return !Sql::scalar(db, sql + QStringLiteral(" AND GoodsCode <> ?"), {code, id}).isNull();
    return !Sql::scalar(db, sql, {code}).isNull();
}

// Trims the name and refuses a blank one; for example, "  电池 " becomes "电池" and "   " throws with
// the focus on MuluName.
QString catalogueName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) throw InputError(QStringLiteral("目录名称不能为空"), QStringLiteral("MuluName"));
    return n;
}

// Builds the refusal from the list of references; for example, what "商品" with refs {"出入库单据", "库存"}
// gives "该商品已有出入库单据、库存，不能删除!".
QString refusalText(const QString &what, const QStringList &refs)
{
    return QStringLiteral("该%1已有%2，不能删除!").arg(what, refs.join(QStringLiteral("、")));
}

} // namespace

QVector<TreeRow> catalogue(const Database &db) { return TreePaths::rows(db, Stock::Catalogue); }

qint64 addCatalogueNode(const Database &db, const QString &name, qint64 parentId)
{
    const QString n = catalogueName(name);
    // The trimmed name is bound into the insert, and TreePaths places the new row under parentId.
    return TreePaths::insertNode(db, Stock::Catalogue, QStringLiteral("INSERT INTO GoodsMulu (MuluName) VALUES (?)"), {n}, parentId);
}

void renameCatalogueNode(const Database &db, qint64 muluId, const QString &name)
{
    // A zero row count means the node was deleted elsewhere, so the user is told to refresh rather
    // than the rename passing silently.
    if (Sql::execCount(db, QStringLiteral("UPDATE GoodsMulu SET MuluName = ? WHERE MuluID = ?"), {catalogueName(name), muluId}) == 0)
        throw RuleError(QStringLiteral("该目录已不存在，请刷新后再试!"));
}

bool removeCatalogueNode(const Database &db, qint64 muluId, const QString &userId)
{
    QString name;
    {
        TransactionGuard tx(db);
        const TreePaths::Condition c = TreePaths::subtree(Stock::Catalogue, QStringLiteral("MuluID"), muluId);
        // Locking the node itself comes first; if it can no longer be locked it is gone, and the
        // call reports false without raising an error.
        if (!RowLock::forDelete(db, QStringLiteral("GoodsMulu"), QStringLiteral("MuluID = ?"), {muluId})) return false;
        // The nodes below are locked too, so no goods can be filed into them between the check and
        // the delete.
        RowLock::forDelete(db, QStringLiteral("GoodsMulu"), c.sql, {c.bind});
        // The OR MuluID = ? term brings the node itself in alongside the rows matched by c, so
        // goods filed directly in it also block the delete.
        const bool held = !Sql::scalar(db, QStringLiteral("SELECT GoodsCode FROM GoodsInfoList WHERE (") + c.sql
                                               + QStringLiteral(" OR MuluID = ?) LIMIT 1"),
                                       {c.bind, muluId})
                               .isNull();
        if (held) throw RuleError(QStringLiteral("该目录下有商品，不能删除!"));
        // The name is read before the delete because the log line after the commit needs it.
        name = Sql::scalar(db, QStringLiteral("SELECT MuluName FROM GoodsMulu WHERE MuluID = ?"), {muluId}).toString();
        Sql::exec(db, QStringLiteral("DELETE FROM GoodsMulu WHERE ") + c.sql + QStringLiteral(" OR MuluID = ?"), {c.bind, muluId});
        tx.commit();
    }
    write_sys_log(db, userId, kGoodsModule, QStringLiteral("删除商品目录 ") + name);
    return true;
}

void validate(const Database &db, const Record &g, const QVariant &id)
{
    const QString code = g.text(QStringLiteral("SelfCode")).trimmed();
    if (code.isEmpty()) throw InputError(QStringLiteral("商品编号不能为空!"), QStringLiteral("SelfCode"));
    if (codeTaken(db, code, id)) throw InputError(QStringLiteral("商品编号重复!"), QStringLiteral("SelfCode"));
    if (g.text(QStringLiteral("GoodsName")).trimmed().isEmpty())
        throw InputError(QStringLiteral("商品名称不能为空!"), QStringLiteral("GoodsName"));
}

QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId)
{
    // Only changes need the edit right; a new item (no loaded record) is saved without this check.
    if (loaded) requireRight(db, userId, RightEditBase, QStringLiteral("没有修改基础资料权限！"));
    Record row = current.trimmedTexts();
    // Only the stopped and negative-allowed bits survive; any other bit set in the record is
    // dropped before saving.
    row.setValue(QStringLiteral("GoodsFlag"), row.integer(QStringLiteral("GoodsFlag")) & (Stock::GoodsStopped | Stock::GoodsNegativeAllowed));
    const QVariant id = loaded ? loaded->key() : QVariant();
    validate(db, row, id);
    SchemaCatalog::checkLengths(row);
    const RecordStore store(db, Stock::goodsInfoList());
    try {
        TransactionGuard tx(db);
        // The second check, inside the transaction, catches a code that was taken after the first
        // check ran.
        validate(db, row, id);
        QVariant key = id;
        if (!loaded) {
            // An InsertDate the caller already set is kept; otherwise the server's clock is used,
            // not the workstation's.
            if (row.isNull(QStringLiteral("InsertDate"))) row.setValue(QStringLiteral("InsertDate"), db.serverNow());
            key = store.insert(row);
        } else {
            row.setValue(QStringLiteral("GoodsCode"), id);
            // Only the columns that differ from the loaded record are written. Zero rows updated
            // means the item was deleted after it was opened.
            if (store.update(row, row.changedFrom(*loaded)) == 0) throw RuleError(QStringLiteral("该商品已不存在，请刷新后再试!"));
        }
        tx.commit();
        return key;
    } catch (const RuleError &) {
        // Rule refusals raised in the block are rethrown as they are, ahead of the database-error
        // handler.
        throw;
    } catch (const DbError &) {
        // The unique index refused the number: another workstation saved it
        // after our check.
        if (codeTaken(db, row.text(QStringLiteral("SelfCode")), id)) throw InputError(QStringLiteral("商品编号重复!"), QStringLiteral("SelfCode"));
        // When the code is not found taken, the database error was something else and goes up
        // unchanged.
        throw;
    }
}

QStringList references(const Database &db, qint64 goodsCode)
{
    // Each query stops at its first hit, and the labels of the queries that found something form
    // the list. A balance row counts only while its quantity or money is non-zero.
    return References::found(db,
                             {
                                 {"SELECT 1 FROM StoreGoodsInOutDetail WHERE GoodsCode = :id LIMIT 1", "出入库单据"},
                                 {"SELECT 1 FROM StoreGoodsShu WHERE GoodsCode = :id AND (CurrNumber <> 0 OR SPMoney <> 0) LIMIT 1", "库存"},
                                 {"SELECT 1 FROM StorePDDetail WHERE GoodsCode = :id LIMIT 1", "盘点单"},
                             },
                             {{QStringLiteral("id"), goodsCode}});
}

bool remove(const Database &db, qint64 goodsCode, const QString &userId)
{
    requireRight(db, userId, RightDeleteBase, QStringLiteral("没有删除基础资料权限！"));
    QString code;
    {
        TransactionGuard tx(db);
        // A goods row that cannot be locked for deletion is already gone: the call returns false
        // and nothing is logged.
        if (!RowLock::forDelete(db, QStringLiteral("GoodsInfoList"), QStringLiteral("GoodsCode = ?"), {goodsCode})) return false;
        const QStringList refs = references(db, goodsCode);
        if (!refs.isEmpty()) throw RuleError(refusalText(QStringLiteral("商品"), refs));
        code = Sql::scalar(db, QStringLiteral("SELECT SelfCode FROM GoodsInfoList WHERE GoodsCode = ?"), {goodsCode}).toString().trimmed();
        // Empty balance rows left by a check of a document never saved.
        Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsShu WHERE GoodsCode = ?"), {goodsCode});
        // Balance rows that the reference check let through (all zero) must go first, so that no
        // balance row is left pointing at the deleted goods.
        Sql::exec(db, QStringLiteral("DELETE FROM GoodsInfoList WHERE GoodsCode = ?"), {goodsCode});
        tx.commit();
    }
    write_sys_log(db, userId, kGoodsModule, QStringLiteral("删除商品 ") + code);
    return true;
}

int moveToCatalogue(const Database &db, const QList<qint64> &goodsCodes, qint64 muluId, const QString &userId)
{
    int moved = 0;
    QString name;
    {
        TransactionGuard tx(db);
        // The target node is locked for use so that it cannot be deleted while goods are being
        // filed into it.
        if (!RowLock::forUse(db, QStringLiteral("GoodsMulu"), QStringLiteral("MuluID = ?"), {muluId}))
            throw RuleError(QStringLiteral("该目录已不存在，请刷新后再试!"));
        name = Sql::scalar(db, QStringLiteral("SELECT MuluName FROM GoodsMulu WHERE MuluID = ?"), {muluId}).toString();
        // Codes that no longer exist update nothing and add 0; for example, three codes with one
        // deleted elsewhere move two rows and log "共2条".
        for (qint64 code : goodsCodes)
            moved += Sql::execCount(db, QStringLiteral("UPDATE GoodsInfoList SET MuluID = ? WHERE GoodsCode = ?"), {muluId, code});
        tx.commit();
    }
    write_sys_log(db, userId, kGoodsModule, QStringLiteral("商品移到目录 %1，共%2条").arg(name).arg(moved));
    return moved;
}

// For example, " 12.5 " gives 12.5, while "abc" and a blank text give null. The emptiness test
// also covers a blank that the parser would accept.
QVariant numberOrNull(const QString &text)
{
    bool ok = false;
    const Money v = Money::parse(text.trimmed(), &ok);
    if (!ok || text.trimmed().isEmpty()) return {};
    return QVariant::fromValue(v);
}

// "42" gives 42, while "4.2", "abc" and a blank text all give null, because toLongLong then fails.
QVariant integerOrNull(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

// ---------------------------------------------------------------- warehouses

void validateWarehouse(const Database &db, const Record &row, const QVariant &id)
{
    const QString code = row.text(QStringLiteral("TypeCode")).trimmed();
    const QString name = row.text(QStringLiteral("TypeName")).trimmed();
    if (code.isEmpty()) throw InputError(QStringLiteral("编号不能为空!"), QStringLiteral("TypeCode"));
    if (name.isEmpty()) throw InputError(QStringLiteral("名称不能为空!"), QStringLiteral("TypeName"));
    // A duplicate needs code, name and kind all equal, so the same code under another name is
    // allowed.
    QString sql = QStringLiteral("SELECT StoreID FROM YansecimaKf WHERE TypeCode = ? AND TypeName = ? AND TypeFlags = ?");
    QVariantList binds{code, name, row.integer(QStringLiteral("TypeFlags"))};
    if (hasId(id)) {
        sql += QStringLiteral(" AND StoreID <> ?");
        binds << id;
    }
    if (!Sql::scalar(db, sql, binds).isNull()) throw InputError(QStringLiteral("信息重复，不能保存!"), QStringLiteral("TypeCode"));
}

QVariant saveWarehouse(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId)
{
    if (loaded) requireRight(db, userId, RightEditBase, QStringLiteral("没有修改基础资料权限！"));
    Record row = current.trimmedTexts();
    const QVariant id = loaded ? loaded->key() : QVariant();
    validateWarehouse(db, row, id);
    SchemaCatalog::checkLengths(row);
    const RecordStore store(db, Stock::yansecimaKf());
    try {
        TransactionGuard tx(db);
        // The check is repeated inside the transaction for a row another workstation saved
        // meanwhile.
        validateWarehouse(db, row, id);
        QVariant key = id;
        if (!loaded) {
            key = store.insert(row);
        } else {
            row.setValue(QStringLiteral("StoreID"), id);
            if (store.update(row, row.changedFrom(*loaded)) == 0) throw RuleError(QStringLiteral("该库房已不存在，请刷新后再试!"));
        }
        tx.commit();
        // Unlike the goods save, this log is written inside the transaction scope but after the
        // commit.
        write_sys_log(db, userId, kWarehouseModule, QStringLiteral("保存库房 ") + row.text(QStringLiteral("TypeName")));
        return key;
    } catch (const RuleError &) {
        throw;
    } catch (const DbError &) {
        // The unique index refused it: tell the duplicate as the check does.
        validateWarehouse(db, row, id);
        throw;
    }
}

QStringList warehouseReferences(const Database &db, qint64 storeId)
{
    return References::found(db,
                             {
                                 {"SELECT 1 FROM StoreGoodsInOut WHERE StoreID = :id LIMIT 1", "出入库单据"},
                                 {"SELECT 1 FROM StoreGoodsShu WHERE StoreID = :id AND (CurrNumber <> 0 OR SPMoney <> 0) LIMIT 1", "库存"},
                                 {"SELECT 1 FROM StorePD WHERE StoreID = :id LIMIT 1", "盘点单"},
                             },
                             {{QStringLiteral("id"), storeId}});
}

bool removeWarehouse(const Database &db, qint64 storeId, const QString &userId)
{
    requireRight(db, userId, RightDeleteBase, QStringLiteral("没有删除基础资料权限！"));
    QString name;
    {
        TransactionGuard tx(db);
        if (!RowLock::forDelete(db, QStringLiteral("YansecimaKf"), QStringLiteral("StoreID = ?"), {storeId})) return false;
        const QStringList refs = warehouseReferences(db, storeId);
        if (!refs.isEmpty()) throw RuleError(refusalText(QStringLiteral("库房"), refs));
        name = Sql::scalar(db, QStringLiteral("SELECT TypeName FROM YansecimaKf WHERE StoreID = ?"), {storeId}).toString().trimmed();
        // Balance rows of this warehouse with zero quantity and money passed the reference check
        // and are cleared first.
        Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsShu WHERE StoreID = ?"), {storeId});
        Sql::exec(db, QStringLiteral("DELETE FROM YansecimaKf WHERE StoreID = ?"), {storeId});
        tx.commit();
    }
    write_sys_log(db, userId, kWarehouseModule, QStringLiteral("删除库房 ") + name);
    return true;
}

} // namespace GoodsService

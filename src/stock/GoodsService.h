#pragma once
#include "core/TreePaths.h"
#include "db/Database.h"
#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Goods, the goods catalogue and warehouses: the checks and writes of their
// screens, deletion with what refers to them, and moving goods between
// catalogue nodes.
namespace GoodsService {

constexpr int RightEditBase = 104040;
constexpr int RightDeleteBase = 104050;

// ---- catalogue

QVector<TreeRow> catalogue(const Database &db);
// Adds a node under parentId (<= 0: a root) in one transaction, its id from
// its own insert and its Paths from the parent's. "目录名称不能为空".
qint64 addCatalogueNode(const Database &db, const QString &name, qint64 parentId);
void renameCatalogueNode(const Database &db, qint64 muluId, const QString &name);
// Deletes the node with the nodes below it; refuses while goods are filed
// in any of them ("该目录下有商品，不能删除!"). False when already gone.
bool removeCatalogueNode(const Database &db, qint64 muluId, const QString &userId);

// ---- goods

// "商品编号不能为空!", "商品编号重复!" (another row than `id`), "商品名称不能为空!".
void validate(const Database &db, const Record &goods, const QVariant &id = {});
// Saves (new: filed in the record's MuluID, InsertDate now) and returns the
// GoodsCode. Editing needs right 104040. Texts are trimmed; GoodsFlag keeps
// only bits 1 and 2.
QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId);
// What refers to a goods item ("出入库单据", "库存", "盘点单").
QStringList references(const Database &db, qint64 goodsCode);
// Deletes a goods item (right 104050); refuses while referred to
// ("该商品已有出入库单据、库存，不能删除!"). False when already gone.
bool remove(const Database &db, qint64 goodsCode, const QString &userId);
// Files the goods in another node, all or none. Returns the rows moved.
int moveToCatalogue(const Database &db, const QList<qint64> &goodsCodes, qint64 muluId, const QString &userId);

// A number text as the goods columns store it: the number, or null for a
// blank or non-numeric text.
QVariant numberOrNull(const QString &text);
QVariant integerOrNull(const QString &text);

// ---- warehouses (YansecimaKf rows of one kind)

// "编号不能为空!", "名称不能为空!", "信息重复，不能保存!" (same code and name in
// the kind, the row itself excluded).
void validateWarehouse(const Database &db, const Record &row, const QVariant &id = {});
QVariant saveWarehouse(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId);
// "出入库单据", "库存", "盘点单"; empty when nothing refers to it.
QStringList warehouseReferences(const Database &db, qint64 storeId);
bool removeWarehouse(const Database &db, qint64 storeId, const QString &userId);

} // namespace GoodsService

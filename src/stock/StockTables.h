#pragma once
#include "core/DocumentService.h"
#include "core/TreePaths.h"
#include "db/TableDef.h"

#include <QString>

// Tables of goods and stock, declared once: goods, the catalogue tree,
// warehouses, stock documents with their lines, and the document kinds.
namespace Stock {

// GoodsInfoList.GoodsFlag bits
constexpr qint64 GoodsStopped = 1;
constexpr qint64 GoodsNegativeAllowed = 2;

// StoreGoodsInOut.InOutFlags bits
constexpr qint64 FlagOut = 1;
constexpr qint64 FlagPrinted = 2;
constexpr qint64 FlagAudited = 4;
constexpr qint64 FlagHidden = 16;

// InOutType values
enum Kind { PurchaseReceipt = 0, PurchaseReturn = 1, Sale = 2, SaleReturn = 3, Transfer = 4, Stocktake = 5 };

// YansecimaKf.TypeFlags of warehouses
constexpr int WarehouseKind = 2;

// Rights of the goods and stock screens
constexpr int RightPrivilegedPrint = 800712;
constexpr int RightDocumentDetails = 800713;

const TableDef &goodsInfoList();
const TableDef &goodsMulu();
const TableDef &yansecimaKf();
const TableDef &storeGoodsInOut();
const TableDef &storeGoodsInOutDetail();

extern const TreeTable Catalogue;   // GoodsMulu

// "采购入库单" ... "盘点单"; empty for an unknown kind.
QString kindText(int inOutType);
// The kind's text as a select column over `<alias>.InOutType`.
QString kindTextSql(const QString &alias);
// Direction of a kind's documents (transfers: the row decides).
bool kindIsOutgoing(int inOutType);
// Serial-number kind (SetXuhaoNo.XuNo) of a document kind; 0 when none.
int serialKindOf(int inOutType);
// Document kind declaration for the document service.
const Documents::DocumentKind &documentKind(int inOutType);

// "单据已审核" / "单据已打印未审核" / "单据未打印未审核".
QString stateText(const Record &document);
// "入库送拉货已打未审" ... as the movement query shows it, and as SQL.
QString movementStateText(qint64 inOutFlags, qint64 yewuFlag);
QString movementStateSql(const QString &alias);

} // namespace Stock

/*
 * Fills a database with demo stock data through the same service calls the screens use. It builds
 * a two-root goods catalogue, three warehouses (the third stopped) and twelve goods items. It then
 * saves and prints an opening purchase receipt in the first warehouse. Goods codes are collected
 * in array order, so the quantity table and the goods table line up by index.
 */
#include "stock/StockDemo.h"
#include "db/Sql.h"
#include "stock/GoodsService.h"
#include "stock/StockDocuments.h"
#include "stock/StockTables.h"

namespace {

// Saves a new warehouse of the warehouse kind. Because no loaded record is passed, no edit right
// is checked. It returns the new StoreID.
qint64 warehouse(const Database &db, const char *code, const char *name, int stopped)
{
    Record r(&Stock::yansecimaKf());
    r.setValue(QStringLiteral("TypeCode"), QString::fromUtf8(code));
    r.setValue(QStringLiteral("TypeName"), QString::fromUtf8(name));
    r.setValue(QStringLiteral("ZTFlags"), stopped);
    r.setValue(QStringLiteral("TypeFlags"), Stock::WarehouseKind);
    return GoodsService::saveWarehouse(db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
}

struct Goods {
    const char *code, *name, *model, *unit;
    const char *buy, *sale;
    int flags;
    // 0 batteries, 1 chargers, 2 wear parts, 3 riding gear.
    int node;   // index into the nodes below
};

} // namespace

void fillStockDemo(const Database &db)
{
    // A parent id of -1 makes a root. Each child is created after its parent so that it can be
    // placed under the parent's id.
    const qint64 parts = GoodsService::addCatalogueNode(db, QStringLiteral("配件"), -1);
    const qint64 power = GoodsService::addCatalogueNode(db, QStringLiteral("电源"), parts);
    const qint64 batteries = GoodsService::addCatalogueNode(db, QStringLiteral("电池"), power);
    const qint64 chargers = GoodsService::addCatalogueNode(db, QStringLiteral("充电器"), power);
    const qint64 wear = GoodsService::addCatalogueNode(db, QStringLiteral("易损件"), parts);
    const qint64 gear = GoodsService::addCatalogueNode(db, QStringLiteral("骑行装备"), -1);
    const qint64 nodes[] = {batteries, chargers, wear, gear};

    const qint64 main = warehouse(db, "KF01", "总仓", 0);
    warehouse(db, "KF02", "门店仓", 0);
    warehouse(db, "KF03", "旧仓库", 1);

    const Goods goods[] = {
        {"SP0001", "锂电池48V20Ah", "LB-4820", "块", "650", "899", 0, 0},
        {"SP0002", "锂电池60V20Ah", "LB-6020", "块", "780", "1099", 0, 0},
        {"SP0003", "铅酸电池48V12Ah", "QS-4812", "组", "320", "460", Stock::GoodsStopped, 0},
        {"SP0004", "智能充电器48V", "CD-48", "个", "85", "138", 0, 1},
        {"SP0005", "智能充电器60V", "CD-60", "个", "95", "158", 0, 1},
        {"SP0006", "刹车片", "SCP-01", "副", "12", "30", 0, 2},
        {"SP0007", "内胎14寸", "NT-14", "条", "15", "35", 0, 2},
        {"SP0008", "外胎14寸", "WT-14", "条", "45", "88", 0, 2},
        {"SP0009", "螺丝包", "LS-10", "包", "2", "5", Stock::GoodsNegativeAllowed, 2},
        {"SP0010", "头盔", "TK-A", "顶", "40", "79", 0, 3},
        {"SP0011", "雨衣", "YY-L", "件", "18", "39", 0, 3},
        {"SP0012", "车锁", "CS-U", "把", "25", "49", 0, 3},
    };
    QVector<qint64> codes;
    for (const Goods &g : goods) {
        Record r(&Stock::goodsInfoList());
        r.setValue(QStringLiteral("MuluID"), nodes[g.node]);
        // Each entry is saved as new, and GoodsService masks the flags down to the stopped and
        // negative-allowed bits.
        r.setValue(QStringLiteral("SPType"), 1);
        r.setValue(QStringLiteral("SelfCode"), QString::fromLatin1(g.code));
        r.setValue(QStringLiteral("GoodsName"), QString::fromUtf8(g.name));
        r.setValue(QStringLiteral("Model"), QString::fromLatin1(g.model));
        r.setValue(QStringLiteral("Unit"), QString::fromUtf8(g.unit));
        r.setValue(QStringLiteral("BuyPrice"), QVariant::fromValue(Money::parse(QString::fromLatin1(g.buy))));
        r.setValue(QStringLiteral("SalePrice"), QVariant::fromValue(Money::parse(QString::fromLatin1(g.sale))));
        r.setValue(QStringLiteral("GoodsFlag"), g.flags);
        // The returned GoodsCode is pushed in array order, so codes[i] belongs to goods[i].
        codes << GoodsService::save(db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
    }

    // Opening stock: one audited purchase receipt, with two damaged batteries.
    QVector<StockDocuments::Line> lines;
    // Quantities match goods by index. The 0 for SP0003, the stopped battery, leaves it out of the
    // receipt.
    const int quantities[] = {10, 6, 0, 8, 5, 40, 30, 20, 100, 15, 25, 12};
    for (int i = 0; i < codes.size(); ++i) {
        if (quantities[i] == 0) continue;
        StockDocuments::Line l;
        l.goodsCode = codes[i];
        l.amount = Money::fromInt(quantities[i]);
        // Opening stock is valued at the buy price; for example, SP0001 gives ten at 650.
        l.salePrice = Money::parse(QString::fromLatin1(goods[i].buy));
        lines << l;
    }
    StockDocuments::Line damaged;
    damaged.goodsCode = codes[0];
    damaged.goodsState = QStringLiteral("破损");
    damaged.amount = Money::fromInt(2);
    // The damaged batteries are a second line for codes[0] (SP0001), told apart from the first by
    // goods state.
    damaged.salePrice = Money::fromInt(650);
    lines << damaged;
    Record head(&Stock::storeGoodsInOut());
    head.setValue(QStringLiteral("StoreID"), main);
    head.setValue(QStringLiteral("Note"), QStringLiteral("期初库存"));
    // The header names only the warehouse and the note. The save returns the key that the
    // following print needs.
    const QVariant key = StockDocuments::save(db, Stock::PurchaseReceipt, std::nullopt, head, lines, QStringLiteral("ADMIN")).key;
    StockDocuments::print(db, Stock::PurchaseReceipt, key, QStringLiteral("ADMIN"), true);
}

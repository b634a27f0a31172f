/*
 * Checks the GoodsService rules with no screens, each case on a fresh test database: catalogue
 * nodes and their paths, unique goods numbers and required fields, the number-parsing helpers,
 * refusing to delete goods or warehouses in use, warehouse duplicates, the demo data, and moving
 * goods between nodes. refusal() runs a call and returns the message of the refusal it raises, or
 * an empty string if the call goes through; it can also report the field blamed. The user name
 * passed in decides the rights: ADMIN passes and U01 is refused.
 */
#include "Refusal.h"
#include "TestDb.h"

#include "db/RecordStore.h"
#include "db/Sql.h"
#include "stock/GoodsService.h"
#include "stock/StockDemo.h"
#include "stock/StockLedger.h"
#include "stock/StockDocuments.h"
#include "stock/StockTables.h"

#include <QtTest>

using namespace GoodsService;

namespace {

// The user passed to every service call that needs base-data rights.
const QString kAdmin = QStringLiteral("ADMIN");

// Builds an unsaved goods record. MuluID is set only for a non-zero node, so 0 leaves the field
// unset.
Record goods(const QString &code, const QString &name, qint64 mulu = 0)
{
    Record r(&Stock::goodsInfoList());
    r.setValue(QStringLiteral("SelfCode"), code);
    r.setValue(QStringLiteral("GoodsName"), name);
    if (mulu) r.setValue(QStringLiteral("MuluID"), mulu);
    return r;
}

// Builds an unsaved YansecimaKf row of the warehouse kind with ZTFlags 0; the tests set ZTFlags to
// 1 for a stopped warehouse.
Record warehouse(const QString &code, const QString &name)
{
    Record r(&Stock::yansecimaKf());
    r.setValue(QStringLiteral("TypeCode"), code);
    r.setValue(QStringLiteral("TypeName"), name);
    r.setValue(QStringLiteral("TypeFlags"), Stock::WarehouseKind);
    r.setValue(QStringLiteral("ZTFlags"), 0);
    return r;
}

// Reads a saved goods row back by its key; the result is empty if no row matches.
std::optional<Record> loadGoods(const Database &db, const QVariant &key) { return RecordStore(db, Stock::goodsInfoList()).load(key); }

} // namespace

class TestGoodsService : public QObject {
    Q_OBJECT

private slots:
    void catalogueNodesTakeTheirOwnIds()
    {
        Database db = TestDb::fresh();
        // A parent of -1 makes a top-level node.
        const qint64 root = addCatalogueNode(db, QStringLiteral("配件"), -1);
        const qint64 child = addCatalogueNode(db, QStringLiteral("电池"), root);
        const qint64 grandChild = addCatalogueNode(db, QStringLiteral("锂电池"), child);
        // Paths lists every id from the root down to the node itself, each wrapped in commas. For
        // example, ids 1, 2 and 3 give ",1,2,3,".
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT Paths FROM GoodsMulu WHERE MuluID = ?"), {grandChild}).toString(),
                 QStringLiteral(",%1,%2,%3,").arg(root).arg(child).arg(grandChild));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ParentID FROM GoodsMulu WHERE MuluID = ?"), {child}).toLongLong(), root);
        // A name made only of spaces is refused like an empty one.
        QCOMPARE(refusal([&] { addCatalogueNode(db, QStringLiteral("  "), root); }), QStringLiteral("目录名称不能为空"));
        renameCatalogueNode(db, child, QStringLiteral("电瓶"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT MuluName FROM GoodsMulu WHERE MuluID = ?"), {child}).toString(), QStringLiteral("电瓶"));

        // A node holding goods anywhere below it stays; an empty subtree goes.
        save(db, std::nullopt, goods(QStringLiteral("SP01"), QStringLiteral("电池"), grandChild), kAdmin);
        // The goods sit on the grandchild, two levels below root, yet root still cannot be
        // removed.
        QCOMPARE(refusal([&] { removeCatalogueNode(db, root, kAdmin); }), QStringLiteral("该目录下有商品，不能删除!"));
        const qint64 other = addCatalogueNode(db, QStringLiteral("工具"), -1);
        addCatalogueNode(db, QStringLiteral("扳手"), other);
        // Removing other takes its child with it, so three of the five nodes remain: root, child
        // and grandChild.
        QVERIFY(removeCatalogueNode(db, other, kAdmin));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsMulu")).toInt(), 3);
        db.close();
    }

    void goodsNumberIsUniqueAlsoOnEdit()
    {
        Database db = TestDb::fresh();
        const QVariant a = save(db, std::nullopt, goods(QStringLiteral("SP01"), QStringLiteral("电池")), kAdmin);
        save(db, std::nullopt, goods(QStringLiteral("SP02"), QStringLiteral("充电器")), kAdmin);
        QString field;
        // The spaces around " SP01 " are ignored, so it clashes with SP01, and the refusal names
        // SelfCode as the field to fix.
        QCOMPARE(refusal([&] { save(db, std::nullopt, goods(QStringLiteral(" SP01 "), QStringLiteral("x")), kAdmin); }, &field),
                 QStringLiteral("商品编号重复!"));
        QCOMPARE(field, QStringLiteral("SelfCode"));

        // Saving an item unchanged passes; renaming it to another's number does not.
        const std::optional<Record> loaded = loadGoods(db, a);
        // Passing the loaded record as both the old and the new version keeps the duplicate check
        // from matching the item against itself.
        QVERIFY(refusal([&] { save(db, loaded, *loaded, kAdmin); }).isEmpty());
        Record renamed = *loaded;
        renamed.setValue(QStringLiteral("SelfCode"), QStringLiteral("SP02"));
        QCOMPARE(refusal([&] { save(db, loaded, renamed, kAdmin); }), QStringLiteral("商品编号重复!"));

        QCOMPARE(refusal([&] { save(db, std::nullopt, goods(QString(), QStringLiteral("x")), kAdmin); }), QStringLiteral("商品编号不能为空!"));
        QCOMPARE(refusal([&] { save(db, std::nullopt, goods(QStringLiteral("SP09"), QStringLiteral(" ")), kAdmin); }, &field),
                 QStringLiteral("商品名称不能为空!"));
        QCOMPARE(field, QStringLiteral("GoodsName"));
        // U01 lacks the edit right, so even an unchanged save is refused.
        QCOMPARE(refusal([&] { save(db, loaded, *loaded, QStringLiteral("U01")); }), QStringLiteral("没有修改基础资料权限！"));
        db.close();
    }

    void numbersLeftBlankAreStoredAsNull_data()
    {
        // numberOrNull gives NULL for blank or non-numeric text and parses trimmed numbers;
        // integerOrNull follows the same rule.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("blank") << "" << true;
        QTest::newRow("text") << "abc" << true;
        QTest::newRow("number") << " 12.5 " << false;
    }
    void numbersLeftBlankAreStoredAsNull()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNull);
        QCOMPARE(numberOrNull(text).isNull(), isNull);
        // For " 12.5 " the number parses, but integerOrNull gives NULL because of the decimal
        // point.
        QCOMPARE(integerOrNull(text).isNull(), isNull || text.contains(QLatin1Char('.')));
    }

    void goodsAndWarehousesInUseAreNotDeleted()
    {
        Database db = TestDb::fresh();
        const qint64 used = save(db, std::nullopt, goods(QStringLiteral("SP01"), QStringLiteral("电池")), kAdmin).toLongLong();
        const qint64 unused = save(db, std::nullopt, goods(QStringLiteral("SP02"), QStringLiteral("充电器")), kAdmin).toLongLong();
        const qint64 store = saveWarehouse(db, std::nullopt, warehouse(QStringLiteral("K1"), QStringLiteral("总库")), kAdmin).toLongLong();
        const qint64 empty = saveWarehouse(db, std::nullopt, warehouse(QStringLiteral("K2"), QStringLiteral("门店库")), kAdmin).toLongLong();
        Record head(&Stock::storeGoodsInOut());
        head.setValue(QStringLiteral("StoreID"), store);
        StockDocuments::Line l;
        l.goodsCode = used;
        l.amount = Money::fromInt(3);
        l.salePrice = Money::fromInt(10);
        // With its last argument true, print also audits the receipt, which posts 3 units of the
        // used goods into store and puts both in use.
        const QVariant doc = StockDocuments::save(db, Stock::PurchaseReceipt, std::nullopt, head, {l}, kAdmin).key;
        StockDocuments::print(db, Stock::PurchaseReceipt, doc, kAdmin, true);

        QCOMPARE(refusal([&] { remove(db, used, kAdmin); }), QStringLiteral("该商品已有出入库单据、库存，不能删除!"));
        QCOMPARE(refusal([&] { removeWarehouse(db, store, kAdmin); }), QStringLiteral("该库房已有出入库单据、库存，不能删除!"));
        // The right is checked first: U01 cannot delete even goods that are not in use.
        QCOMPARE(refusal([&] { remove(db, unused, QStringLiteral("U01")); }), QStringLiteral("没有删除基础资料权限！"));
        QVERIFY(remove(db, unused, kAdmin));
        QVERIFY(removeWarehouse(db, empty, kAdmin));
        // A second delete of the same item returns false instead of raising a refusal.
        QVERIFY(!remove(db, unused, kAdmin));
        db.close();
    }

    void warehouseDuplicateIsCodeAndName()
    {
        Database db = TestDb::fresh();
        const QVariant k1 = saveWarehouse(db, std::nullopt, warehouse(QStringLiteral("K1"), QStringLiteral("总库")), kAdmin);
        // A duplicate needs both code and name to match, so K1 with another name is accepted.
        QVERIFY(refusal([&] { saveWarehouse(db, std::nullopt, warehouse(QStringLiteral("K1"), QStringLiteral("分库")), kAdmin); }).isEmpty());
        QCOMPARE(refusal([&] { saveWarehouse(db, std::nullopt, warehouse(QStringLiteral("K1"), QStringLiteral("总库")), kAdmin); }),
                 QStringLiteral("信息重复，不能保存!"));
        const std::optional<Record> loaded = RecordStore(db, Stock::yansecimaKf()).load(k1);
        Record stopped = *loaded;
        stopped.setValue(QStringLiteral("ZTFlags"), 1);
        // Saving the stored record with only ZTFlags changed passes, because the record is not
        // compared against itself.
        QVERIFY(refusal([&] { saveWarehouse(db, loaded, stopped, kAdmin); }).isEmpty());
        QCOMPARE(refusal([&] { saveWarehouse(db, std::nullopt, warehouse(QString(), QStringLiteral("x")), kAdmin); }), QStringLiteral("编号不能为空!"));
        QCOMPARE(refusal([&] { saveWarehouse(db, std::nullopt, warehouse(QStringLiteral("K9"), QString()), kAdmin); }), QStringLiteral("名称不能为空!"));
        db.close();
    }

    void demoShop()
    {
        Database db = TestDb::fresh();
        // The demo fills 12 goods, one stopped warehouse, a catalogue and stock. Counting the
        // commas in Paths gives the depth plus one, so four commas mean three levels.
        fillStockDemo(db);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsInfoList")).toInt(), 12);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM YansecimaKf WHERE TypeFlags = 2 AND ZTFlags = 1")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT MAX(LENGTH(Paths) - LENGTH(REPLACE(Paths, ',', ''))) FROM GoodsMulu")).toInt(), 4);
        const qint64 store = Sql::scalar(db, QStringLiteral("SELECT StoreID FROM YansecimaKf WHERE TypeCode = 'KF01'")).toLongLong();
        const qint64 battery = Sql::scalar(db, QStringLiteral("SELECT GoodsCode FROM GoodsInfoList WHERE SelfCode = 'SP0001'")).toLongLong();
        // Stock is kept per goods state: the same item holds 2 units in one condition and 10 in
        // the other.
        QCOMPARE(StockLedger::fn_StoreNumber_DQ(db, store, battery, QStringLiteral("破损")), Money::fromInt(2));
        QCOMPARE(StockLedger::fn_StoreNumber_DQ(db, store, battery, QStringLiteral("完好")), Money::fromInt(10));
        db.close();
    }

    void movingGoodsIsAllOrNothing()
    {
        Database db = TestDb::fresh();
        const qint64 a = addCatalogueNode(db, QStringLiteral("A"), -1);
        const qint64 b = addCatalogueNode(db, QStringLiteral("B"), -1);
        const qint64 g1 = save(db, std::nullopt, goods(QStringLiteral("SP01"), QStringLiteral("电池"), a), kAdmin).toLongLong();
        const qint64 g2 = save(db, std::nullopt, goods(QStringLiteral("SP02"), QStringLiteral("充电器"), a), kAdmin).toLongLong();
        // Returns the number of goods moved.
        QCOMPARE(moveToCatalogue(db, {g1, g2}, b, kAdmin), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsInfoList WHERE MuluID = ?"), {b}).toInt(), 2);
        // Node 999 does not exist, so the move is refused and g1 stays on b.
        QVERIFY(!refusal([&] { moveToCatalogue(db, {g1}, 999, kAdmin); }).isEmpty());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT MuluID FROM GoodsInfoList WHERE GoodsCode = ?"), {g1}).toLongLong(), b);
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestGoodsService)
#include "tst_goodsservice.moc"

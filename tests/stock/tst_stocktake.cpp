/*
 * Tests stocktakes end to end: starting a count for a warehouse, saving counted quantities, and
 * applying the count so stock matches it. Fixture sets up two warehouses and three goods items,
 * receiving 10 batteries, 4 chargers and 6 bells into w1 and 2 batteries into w2, each as an
 * audited receipt. A count copies w1's book quantities into StorePDDetail rows. saveCounted edits
 * those rows, and apply posts gain and loss documents under one number, after which the count
 * refuses further changes. refusal runs a call and returns the refusal text it raised, empty if
 * none.
 */
#include "Refusal.h"
#include "TestDb.h"

#include "db/Sql.h"
#include "stock/StockDocuments.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"
#include "stock/Stocktake.h"

#include <QtTest>

using Line = StockDocuments::Line;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
// Goods state used for every balance read here.
const QString kIntact = QStringLiteral("完好");
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }

struct Fixture {
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, battery = 0, charger = 0, bell = 0;

    Fixture()
    {
        w1 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        w2 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"), {}, QStringLiteral("StoreID"));
        // The battery's buy price 9 differs from its receipt price 10, and the count's average
        // below is 10.
        battery = goods("SP01", "锂电池", "9");
        charger = goods("SP02", "充电器", "20");
        bell = goods("SP03", "车铃", "3");
        receive(w1, battery, "10", "10");
        receive(w1, charger, "4", "20");
        receive(w1, bell, "6", "3");
        receive(w2, battery, "2", "10");
    }
    ~Fixture() { db.close(); }

    qint64 goods(const char *code, const char *name, const char *buy)
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES (?, ?, ?)"),
                             {QString::fromLatin1(code), QString::fromUtf8(name), QString::fromLatin1(buy)}, QStringLiteral("GoodsCode"));
    }
    qint64 audited(int type, qint64 store, qint64 goodsCode, const char *amount, const char *price, bool outgoing = false) const
    {
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), store);
        Line l;
        l.goodsCode = goodsCode;
        l.amount = m(amount);
        l.salePrice = m(price);
        StockDocuments::SaveOptions o;
        o.outgoing = outgoing;
        const qint64 key = StockDocuments::save(db, type, std::nullopt, h, {l}, kAdmin, o).key.toLongLong();
        StockDocuments::print(db, type, key, kAdmin, true);
        return key;
    }
    void receive(qint64 store, qint64 goodsCode, const char *amount, const char *price) const
    {
        audited(Stock::PurchaseReceipt, store, goodsCode, amount, price);
    }
    // Book quantity in a warehouse, w1 when store is 0.
    Money onHand(qint64 goodsCode, qint64 store = 0) const { return StockLedger::fn_StoreNumber_DQ(db, store ? store : w1, goodsCode, kIntact); }
    // Stock value of an item in w1, read directly from the balance table.
    Money value(qint64 goodsCode) const
    {
        return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT SPMoney FROM StoreGoodsShu WHERE StoreID = ? AND GoodsCode = ? AND GoodsState = ?"),
                                              {w1, goodsCode, kIntact}));
    }
    qint64 recNum(qint64 pdId, qint64 goodsCode) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT PDRecNum FROM StorePDDetail WHERE PDID = ? AND GoodsCode = ?"), {pdId, goodsCode}).toLongLong();
    }
    // Starts a count for a warehouse, w1 when store is 0, dated at server time; returns the new
    // count's PDID.
    qint64 count(qint64 store = 0) const { return Stocktake::P_StoreNumber_Pandian(db, kAdmin, store ? store : w1, db.serverNow()); }
    // cost stays a null QVariant unless a test edits it, as the charger's gain at 22 does.
    void counted(qint64 pdId, qint64 goodsCode, const char *qty, const QVariant &cost = {}) const
    {
        Stocktake::saveCounted(db, pdId, {{recNum(pdId, goodsCode), QVariant::fromValue(m(qty)), cost}}, kAdmin);
    }
    // The tests expect PDMXFlag to be 1 once a line is changed by a save or by apply, and 0 while
    // untouched.
    qint64 flag(qint64 pdId, qint64 goodsCode) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT PDMXFlag FROM StorePDDetail WHERE PDID = ? AND GoodsCode = ?"), {pdId, goodsCode}).toLongLong();
    }
};

} // namespace

class TestStocktake : public QObject {
    Q_OBJECT

private slots:
    void countHoldsTheBookQuantities()
    {
        Fixture f;
        const qint64 pd = f.count();
        const auto rows = Sql::rows(f.db, QStringLiteral("SELECT GoodsCode, ZMNumber, SRNumber, AvePrice, OldAvePrice, PDMXFlag FROM StorePDDetail "
                                                         "WHERE PDID = ? ORDER BY GoodsCode"),
                                    {pd});
        // Only w1's goods: three lines.
        QCOMPARE(rows.size(), 3);   // the other warehouse's battery is not in it
        // Battery row: book 10, counted 10, average and old average both 10 from the receipt, flag
        // 0.
        QCOMPARE(Money::fromVariant(rows[0].value(1)), m("10"));
        QCOMPARE(Money::fromVariant(rows[0].value(2)), m("10"));   // counted starts at the book
        QCOMPARE(Money::fromVariant(rows[0].value(3)), m("10"));
        QCOMPARE(Money::fromVariant(rows[0].value(4)), m("10"));
        QCOMPARE(rows[0].value(5).toInt(), 0);
        // countOn finds the count by warehouse and date.
        const auto c = Stocktake::countOn(f.db, f.w1, f.db.serverNow().date());
        QVERIFY(c.has_value());
        QCOMPARE(c->pdId, pd);
        QCOMPARE(c->czy, kAdmin);
        QVERIFY(!c->applied());
    }

    void oneCountPerWarehouseAndDay()
    {
        Fixture f;
        f.count();
        const QString refused = QStringLiteral("盘点日期小于最后一次盘点日期,不允许再盘点。");
        // A second count on the same warehouse and day gets the same refusal as a date before the
        // last count.
        QCOMPARE(refusal([&] { f.count(); }), refused);
        // another workstation on the same day, and a date before the last count
        Database other = TestDb::sibling(f.db);
        QCOMPARE(refusal([&] { Stocktake::P_StoreNumber_Pandian(other, kAdmin, f.w1, other.serverNow()); }), refused);
        // Three days back is earlier than the existing count's date.
        QCOMPARE(refusal([&] { Stocktake::P_StoreNumber_Pandian(f.db, kAdmin, f.w1, f.db.serverNow().addDays(-3)); }), refused);
        other.close();
        // None of the refused attempts left a row.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StorePD WHERE StoreID = ?"), {f.w1}).toInt(), 1);
        // the other warehouse and a later day are free
        QVERIFY(f.count(f.w2) > 0);
        // The next day comes after the last count, so it is allowed.
        QVERIFY(Stocktake::P_StoreNumber_Pandian(f.db, kAdmin, f.w1, f.db.serverNow().addDays(1)) > 0);
    }

    void applyMakesTheStockEqualTheCount()
    {
        Fixture f;
        const qint64 pd = f.count();
        f.counted(pd, f.battery, "8");                                 // loss of 2
        f.counted(pd, f.charger, "5", QVariant::fromValue(m("22")));  // gain of 1 at the edited cost
        QCOMPARE(f.flag(pd, f.battery), 1);
        QCOMPARE(f.flag(pd, f.charger), 1);
        // The bell was never edited.
        QCOMPARE(f.flag(pd, f.bell), 0);

        const Stocktake::ApplyResult r = Stocktake::apply(f.db, pd, kAdmin);
        QCOMPARE(r.gains, 1);
        QCOMPARE(r.losses, 1);
        // Applied stocktake numbers carry the PD prefix.
        QVERIFY(r.number.startsWith(QStringLiteral("PD")));
        QCOMPARE(f.onHand(f.battery), m("8"));
        QCOMPARE(f.onHand(f.charger), m("5"));
        QCOMPARE(f.onHand(f.bell), m("6"));
        // The battery loss is taken at the average of 10, so the 8 left are worth 80.
        QCOMPARE(f.value(f.battery), m("80"));    // leaves at the average
        QCOMPARE(f.value(f.charger), m("102"));   // 4 × 20 + 1 × 22
        // w2 is not touched by a w1 count.
        QCOMPARE(f.onHand(f.battery, f.w2), m("2"));

        // Two documents of the stocktake kind, one number, both audited.
        const auto docs = Sql::rows(f.db, QStringLiteral("SELECT InOutFlags, InOutNo FROM StoreGoodsInOut WHERE InOutType = 5 ORDER BY InOutFlags"));
        QCOMPARE(docs.size(), 2);
        QCOMPARE(docs[0].value(0).toLongLong() & (Stock::FlagOut | Stock::FlagAudited), Stock::FlagAudited);
        QCOMPARE(docs[1].value(0).toLongLong() & (Stock::FlagOut | Stock::FlagAudited), Stock::FlagOut | Stock::FlagAudited);
        QCOMPARE(docs[0].value(1).toString(), r.number);
        QCOMPARE(docs[1].value(1).toString(), r.number);
        QCOMPARE(StockLedger::fn_StoreNumber_KD(f.db, f.w1, f.battery, kIntact, 1), Money());
    }

    void applyReadsTheBalanceAtApplyTime()
    {
        // A sale audited between the count and the apply: the count still wins.
        Fixture f;
        const qint64 pd = f.count();
        f.counted(pd, f.battery, "9");
        f.audited(Stock::Sale, f.w1, f.battery, "3", "30");
        f.receive(f.w1, f.bell, "4", "3");
        // The sale of 3 takes the battery's book to 7; the bell receipt of 4 raises its book to 10
        // while its counted quantity stays 6.
        QCOMPARE(f.onHand(f.battery), m("7"));
        const Stocktake::ApplyResult r = Stocktake::apply(f.db, pd, kAdmin);
        QCOMPARE(r.gains, 1);    // battery: 9 counted against 7
        QCOMPARE(r.losses, 1);   // bell: 6 counted against 10
        QCOMPARE(f.onHand(f.battery), m("9"));
        QCOMPARE(f.onHand(f.bell), m("6"));
        QCOMPARE(f.onHand(f.charger), m("4"));
        QCOMPARE(f.flag(pd, f.bell), 1);   // moved by the apply
    }

    void appliedCountIsFrozen()
    {
        Fixture f;
        const qint64 pd = f.count();
        Stocktake::apply(f.db, pd, kAdmin);   // nothing differs: nothing posted
        // Only the four fixture receipts exist.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut")).toInt(), 4);
        QVERIFY(Stocktake::load(f.db, pd)->applied());
        const QString applied = QStringLiteral("该盘点已盘盈盘亏，不能再操作！");
        // Once applied, both saving and applying are refused with the same text, and stock stays
        // at 10.
        QCOMPARE(refusal([&] { f.counted(pd, f.battery, "1"); }), applied);
        QCOMPARE(refusal([&] { Stocktake::apply(f.db, pd, kAdmin); }), applied);
        QCOMPARE(f.onHand(f.battery), m("10"));
    }

    void twoWorkstationsApplyOneCount()
    {
        Fixture f;
        const qint64 pd = f.count();
        f.counted(pd, f.battery, "7");
        Database other = TestDb::sibling(f.db);
        // The sibling connection applies first, posting the battery's loss of 3.
        Stocktake::apply(other, pd, kAdmin);
        QCOMPARE(refusal([&] { Stocktake::apply(f.db, pd, kAdmin); }), QStringLiteral("该盘点已盘盈盘亏，不能再操作！"));
        other.close();
        QCOMPARE(f.onHand(f.battery), m("7"));
        // A loss alone posts a single stocktake document, not a pair.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 5")).toInt(), 1);
    }

    void badCountedValuesAreRefused()
    {
        Fixture f;
        const qint64 pd = f.count();
        QString field;
        // The refusal also names the offending field.
        QCOMPARE(refusal([&] { f.counted(pd, f.battery, "-1"); }, &field), QStringLiteral("实际数量不能小于零！"));
        QCOMPARE(field, QStringLiteral("SRNumber"));
        // one failing line leaves the others of the save unwritten
        QVERIFY(!refusal([&] {
                     // The second line's record number belongs to no detail row, so the whole save
                     // is refused.
                     Stocktake::saveCounted(f.db, pd, {{f.recNum(pd, f.bell), QVariant::fromValue(m("2")), {}}, {987654, QVariant::fromValue(m("1")), {}}},
                                            kAdmin);
                 }).isEmpty());
        // The bell's counted quantity is still its book 6, so the save wrote neither line.
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT SRNumber FROM StorePDDetail WHERE PDRecNum = ?"), {f.recNum(pd, f.bell)})),
                 m("6"));
    }
};

QTEST_GUILESS_MAIN(TestStocktake)
#include "tst_stocktake.moc"

/*
 * Tests the transfer document, which moves stock from one warehouse to another and is stored as
 * two StoreGoodsInOut rows of InOutType 4 sharing one InOutNo. The out row's key is the one save
 * returns and the one load, print, audit and remove take; the in row is reached through the loaded
 * document. Each test builds its own Shop: warehouses w1 and w2, and a printed receipt putting 10
 * batteries at price 10 and 4 chargers at 20 into w1. The tests cover reloading and re-saving
 * duplicate lines, header checks through refusal, and print with or without an automatic audit
 * depending on the Sysbase value with SysID 36. They also cover a separate audit and deletion.
 */
#include "Refusal.h"
#include "TestDb.h"

#include "db/Sql.h"
#include "stock/StockDocuments.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"
#include "stock/Transfer.h"

#include <QtTest>

using Trade::GridLine;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kIntact = QStringLiteral("完好");
// Parses Latin-1 text into Money so that amounts and prices can be written as strings such as
// "10".
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }

struct Shop {
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, battery = 0, charger = 0;

    Shop()
    {
        w1 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        w2 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"), {}, QStringLiteral("StoreID"));
        battery = Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES ('SP01', '锂电池', 9)"), {}, QStringLiteral("GoodsCode"));
        charger = Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES ('SP02', '充电器', 20)"), {}, QStringLiteral("GoodsCode"));
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), w1);
        const qint64 key = StockDocuments::save(db, Stock::PurchaseReceipt, std::nullopt, h,
                                                {line(battery, "10", "10").line, line(charger, "4", "20").line}, kAdmin)
                               .key.toLongLong();
        StockDocuments::print(db, Stock::PurchaseReceipt, key, kAdmin, true);
    }
    ~Shop() { db.close(); }

    // Builds one grid line; the in price defaults to the out price when inPrice is null, so
    // line(battery, "3", "10", "12") goes out at 10 and in at 12, while line(battery, "3", "10")
    // uses 10 for both.
    static GridLine line(qint64 goods, const char *amount, const char *outPrice, const char *inPrice = nullptr, const char *notes = "")
    {
        GridLine g;
        g.line.goodsCode = goods;
        g.line.amount = m(amount);
        g.line.salePrice = m(outPrice);
        g.line.notes = QString::fromUtf8(notes);
        g.inSalePrice = m(inPrice ? inPrice : outPrice);
        return g;
    }
    // A header that passes every check: out of w1, into w2, with a responsible person and a note;
    // headerIsChecked breaks one field of it at a time.
    Transfer::Header header() const
    {
        Transfer::Header h;
        h.outStoreId = w1;
        h.inStoreId = w2;
        h.sellMan = QStringLiteral("A01");
        h.note = QStringLiteral("调货");
        return h;
    }
    // Saves a new transfer and returns the out row's key, the key the other Transfer calls take.
    qint64 save(const QVector<GridLine> &lines) const { return Transfer::save(db, std::nullopt, header(), lines, kAdmin).key.toLongLong(); }
    Money onHand(qint64 goods, qint64 store) const { return StockLedger::fn_StoreNumber_DQ(db, store, goods, kIntact); }
    // Writes the Sysbase setting with SysID 36; the tests expect print to also audit when it is 0
    // and audit to be a separate step when it is 1.
    void setParam36(int v) const { Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = ? WHERE SysID = 36"), {v}); }
    qint64 flagsOf(const QVariant &key) const
    {
        // Reads the InOutFlags bit mask of one StoreGoodsInOut row so tests can mask it with the
        // printed and audited flags.
        return Sql::scalar(db, QStringLiteral("SELECT InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).toLongLong();
    }
    int rowsNumbered(const QString &number) const
    {
        // Counts transfer rows carrying a number; a single transfer is expected to give 2, its out
        // row and its in row.
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutNo = ? AND InOutType = 4"), {number}).toInt();
    }
};

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    // Three lines of the same good, two of them identical, must come back as three lines after
    // saving and again after re-saving.
    void duplicateGoodsLinesSurviveReSaving()
    {
        Shop shop;
        const qint64 key = shop.save({Shop::line(shop.battery, "3", "10", "12", "a"), Shop::line(shop.battery, "2", "10", "10", "b"),
                                      Shop::line(shop.battery, "2", "10", "10", "b")});
        auto loaded = Transfer::load(shop.db, key);
        QVERIFY(loaded && loaded->in);
        QCOMPARE(loaded->lines.size(), 3);
        QCOMPARE(loaded->lines[0].line.amount, m("3"));
        QCOMPARE(loaded->lines[0].inSalePrice, m("12"));
        QCOMPARE(loaded->lines[1].inSalePrice, m("10"));
        // Out total 3×10 + 2×10 + 2×10 = 70; the in total uses the in prices, 3×12 + 2×10 + 2×10 =
        // 76.
        QCOMPARE(Money::fromVariant(loaded->out.value(QStringLiteral("DJMoneys"))), m("70"));
        QCOMPARE(Money::fromVariant(loaded->in->value(QStringLiteral("DJMoneys"))), m("76"));
        QCOMPARE(loaded->in->integer(QStringLiteral("StoreID")), shop.w2);
        QCOMPARE(loaded->in->text(QStringLiteral("InOutNo")), loaded->out.text(QStringLiteral("InOutNo")));

        // Saved again as loaded: nothing merges or multiplies.
        Transfer::save(shop.db, loaded, loaded->header(), loaded->lines, kAdmin);
        loaded = Transfer::load(shop.db, key);
        QCOMPARE(loaded->lines.size(), 3);
        QCOMPARE(StockDocuments::lines(shop.db, loaded->in->key()).size(), 3);
        QCOMPARE(shop.rowsNumbered(loaded->out.text(QStringLiteral("InOutNo"))), 2);
        // findOpen maps an unprinted transfer's number to its out key, and outRowOf maps the in
        // row's key back to that same out key.
        QCOMPARE(Transfer::findOpen(shop.db, loaded->out.text(QStringLiteral("InOutNo"))), std::optional<qint64>(key));
        QCOMPARE(Transfer::outRowOf(shop.db, loaded->in->key()), std::optional<qint64>(key));
    }

    // Each row breaks one rule by its fault index and gives the expected message and the field the
    // InputError names. The last row expects no field, because the stock check names none.
    void headerIsChecked_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no out warehouse") << 0 << QStringLiteral("请选择出库库房！") << QStringLiteral("OutStoreID");
        QTest::newRow("no in warehouse") << 1 << QStringLiteral("请选择入库库房！") << QStringLiteral("InStoreID");
        QTest::newRow("same warehouse") << 2 << QStringLiteral("出库和入库库房不能相同！") << QStringLiteral("InStoreID");
        QTest::newRow("no responsible person") << 3 << QStringLiteral("请选择责任人！") << QStringLiteral("SellMan");
        QTest::newRow("no lines") << 4 << QStringLiteral("商品列表不能为空！") << QStringLiteral("Lines");
        QTest::newRow("more than in stock") << 5 << QStringLiteral("商品编号/名称:SP01/锂电池是负库不允许保存！") << QString();
    }
    void headerIsChecked()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Shop shop;
        Transfer::Header h = shop.header();
        QVector<GridLine> lines{Shop::line(shop.battery, "3", "10")};
        if (fault == 0) h.outStoreId = 0;
        if (fault == 1) h.inStoreId = 0;
        if (fault == 2) h.inStoreId = h.outStoreId;
        if (fault == 3) h.sellMan.clear();
        if (fault == 4) lines.clear();
        // With this extra line the total is 3 + 8 = 11 batteries leaving w1, which holds 10, so
        // save refuses it as negative stock.
        if (fault == 5) lines << Shop::line(shop.battery, "8", "10");
        QString named;
        QCOMPARE(refusal([&] { Transfer::save(shop.db, std::nullopt, h, lines, kAdmin); }, &named), message);
        QCOMPARE(named, field);
        // Whatever the refusal, no transfer row may have been written.
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4")).toInt(), 0);
    }

    // With the setting at 0, print must also audit both transfer rows and move the stock, but must
    // not touch another document type's row that shares the number.
    void printAuditsBothRowsOfThatKindOnly()
    {
        Shop shop;
        shop.setParam36(0);
        const qint64 key = shop.save({Shop::line(shop.battery, "3", "10"), Shop::line(shop.battery, "2", "10")});
        const auto loaded = Transfer::load(shop.db, key);
        const QString number = loaded->out.text(QStringLiteral("InOutNo"));
        // Another kind's document that happens to carry the same number.
        Record other(&Stock::storeGoodsInOut());
        other.setValue(QStringLiteral("StoreID"), shop.w1);
        other.setValue(QStringLiteral("InOutNo"), number);
        // This purchase receipt is the row that must keep its flags clear after the transfer is
        // printed.
        const QVariant otherKey = StockDocuments::save(shop.db, Stock::PurchaseReceipt, std::nullopt, other,
                                                       {Shop::line(shop.charger, "1", "20").line}, kAdmin).key;

        // After print, w1 holds 10 − 3 − 2 = 5 batteries and w2 holds 5.
        Transfer::print(shop.db, key, kAdmin);
        const qint64 both = Stock::FlagPrinted | Stock::FlagAudited;
        QCOMPARE(shop.flagsOf(key) & both, both);
        QCOMPARE(shop.flagsOf(loaded->in->key()) & both, both);
        QCOMPARE(shop.flagsOf(otherKey) & both, 0);
        QCOMPARE(shop.onHand(shop.battery, shop.w1), m("5"));
        QCOMPARE(shop.onHand(shop.battery, shop.w2), m("5"));
        // The CB figure in w2 is expected to be 10, the price the lines carried, not the goods'
        // BuyPrice of 9.
        QCOMPARE(StockLedger::fn_StoreNumber_CB(shop.db, shop.w2, shop.battery, kIntact), m("10"));
        // A printed transfer is no longer open, so its number no longer finds it, and a second
        // ordinary print is refused.
        QCOMPARE(Transfer::findOpen(shop.db, number), std::nullopt);
        QCOMPARE(refusal([&] { Transfer::print(shop.db, key, kAdmin); }), QStringLiteral("该单已经打印,只能特权打印!"));
    }

    // With the setting at 1, audit refuses an unprinted transfer, print alone moves no stock, and
    // only the audit moves the 4 chargers from w1 to w2.
    void auditOnItsOwnStep()
    {
        Shop shop;
        shop.setParam36(1);
        const qint64 key = shop.save({Shop::line(shop.charger, "4", "20")});
        QCOMPARE(refusal([&] { Transfer::audit(shop.db, key, kAdmin); }), QStringLiteral("该单未打印!"));
        Transfer::print(shop.db, key, kAdmin);
        QCOMPARE(shop.onHand(shop.charger, shop.w1), m("4"));   // printed, not yet audited
        Transfer::audit(shop.db, key, kAdmin);
        QCOMPARE(shop.onHand(shop.charger, shop.w1), Money());
        QCOMPARE(shop.onHand(shop.charger, shop.w2), m("4"));
        // Auditing twice is refused with the already-audited message.
        QCOMPARE(refusal([&] { Transfer::audit(shop.db, key, kAdmin); }), QStringLiteral("该单已审核，不需再审核!"));
    }

    // Removing an unprinted transfer deletes both header rows and their detail rows, while a
    // printed one is refused and both of its rows stay.
    void deleteRemovesBothRows()
    {
        Shop shop;
        const qint64 key = shop.save({Shop::line(shop.battery, "1", "10"), Shop::line(shop.battery, "1", "10")});
        const QVariant in = Transfer::load(shop.db, key)->in->key();
        Transfer::remove(shop.db, key, kAdmin);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4")).toInt(), 0);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOutDetail WHERE InOutRecnum IN (?, ?)"), {key, in}).toInt(), 0);

        const qint64 printed = shop.save({Shop::line(shop.battery, "1", "10")});
        Transfer::print(shop.db, printed, kAdmin);
        QCOMPARE(refusal([&] { Transfer::remove(shop.db, printed, kAdmin); }), QStringLiteral("该单已打印,不能删除!"));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"

/*
 * Tests the stock ledger through stock documents: on-hand quantity, moving-average cost and stored
 * value after purchases, sales, returns and transfers. It also covers stock moving only at audit,
 * the negative-stock check at save and at audit, long documents, statement counts, saving a
 * document again, two workstations competing, and privileged printing. Fixture builds a fresh
 * database with warehouses w1 and w2 and three goods, of which only loose allows negative stock.
 * Its helpers save a document, save and audit one, and read the figures for the intact condition.
 */
#include "Refusal.h"
#include "TestDb.h"
#include "Workstation.h"

#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "stock/StockDocuments.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"

#include <QtTest>

using namespace StockLedger;
using Line = StockDocuments::Line;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kIntact = QStringLiteral("完好");
// Parses a decimal literal into Money, so the expected figures read as they do on the documents.
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }

struct Fixture {
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, battery = 0, charger = 0, loose = 0;

    Fixture()
    {
        // Inserts the warehouse rows directly with ZTFlags 0 and TypeFlags 2; insertId returns
        // each new StoreID.
        w1 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        w2 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"), {}, QStringLiteral("StoreID"));
        battery = goods("SP01", "锂电池", 0, "9");
        charger = goods("SP02", "充电器", 0, "20");
        loose = goods("SP03", "螺丝", Stock::GoodsNegativeAllowed, "1");
    }
    ~Fixture() { db.close(); }

    // Inserts a goods item with the given flags and a BuyPrice. That price is the cost reported
    // before the item has ever been in stock.
    qint64 goods(const char *code, const char *name, int flags, const char *buy)
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, GoodsFlag, BuyPrice) VALUES (?, ?, ?, ?)"),
                             {QString::fromLatin1(code), QString::fromUtf8(name), flags, QString::fromLatin1(buy)}, QStringLiteral("GoodsCode"));
    }

    static Record header(qint64 store)
    {
        Record r(&Stock::storeGoodsInOut());
        r.setValue(QStringLiteral("StoreID"), store);
        return r;
    }
    // Builds one document line, in the intact condition unless a state is given; the price
    // defaults to 0.
    static Line line(qint64 goods, const char *amount, const char *price = "0", const QString &state = QStringLiteral("完好"))
    {
        Line l;
        l.goodsCode = goods;
        l.goodsState = state;
        l.amount = m(amount);
        l.salePrice = m(price);
        return l;
    }

    // Saves a new document of the given type for the store. outgoing marks the out side of a
    // transfer, and on lets another connection do the save.
    qint64 save(int type, qint64 store, const QVector<Line> &lines, bool outgoing = false, const Database *on = nullptr) const
    {
        StockDocuments::SaveOptions o;
        o.outgoing = outgoing;
        return StockDocuments::save(on ? *on : db, type, std::nullopt, header(store), lines, kAdmin, o).key.toLongLong();
    }
    // Saves the document, then prints it with audit, which posts the stock; returns the key.
    qint64 audited(int type, qint64 store, const QVector<Line> &lines, bool outgoing = false) const
    {
        const qint64 key = save(type, store, lines, outgoing);
        StockDocuments::print(db, type, key, kAdmin, true);
        return key;
    }
    // onHand, cost and value read the intact condition in w1 unless another store is given. value
    // reads SPMoney from StoreGoodsShu directly.
    Money onHand(qint64 goods, qint64 store = 0) const { return fn_StoreNumber_DQ(db, store ? store : w1, goods, kIntact); }
    Money cost(qint64 goods, qint64 store = 0) const { return fn_StoreNumber_CB(db, store ? store : w1, goods, kIntact); }
    Money value(qint64 goods, qint64 store = 0) const
    {
        return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT SPMoney FROM StoreGoodsShu WHERE StoreID = ? AND GoodsCode = ? AND GoodsState = ?"),
                                              {store ? store : w1, goods, kIntact}));
    }
    // Sets a Sysbase integer parameter by its SysID; the audit test sets 32.
    void setParam(int n, int v) const { Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = ? WHERE SysID = ?"), {v, n}); }
};

} // namespace

class TestStockLedger : public QObject {
    Q_OBJECT

private slots:
    void figuresAfterASequenceOfDocuments()
    {
        Fixture f;
        QCOMPARE(f.cost(f.battery), m("9"));   // never in stock: the purchase price
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "10", "10")});
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "10", "12")});
        QCOMPARE(f.onHand(f.battery), m("20"));
        // Average cost is (10×10 + 10×12) / 20 = 11, and the value is 20 × 11 = 220.
        QCOMPARE(f.cost(f.battery), m("11"));
        QCOMPARE(f.value(f.battery), m("220"));

        // A sale saved but not audited holds its quantity, it does not move it.
        const qint64 sale = f.save(Stock::Sale, f.w1, {Fixture::line(f.battery, "5", "30")});
        QCOMPARE(f.onHand(f.battery), m("20"));
        // fn_StoreNumber_KD gives the quantity held by open documents. With 1 it shows the held 5;
        // with 0 and the sale's own key, that document is left out and nothing is held.
        QCOMPARE(fn_StoreNumber_KD(f.db, f.w1, f.battery, kIntact, 1), m("5"));
        QCOMPARE(fn_StoreNumber_KD(f.db, f.w1, f.battery, kIntact, 0, sale), Money());
        // The sale line keeps the average cost at save time, which is 11.
        QCOMPARE(StockDocuments::lines(f.db, sale).first().cbPrice.value<Money>(), m("11"));
        StockDocuments::print(f.db, Stock::Sale, sale, kAdmin, true);
        QCOMPARE(f.onHand(f.battery), m("15"));
        QCOMPARE(fn_StoreNumber_KD(f.db, f.w1, f.battery, kIntact, 1), Money());
        // After the audit, 15 units remain, and 15 × 11 = 165.
        QCOMPARE(f.value(f.battery), m("165"));

        // A sales return comes back at the cost kept on its line; a purchase
        // return leaves at the average.
        f.audited(Stock::SaleReturn, f.w1, {Fixture::line(f.battery, "-2", "30")});
        // The return of -2 brings 2 units back at the line's 11, giving 17 units at an average
        // still of 11.
        QCOMPARE(f.onHand(f.battery), m("17"));
        QCOMPARE(f.cost(f.battery), m("11"));
        f.audited(Stock::PurchaseReturn, f.w1, {Fixture::line(f.battery, "-3", "12")});
        QCOMPARE(f.onHand(f.battery), m("14"));
        // The purchase return takes 3 units out at the average of 11: 17 − 3 = 14 units, and 14 ×
        // 11 = 154.
        QCOMPARE(f.value(f.battery), m("154"));

        // A transfer: the out row keeps the cost, the in row enters at it.
        const qint64 out = f.audited(Stock::Transfer, f.w1, {Fixture::line(f.battery, "4", "0")}, true);
        Line in = Fixture::line(f.battery, "4", "0");
        // The in document carries the out line's cost, so w2 takes 4 batteries at 11, worth 44.
        in.cbPrice = StockDocuments::lines(f.db, out).first().cbPrice;
        f.audited(Stock::Transfer, f.w2, {in}, false);
        QCOMPARE(f.onHand(f.battery), m("10"));
        QCOMPARE(f.onHand(f.battery, f.w2), m("4"));
        QCOMPARE(f.cost(f.battery, f.w2), m("11"));
        QCOMPARE(f.value(f.battery, f.w2), m("44"));

        // Selling everything leaves no value behind.
        f.audited(Stock::Sale, f.w1, {Fixture::line(f.battery, "10", "30")});
        QCOMPARE(f.onHand(f.battery), Money());
        QCOMPARE(f.value(f.battery), Money());
    }

    void stockMovesOnlyAtAudit()
    {
        Fixture f;
        const qint64 key = f.save(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.charger, "3", "20")});
        // Without the audit argument, print only marks the document printed, and the stock stays
        // put.
        StockDocuments::print(f.db, Stock::PurchaseReceipt, key, kAdmin);
        QCOMPARE(f.onHand(f.charger), Money());
        // A printed document can no longer be saved or removed.
        QCOMPARE(refusal([&] { StockDocuments::save(f.db, Stock::PurchaseReceipt, *Documents::load(f.db, Stock::documentKind(0), key), Fixture::header(f.w1), {}, kAdmin); }),
                 QStringLiteral("该单已经打印,不能再做修改操作！"));
        QCOMPARE(refusal([&] { StockDocuments::remove(f.db, Stock::PurchaseReceipt, key, kAdmin); }), QStringLiteral("该单已打印,不能删除!"));
        // The audit posts the stock once. A second audit is refused and posts nothing.
        StockDocuments::audit(f.db, Stock::PurchaseReceipt, key, kAdmin);
        QCOMPARE(f.onHand(f.charger), m("3"));
        QCOMPARE(refusal([&] { StockDocuments::audit(f.db, Stock::PurchaseReceipt, key, kAdmin); }), QStringLiteral("该单已审核，不需再审核!"));
        QCOMPARE(f.onHand(f.charger), m("3"));

        // Audited at save (no print): posted once, and frozen from then on.
        StockDocuments::SaveOptions now;
        now.auditNow = true;
        const QVariant k2 = StockDocuments::save(f.db, Stock::PurchaseReceipt, std::nullopt, Fixture::header(f.w1),
                                                 {Fixture::line(f.charger, "2", "20")}, kAdmin, now).key;
        QCOMPARE(f.onHand(f.charger), m("5"));
        // Saving a document that was audited at save is refused, and the stock stays at 5.
        QVERIFY(!refusal([&] { StockDocuments::save(f.db, Stock::PurchaseReceipt, *Documents::load(f.db, Stock::documentKind(0), k2), Fixture::header(f.w1), {Fixture::line(f.charger, "2", "20")}, kAdmin); }).isEmpty());
        QCOMPARE(f.onHand(f.charger), m("5"));
    }

    void saveCheck_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("passes");
        // 8 on hand, 3 held by another open sale
        QTest::newRow("exactly what is left") << int(Stock::Sale) << "battery" << "5" << true;
        // That leaves 5 free: a sale of 6 fails, and a purchase return of -6 counts as 6 leaving.
        // Loose skips the check, and a sales return brings stock in, so it is not checked.
        QTest::newRow("one more") << int(Stock::Sale) << "battery" << "6" << false;
        QTest::newRow("purchase return checked as leaving") << int(Stock::PurchaseReturn) << "battery" << "-6" << false;
        QTest::newRow("purchase return within stock") << int(Stock::PurchaseReturn) << "battery" << "-5" << true;
        QTest::newRow("negative stock allowed") << int(Stock::Sale) << "loose" << "100" << true;
        QTest::newRow("sales return not checked") << int(Stock::SaleReturn) << "battery" << "-50" << true;
    }
    void saveCheck()
    {
        QFETCH(int, type);
        QFETCH(QString, goods);
        QFETCH(QString, amount);
        QFETCH(bool, passes);
        Fixture f;
        const qint64 g = goods == QLatin1String("loose") ? f.loose : f.battery;
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "8", "10")});
        f.save(Stock::Sale, f.w1, {Fixture::line(f.battery, "3", "30")});
        // refusal returns the save's message, or an empty string on success.
        const QString why = refusal([&] { f.save(type, f.w1, {Fixture::line(g, amount.toLatin1().constData(), "10")}); });
        QCOMPARE(why.isEmpty(), passes);
        if (!passes) QCOMPARE(why, QStringLiteral("商品编号/名称:SP01/锂电池是负库不允许保存！"));
        const int docs = Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut")).toInt();
        // The receipt and the held sale make 2 documents, and a passing save adds the third.
        QCOMPARE(docs, passes ? 3 : 2);   // a refused save leaves nothing behind
    }

    void checkSumsLinesOfOneGoodsItem()
    {
        Fixture f;
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "5", "10")});
        // Two lines of 3 add up to 6 against the 5 on hand, so the sale is refused even though
        // each line alone would fit.
        QVERIFY(!refusal([&] { f.save(Stock::Sale, f.w1, {Fixture::line(f.battery, "3"), Fixture::line(f.battery, "3")}); }).isEmpty());
        // Other conditions are other stock.
        QVERIFY(!refusal([&] { f.save(Stock::Sale, f.w1, {Fixture::line(f.battery, "3"), Fixture::line(f.battery, "1", "0", QStringLiteral("破损"))}); }).isEmpty());
        // No worn stock exists, so a worn line on its own fails. Lines of 3 and 2 add up to
        // exactly the 5 on hand and pass.
        QVERIFY(refusal([&] { f.save(Stock::Sale, f.w1, {Fixture::line(f.battery, "3"), Fixture::line(f.battery, "2")}); }).isEmpty());
    }

    // A long document: its lines cross the statements' chunks of goods, one
    // goods item has two conditions on the edge of a chunk, and the goods
    // short of stock comes last.
    void longDocumentKeepsItsLinesAndChecksEveryGoodsItem_data()
    {
        QTest::addColumn<bool>("lastShort");
        QTest::newRow("all in stock") << false;
        QTest::newRow("last goods item short") << true;
    }
    void longDocumentKeepsItsLinesAndChecksEveryGoodsItem()
    {
        QFETCH(bool, lastShort);
        Fixture f;
        const QString worn = QStringLiteral("破损");
        QVector<Line> receipt, sale;
        // 160 goods; every one but the first also has a worn line, which gives 319 lines.
        for (int i = 0; i < 160; ++i) {
            const QByteArray code = "L" + QByteArray::number(i);
            const qint64 g = f.goods(code.constData(), "配件", 0, "2");
            receipt << Fixture::line(g, "3", "5");
            // When lastShort is set, the last item sells 4 intact units against the 3 in stock.
            sale << Fixture::line(g, (lastShort && i == 159) ? "4" : "3", "8");
            if (i > 0) {   // every goods item but the first also sold worn: sorted keys pair up across a chunk's end
                receipt << Fixture::line(g, "1", "4", worn);
                sale << Fixture::line(g, "1", "6", worn);
            }
        }
        f.audited(Stock::PurchaseReceipt, f.w1, receipt);
        const QString why = refusal([&] { f.save(Stock::Sale, f.w1, sale); });
        if (lastShort) {
            QCOMPARE(why, QStringLiteral("商品编号/名称:L159/配件是负库不允许保存！"));
            // The refusal leaves no sale behind. Sales are counted by InOutType 2, as elsewhere in
            // these tests.
            QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 2")).toInt(), 0);
            return;
        }
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QVariant key = Sql::scalar(f.db, QStringLiteral("SELECT InOutRecnum FROM StoreGoodsInOut WHERE InOutType = 2"));
        const QVector<Line> stored = StockDocuments::lines(f.db, key);
        // The stored lines come back in the order they were saved, one for one.
        QCOMPARE(stored.size(), sale.size());
        // Worn units were received at 4 and intact ones at 5, and those are the costs expected.
        for (int i = 0; i < sale.size(); ++i) {
            QCOMPARE(stored[i].goodsCode, sale[i].goodsCode);
            QCOMPARE(stored[i].goodsState, sale[i].goodsState);
            // Each line keeps the average of its own goods item and condition.
            QCOMPARE(stored[i].cbPrice.value<Money>(), sale[i].goodsState == worn ? m("4") : m("5"));
        }
    }

    // The audit posts the lines in their order: a goods item on two lines of
    // one document moves as two documents would move it.
    void auditPostsRepeatedGoodsLineByLine()
    {
        Fixture f;
        // The charger line between the two battery lines must not disturb the battery's average of
        // 11, nor its own value of 2 × 20 = 40.
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "10", "10"), Fixture::line(f.charger, "2", "20"), Fixture::line(f.battery, "10", "12")});
        QCOMPARE(f.onHand(f.battery), m("20"));
        QCOMPARE(f.cost(f.battery), m("11"));
        QCOMPARE(f.value(f.battery), m("220"));
        QCOMPARE(f.value(f.charger), m("40"));
        // The last units take what value is left.
        f.audited(Stock::Sale, f.w1, {Fixture::line(f.battery, "5", "30"), Fixture::line(f.battery, "15", "30")});
        // The two lines sell all 20 units, so quantity and value both end at zero.
        QCOMPARE(f.onHand(f.battery), Money());
        QCOMPARE(f.value(f.battery), Money());
        QCOMPARE(f.onHand(f.charger), m("2"));
    }

    // The save reads what its lines need for all of them together: a
    // document of many lines sends no more statements than one of two.
    void saveStatementsDoNotGrowWithTheLines()
    {
        Fixture f;
        QVector<Line> receipt;
        // Forty goods, each received as 5 units at 5.
        for (int i = 0; i < 40; ++i) receipt << Fixture::line(f.goods(("M" + QByteArray::number(i)).constData(), "配件", 0, "2"), "5", "5");
        f.audited(Stock::PurchaseReceipt, f.w1, receipt);
        const auto statementsOfSale = [&](int lines) {
            QVector<Line> sale;
            for (int i = 0; i < lines; ++i) sale << Fixture::line(receipt[i].goodsCode, "1", "8");
            int statements = 0;
            // The hook counts every statement sent while it is set. The scope guard removes the
            // hook on leaving the lambda, even if the save raises a refusal.
            Sql::setStatementHook([&](const Database &, const QString &) { ++statements; });
            const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
            f.save(Stock::Sale, f.w1, sale);
            return statements;
        };
        // A sale of 40 lines must send exactly as many statements as a sale of 2.
        QCOMPARE(statementsOfSale(40), statementsOfSale(2));
    }

    void unchangedDocumentCanBeSavedAgain()
    {
        Fixture f;
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "5", "10")});
        const QVector<Line> lines{Fixture::line(f.battery, "5", "30")};
        const auto first = StockDocuments::save(f.db, Stock::Sale, std::nullopt, Fixture::header(f.w1), lines, kAdmin);
        const std::optional<Record> loaded = Documents::load(f.db, Stock::documentKind(Stock::Sale), first.key);
        // Saving the loaded record unchanged keeps the document number and writes a second log
        // entry under it. The detail table still holds one line, not two.
        const auto again = StockDocuments::save(f.db, Stock::Sale, loaded, *loaded, lines, kAdmin);
        QCOMPARE(again.number, first.number);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {QStringLiteral("销售单号：") + first.number}).toInt(), 2);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOutDetail WHERE InOutRecnum = ?"), {first.key}).toInt(), 1);
    }

    void auditCheckAndParameter32()
    {
        Fixture f;
        // Loose allows going negative at save, so a sale of 5 against the 2 on hand is saved.
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.loose, "2", "1")});
        const qint64 sale = f.save(Stock::Sale, f.w1, {Fixture::line(f.loose, "5", "3")});   // allowed at save
        StockDocuments::print(f.db, Stock::Sale, sale, kAdmin);
        // While parameter 32 is unset, the audit refuses, leaving the stock at 2 and the audited
        // flag clear.
        QCOMPARE(refusal([&] { StockDocuments::audit(f.db, Stock::Sale, sale, kAdmin); }), QStringLiteral("商品编号/名称:SP03/螺丝是负库不允许审核！"));
        QCOMPARE(f.onHand(f.loose), m("2"));
        QCOMPARE(Documents::load(f.db, Stock::documentKind(Stock::Sale), sale)->integer(QStringLiteral("InOutFlags")) & Stock::FlagAudited, 0);
        f.setParam(32, 1);
        StockDocuments::audit(f.db, Stock::Sale, sale, kAdmin);
        // With parameter 32 set to 1, the audit passes and takes the stock negative: 2 − 5 = −3.
        QCOMPARE(f.onHand(f.loose), m("-3"));
    }

    void twoWorkstationsSellTheLastUnits()
    {
        Fixture f;
        f.audited(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.battery, "4", "10")});
        // observer is a second connection, used to see whether the other station is blocked.
        Database observer = TestDb::sibling(f.db);
        const QVector<Line> lines{Fixture::line(f.battery, "4", "30")};
        const qint64 store = f.w1;
        {
            // Inside an open transaction, this connection saves a sale of all 4 units, while the
            // other station saves the same 4 on its own connection and must block or finish before
            // the commit. The other station's save ends refused, so only one sale exists.
            std::optional<Station> other;
            TransactionGuard tx(f.db);
            f.save(Stock::Sale, f.w1, lines);
            other.emplace(f.db.config(), [&](const Database &db) {
                StockDocuments::save(db, Stock::Sale, std::nullopt, Fixture::header(store), lines, kAdmin);
            });
            QVERIFY(other->waitBlockedOrFinished(observer));
            tx.commit();
            QCOMPARE(other->outcome(), QStringLiteral("refused: 商品编号/名称:SP01/锂电池是负库不允许保存！"));
        }
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 2")).toInt(), 1);
        observer.close();
    }

    void privilegedPrintCountsAndNeedsTheRight()
    {
        Fixture f;
        const qint64 key = f.save(Stock::PurchaseReceipt, f.w1, {Fixture::line(f.charger, "1", "20")});
        // Privileged print needs a document that has already been printed once.
        QCOMPARE(refusal([&] { StockDocuments::privilegedPrint(f.db, key, kAdmin); }), QStringLiteral("该单未打印!"));
        StockDocuments::print(f.db, Stock::PurchaseReceipt, key, kAdmin);
        QCOMPARE(refusal([&] { StockDocuments::print(f.db, Stock::PurchaseReceipt, key, kAdmin); }), QStringLiteral("该单已经打印,只能特权打印!"));
        QCOMPARE(refusal([&] { StockDocuments::privilegedPrint(f.db, key, QStringLiteral("U01")); }), QStringLiteral("你没有打印单据的权限不能打印!"));
        const Record doc = StockDocuments::privilegedPrint(f.db, key, kAdmin);
        // Two prints in all: the normal one and the privileged one.
        QCOMPARE(doc.integer(QStringLiteral("PrintNum")), 2);
    }
};

QTEST_GUILESS_MAIN(TestStockLedger)
#include "tst_stockledger.moc"

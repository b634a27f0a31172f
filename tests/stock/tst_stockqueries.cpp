/*
 * Exercises the stock query builders against a fresh test database: stock balances per warehouse
 * and goods item, the movement summary over a date range, and the document movement list with its
 * filters. Each test builds a Fixture, which creates three warehouses (the third with ZTFlags 1,
 * so not in use), a two-level catalogue and two goods items, then posts single-line documents
 * through StockDocuments. The builders return a Built holding SQL text and its binds. The Fixture
 * wraps that SQL as a subquery to count rows or fetch one matching row, so the tests check only
 * what each query yields.
 */
#include "TestDb.h"

#include "db/Sql.h"
#include "stock/GoodsService.h"
#include "stock/StockDocuments.h"
#include "stock/StockQueries.h"
#include "stock/StockTables.h"

#include <QtTest>

using namespace StockQueries;
using Line = StockDocuments::Line;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
// Builds Money from decimal text so amounts such as "5" or "-2" can be written inline.
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }

// Each Fixture owns its own fresh database, closed by the destructor, so tests share no rows.
struct Fixture {
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, stopped = 0, root = 0, leaf = 0, battery = 0, charger = 0;
    QDate today;

    Fixture()
    {
        // Today comes from the database server clock, the same clock the documents are dated by.
        today = db.serverNow().date();
        w1 = store("K1", "总库", 0);
        w2 = store("K2", "门店库", 0);
        stopped = store("K3", "旧库", 1);
        // The battery sits under the leaf node and the charger under the root, so a root filter
        // reaches both and a leaf filter only the battery.
        root = GoodsService::addCatalogueNode(db, QStringLiteral("配件"), -1);
        leaf = GoodsService::addCatalogueNode(db, QStringLiteral("电池"), root);
        battery = goods("SP01", "锂电池", leaf);
        charger = goods("SP02", "充电器", root);
    }
    ~Fixture() { db.close(); }
    // Inserts a warehouse and returns its StoreID; zt goes into ZTFlags, and the warehouse given 1
    // is the one these tests expect to be left out.
    qint64 store(const char *code, const char *name, int zt)
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES (?, ?, ?, 2)"),
                             {QString::fromLatin1(code), QString::fromUtf8(name), zt}, QStringLiteral("StoreID"));
    }
    qint64 goods(const char *code, const char *name, qint64 mulu)
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, MuluID, BuyPrice) VALUES (?, ?, ?, 10)"),
                             {QString::fromLatin1(code), QString::fromUtf8(name), mulu}, QStringLiteral("GoodsCode"));
    }
    // Saves a one-line document for one goods item and, when audit is set, prints it with the
    // audit flag so it counts as audited; returns the document key.
    qint64 doc(int type, qint64 store, qint64 goods, const char *amount, const char *price, bool audit, bool outgoing = false) const
    {
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), store);
        Line l;
        l.goodsCode = goods;
        l.amount = m(amount);
        l.salePrice = m(price);
        StockDocuments::SaveOptions o;
        o.outgoing = outgoing;
        const qint64 key = StockDocuments::save(db, type, std::nullopt, h, {l}, kAdmin, o).key.toLongLong();
        if (audit) StockDocuments::print(db, type, key, kAdmin, true);
        return key;
    }
    // Counts the rows a built query yields by wrapping its SQL in a subquery and passing its binds
    // unchanged.
    int count(const Built &b) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (") + b.sql + QStringLiteral(") t"), b.binds).toInt();
    }
    // The built binds go first because their placeholders come before the WHERE clause's; returns
    // an empty record when nothing matches.
    QSqlRecord row(const Built &b, const QString &where, const QVariantList &binds) const
    {
        const auto rows = Sql::rows(db, QStringLiteral("SELECT * FROM (") + b.sql + QStringLiteral(") t WHERE ") + where, b.binds + binds);
        return rows.isEmpty() ? QSqlRecord() : rows.first();
    }
};

} // namespace

class TestStockQueries : public QObject {
    Q_OBJECT

private slots:
    void stockQueryListsEveryGoodsItemPerWarehouseInUse()
    {
        Fixture f;
        f.doc(Stock::PurchaseReceipt, f.w1, f.battery, "5", "10", true);
        Sql::exec(f.db, QStringLiteral("UPDATE Sysbase SET ValueInt = 1 WHERE SysID = 32"));
        f.doc(Stock::Sale, f.w2, f.charger, "0", "1", true);   // leaves an empty balance row
        QCOMPARE(f.count(stockQuery(f.db, {})), 4);          // 2 goods × 2 warehouses in use
        // Restricting to w1 leaves its two goods rows.
        QCOMPARE(f.count(stockQuery(f.db, {}, f.w1)), 2);
        // The in-stock flag keeps only the battery in w1, the one nonzero balance.
        QCOMPARE(f.count(stockQuery(f.db, {}, -1, true)), 1);
        GoodsFilter g;
        g.muluId = f.root;   // the node with everything below it
        QCOMPARE(f.count(stockQuery(f.db, g)), 4);
        g.muluId = f.leaf;
        QCOMPARE(f.count(stockQuery(f.db, g)), 2);
        g = {};
        g.selfCode = QStringLiteral("P0_");   // typed wildcards are text
        // The expected 0 requires the underscore to be matched literally rather than as a
        // single-character wildcard.
        QCOMPARE(f.count(stockQuery(f.db, g)), 0);
        // Only the battery receipt moved stock: 5 units at 10 give totals of 5 and 50.
        const QVector<Money> t = totals(f.db, stockQuery(f.db, {}), {QStringLiteral("WHNumber"), QStringLiteral("WHMoney")});
        QCOMPARE(t[0], m("5"));
        QCOMPARE(t[1], m("50"));

        // Row keys stay exact for large goods codes.
        Sql::exec(f.db, QStringLiteral("INSERT INTO GoodsInfoList (GoodsCode, SelfCode, GoodsName) VALUES (3000000, 'SP99', '大编号')"));
        const Built all = stockQuery(f.db, {});
        // The expected maximum treats RowKey as GoodsCode × 1,000,000 + StoreID: 3,000,000 ×
        // 1,000,000 = 3,000,000,000,000 plus the higher warehouse id, far past 32-bit range, so it
        // is read as a 64-bit integer.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT MAX(t.RowKey) FROM (") + all.sql + QStringLiteral(") t"), all.binds).toLongLong(),
                 qint64(3000000) * 1000000 + qMax(f.w1, f.w2));
        // Removing the extra goods item again keeps it out of the negative-stock check below.
        Sql::exec(f.db, QStringLiteral("DELETE FROM GoodsInfoList WHERE GoodsCode = 3000000"));

        // Negative stock is stock too.
        Sql::exec(f.db, QStringLiteral("UPDATE GoodsInfoList SET GoodsFlag = 2 WHERE GoodsCode = ?"), {f.charger});
        // Selling 2 chargers from w2, which holds none, leaves a balance of -2 there.
        f.doc(Stock::Sale, f.w2, f.charger, "2", "30", true);
        // The in-stock filter now counts that negative row together with the battery in w1, giving
        // 2.
        QCOMPARE(f.count(stockQuery(f.db, {}, -1, true)), 2);
    }

    void summaryCountsAuditedDocumentsAndNetsReturns()
    {
        Fixture f;
        // Receipt of 10 at 10, sale of 5 at 30 and a return of 2 entered as -2, so the audited
        // movement nets to 3 out.
        f.doc(Stock::PurchaseReceipt, f.w1, f.battery, "10", "10", true);
        f.doc(Stock::Sale, f.w1, f.battery, "5", "30", true);
        f.doc(Stock::SaleReturn, f.w1, f.battery, "-2", "30", true);
        f.doc(Stock::Sale, f.w1, f.battery, "1", "30", false);   // not audited: not counted
        SummaryFilter s;
        s.from = s.to = f.today;
        const Built b = movementSummary(f.db, s);
        // One row: the battery in w1.
        QCOMPARE(f.count(b), 1);
        const QSqlRecord r = f.row(b, QStringLiteral("t.GoodsCode = ?"), {f.battery});
        // Worked numbers: out amount 5 − 2 = 3, revenue 3 × 30 = 90, cost 3 × 10 = 30, gross
        // profit 90 − 30 = 60, closing quantity 10 − 3 = 7.
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("RKAmount"))), m("10"));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("CKAmount"))), m("3"));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("CKMoneyes"))), m("90"));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("CKCBMoneyes"))), m("30"));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("Maoli"))), m("60"));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("DQNumber"))), m("7"));
        QCOMPARE(r.value(QStringLiteral("StoreName")).toString(), QStringLiteral("总库"));

        // Every document is dated today, so yesterday's range finds none.
        s.from = s.to = f.today.addDays(-1);
        QCOMPARE(f.count(movementSummary(f.db, s)), 0);

        // No sales: a blank gross profit rate.
        SummaryFilter only;
        only.from = only.to = f.today;
        // Restricts to the charger, so the "1 = 1" lookup below returns its single row, which has
        // a receipt but no sale.
        only.goods.selfCode = QStringLiteral("SP02");
        f.doc(Stock::PurchaseReceipt, f.w1, f.charger, "1", "10", true);
        QVERIFY(f.row(movementSummary(f.db, only), QStringLiteral("1 = 1"), {}).value(QStringLiteral("MaoliLv")).isNull());
    }

    void movementQueryFilters()
    {
        Fixture f;
        // Four documents: an audited receipt, both audited halves of a transfer (out of w1, into
        // w2) and an unaudited sale.
        f.doc(Stock::PurchaseReceipt, f.w1, f.battery, "10", "10", true);
        f.doc(Stock::Transfer, f.w1, f.battery, "4", "0", true, true);
        f.doc(Stock::Transfer, f.w2, f.battery, "4", "0", true, false);
        f.doc(Stock::Sale, f.w1, f.battery, "1", "30", false);
        MovementFilter mf;
        // With an empty filter, audited and unaudited documents are all listed.
        QCOMPARE(f.count(movementQuery(f.db, mf)), 4);
        mf.kind = Stock::Transfer;
        QCOMPARE(f.count(movementQuery(f.db, mf)), 2);
        // Direction 2 keeps only the outgoing half of the transfer, whose row name is checked.
        mf.direction = 2;
        QCOMPARE(f.row(movementQuery(f.db, mf), QStringLiteral("1 = 1"), {}).value(QStringLiteral("InoutName")).toString(),
                 QStringLiteral("出库已打已审"));
        mf = {};
        mf.printState = 1;   // "未打印"
        // Only the unaudited sale was never printed.
        QCOMPARE(f.count(movementQuery(f.db, mf)), 1);
        mf.printState = 5;   // "已审核"
        // The three audited documents.
        QCOMPARE(f.count(movementQuery(f.db, mf)), 3);
        mf = {};
        mf.range1Column = 2;   // audited today
        mf.from1 = mf.to1 = f.today;
        // The three documents audited today; the unaudited sale falls outside the range.
        QCOMPARE(f.count(movementQuery(f.db, mf)), 3);
        // Setting bit 16 on the type-0 documents takes one of the three out of this range.
        Sql::exec(f.db, QStringLiteral("UPDATE StoreGoodsInOut SET InOutFlags = InOutFlags | 16 WHERE InOutType = 0"));
        QCOMPARE(f.count(movementQuery(f.db, mf)), 2);
    }

    void paymentDueAhead_data()
    {
        // Each row shifts the receipt's next payment date relative to today; the test looks three
        // days ahead.
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("listed");
        QTest::newRow("overdue") << -5 << true;
        QTest::newRow("two days ahead") << 2 << true;
        // With payDaysAhead 3, today + 2 is listed and today + 3 is not, while overdue dates are
        // always listed.
        QTest::newRow("three days ahead") << 3 << false;
    }
    void paymentDueAhead()
    {
        QFETCH(int, daysFromToday);
        QFETCH(bool, listed);
        Fixture f;
        // The receipt is left unaudited, and the payment filter still lists it.
        const qint64 key = f.doc(Stock::PurchaseReceipt, f.w1, f.battery, "10", "10", false);
        // NextSkDate is written as a datetime, so the date is widened to its start of day.
        Sql::exec(f.db, QStringLiteral("UPDATE StoreGoodsInOut SET NextSkDate = ? WHERE InOutRecnum = ?"),
                  {f.today.addDays(daysFromToday).startOfDay(), key});
        MovementFilter mf;
        mf.payState = 4;
        mf.payDaysAhead = 3;
        // Passing today in keeps the window measured from the same date the test used to place the
        // due date.
        mf.today = f.today;
        QCOMPARE(f.count(movementQuery(f.db, mf)), listed ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestStockQueries)
#include "tst_stockqueries.moc"

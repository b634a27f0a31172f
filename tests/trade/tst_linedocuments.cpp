/*
 * Tests the line-document service for the purchase receipt, purchase return, sale, sales return
 * and transfer kinds. A save numbers a document and stores its lines signed as given; nothing
 * reaches the stock ledger until a print with the audit flag, or an audit, posts it. Fixture gives
 * each database test a fresh database with two warehouses, two goods items, a supplier and a
 * store. Its save builds the header on w1 and, for two-row kinds, a second header on w2. Tests
 * that sell or return call stockUp first, because stock counts only once a receipt is audited. The
 * later tests cover deletion, logging, batch discount, rollback of failed saves, stock checks,
 * collections, concurrent workstations, return sources and transfer pairing.
 */
#include "Refusal.h"
#include "TestDb.h"

#include "db/Sql.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"
#include "trade/LineDocumentService.h"

#include <QtTest>

using namespace LineDocumentService;
using Trade::GridLine;
using Trade::lineDocumentKind;

namespace {

// Operator id passed to every service call, so every log entry and refusal is checked under the
// same user.
const QString kAdmin = QStringLiteral("ADMIN");
// Goods state under which stock is counted; line() stores the same literal, so onHand reads the
// bucket the documents post to.
const QString kIntact = QStringLiteral("完好");
// Amounts are written as text and parsed, so decimal values such as 200.01 and 4.1148 compare
// exactly in the tests.
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }

// The members are initialised in declaration order, so db is open before the constructor body
// inserts the reference rows into it.
struct Fixture {
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, battery = 0, charger = 0, supplier = 0, store = 0;

    Fixture()
    {
        // w1 is the warehouse every header defaults to; w2 is only the second side of two-row
        // kinds such as the transfer.
        w1 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        w2 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"), {}, QStringLiteral("StoreID"));
        // Both goods items get the same buy and sale prices; each test sets its own line prices
        // explicitly.
        battery = goods("SP01", "锂电池");
        charger = goods("SP02", "充电器");
        // header() takes the supplier for type values up to 1 and the store for every other kind.
        supplier = Sql::insertId(db, QStringLiteral("INSERT INTO ClientInfo (ClientCode, ClientName, LeixingFlag) VALUES ('G1', '供应商甲', 0)"), {}, QStringLiteral("ClientID"));
        store = Sql::insertId(db, QStringLiteral("INSERT INTO ClientInfo (ClientCode, ClientName, LeixingFlag) VALUES ('M1', '门店甲', 1)"), {}, QStringLiteral("ClientID"));
    }
    // Closes the connection opened by TestDb::fresh so the next test's fresh database starts
    // without it.
    ~Fixture() { db.close(); }

    qint64 goods(const char *code, const char *name)
    {
        return Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, GoodsFlag, BuyPrice, SalePrice) VALUES (?, ?, 0, 10, 15)"),
                             {QString::fromLatin1(code), QString::fromUtf8(name)}, QStringLiteral("GoodsCode"));
    }
    // A storeId of 0 means w1. The note contains a single quote and non-Latin text, so every save
    // carries header text that must survive quoting.
    Record header(int type, qint64 storeId = 0) const
    {
        Record r(&Stock::storeGoodsInOut());
        r.setValue(QStringLiteral("StoreID"), storeId ? storeId : w1);
        r.setValue(QStringLiteral("SellMan"), QStringLiteral("S01"));
        r.setValue(QStringLiteral("ClientID"), type <= 1 ? supplier : store);
        r.setValue(QStringLiteral("Note"), QStringLiteral("O'Brien 的备注"));
        return r;
    }
    // inSalePrice defaults to the line's price, so a transfer's receiving side has the same price
    // unless a test overrides it, as the transfer pairing test does.
    static GridLine line(qint64 goods, const char *amount, const char *price, const char *notes = "")
    {
        GridLine g;
        g.line.goodsCode = goods;
        g.line.goodsState = QStringLiteral("完好");
        g.line.amount = m(amount);
        g.line.salePrice = m(price);
        g.line.notes = QString::fromUtf8(notes);
        g.inSalePrice = m(price);
        return g;
    }
    // The first nullopt marks a new document. For two-row kinds the second row is also new
    // (nullopt key) and is headed on w2, which is why a transfer's stock arrives there.
    SaveResult save(int type, const QVector<GridLine> &lines, bool auditNow = false) const
    {
        const auto &kind = lineDocumentKind(type);
        std::optional<SecondRow> second;
        if (kind.twoRows) second = SecondRow{std::nullopt, header(type, w2)};
        return LineDocumentService::save(db, kind, std::nullopt, header(type), lines, kAdmin, auditNow, second);
    }
    // Stock bought in and audited.
    void stockUp(qint64 goods, const char *amount)
    {
        // A purchase receipt at price 10, printed with the audit flag set. Without the audit the
        // receipt would leave onHand unchanged, as the first test shows.
        const SaveResult r = save(Stock::PurchaseReceipt, {line(goods, amount, "10")});
        markPrinted(db, lineDocumentKind(Stock::PurchaseReceipt), r.key, kAdmin, true);
    }
    // StockLedger::fn_StoreNumber_DQ reports the current on-hand quantity for one warehouse, goods
    // item and state; a storeId of 0 reads w1.
    Money onHand(qint64 goods, qint64 storeId = 0) const { return StockLedger::fn_StoreNumber_DQ(db, storeId ? storeId : w1, goods, kIntact); }
    // The tests mask these flags with 6. The result is 0 before a print and 6 after a print that
    // includes the audit.
    qint64 flags(const QVariant &key) const { return Sql::scalar(db, QStringLiteral("SELECT InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).toLongLong(); }
    int count(const char *table) const { return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt(); }
    // COALESCE makes a document with no collection read as zero, which the tests compare with a
    // default Money().
    Money collected(const QVariant &key) const { return Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT COALESCE(SYmoneys, 0) FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key})); }

    // Fails the insert of a line whose remark is "boom".
    void failLinesMarkedBoom() const
    {
        // PostgreSQL needs a trigger function and a separate trigger, while SQLite takes the
        // condition inline. Both abort only the insert of a detail line whose Notes is 'boom'.
        if (db.isPostgres()) {
            Sql::exec(db, QStringLiteral("CREATE OR REPLACE FUNCTION test_boom() RETURNS trigger AS $$ BEGIN "
                                         "IF NEW.Notes = 'boom' THEN RAISE EXCEPTION 'write refused'; END IF; RETURN NEW; END; $$ LANGUAGE plpgsql"));
            Sql::exec(db, QStringLiteral("CREATE TRIGGER test_boom BEFORE INSERT ON StoreGoodsInOutDetail FOR EACH ROW EXECUTE FUNCTION test_boom()"));
        } else {
            Sql::exec(db, QStringLiteral("CREATE TRIGGER test_boom BEFORE INSERT ON StoreGoodsInOutDetail WHEN NEW.Notes = 'boom' "
                                         "BEGIN SELECT RAISE(ABORT, 'write refused'); END"));
        }
    }
};

} // namespace

class TestLineDocuments : public QObject {
    Q_OBJECT
private slots:
    // Points SYS.INI and the error logs at a private folder before any test writes to them.
    void initTestCase() { TestDb::homeDir(); }

    // Each kind through the base: save numbers it and keeps the lines
    // signed as stored; the print (with the audit) posts to the ledger.
    void eachKindSavesPrintsAndAudits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        // Worked example: each row saves one line at price 12, so an amount of 3 gives 36 and -3
        // gives -36. From 10 on hand, the receipt gives 13, the purchase return of -3 gives 7, the
        // sale of 3 gives 7, the sales return of -3 gives 13, and the transfer moves 3 from w1 to
        // w2, giving 7 and 3.
        QTest::addColumn<QString>("stockAfter");   // on hand in w1 after the audit (10 before)
        QTest::newRow("purchase receipt") << int(Stock::PurchaseReceipt) << "3" << "36" << "13";
        QTest::newRow("purchase return") << int(Stock::PurchaseReturn) << "-3" << "-36" << "7";
        QTest::newRow("sale") << int(Stock::Sale) << "3" << "36" << "7";
        QTest::newRow("sales return") << int(Stock::SaleReturn) << "-3" << "-36" << "13";
        QTest::newRow("transfer") << int(Stock::Transfer) << "3" << "36" << "7";
    }
    void eachKindSavesPrintsAndAudits()
    {
        QFETCH(int, type);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        QFETCH(QString, stockAfter);
        Fixture f;
        f.stockUp(f.battery, "10");
        const auto &kind = lineDocumentKind(type);
        // The amount comes straight from the data row, so returns are saved with negative
        // quantities.
        const SaveResult r = f.save(type, {Fixture::line(f.battery, amount.toLatin1().constData(), "12")});
        QVERIFY(!r.number.isEmpty());
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT DJMoneys FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {r.key})),
                 Money::parse(total));
        // readLines gives the lines back with the stored sign, not turned to a positive quantity.
        QCOMPARE(readLines(f.db, r.key, r.secondKey).value(0).line.amount, Money::parse(amount));
        QCOMPARE(f.onHand(f.battery), m("10"));   // nothing moves before the audit

        // The print with the audit flag is what moves stock, for both rows of a transfer.
        markPrinted(f.db, kind, r.key, kAdmin, true);
        QCOMPARE(f.flags(r.key) & 6, qint64(6));
        QCOMPARE(f.onHand(f.battery), Money::parse(stockAfter));
        // For a transfer, the second row on w2 is also printed, audited and posted.
        if (kind.twoRows) {
            QCOMPARE(f.flags(r.secondKey) & 6, qint64(6));
            QCOMPARE(f.onHand(f.battery, f.w2), m("3"));
        }
        // Printed: neither saved again nor deleted nor printed again.
        QCOMPARE(refusal([&] { remove(f.db, kind, r.key, kAdmin); }), QStringLiteral("该单已打印,不能删除!"));
        QCOMPARE(refusal([&] { markPrinted(f.db, kind, r.key, kAdmin, false); }), QStringLiteral("该单已经打印,只能特权打印!"));
    }

    void deleteRemovesEveryRowOfTheDocument_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("purchase receipt") << int(Stock::PurchaseReceipt);
        QTest::newRow("sale") << int(Stock::Sale);
        QTest::newRow("transfer") << int(Stock::Transfer);
    }
    void deleteRemovesEveryRowOfTheDocument()
    {
        QFETCH(int, type);
        Fixture f;
        f.stockUp(f.battery, "10");
        f.stockUp(f.charger, "10");
        // Counts are taken after stockUp, so only this document's own rows are compared.
        const int docsBefore = f.count("StoreGoodsInOut"), linesBefore = f.count("StoreGoodsInOutDetail");
        const SaveResult r = f.save(type, {Fixture::line(f.battery, "2", "5"), Fixture::line(f.charger, "1", "5")});
        // Adds a client ledger row tagged with the document number. A delete removes it for every
        // kind except the transfer, where it stays.
        Sql::exec(f.db, QStringLiteral("INSERT INTO ClientYewu (DanCode, DanType, ClientID, Moneys) VALUES (?, 1, ?, 10)"), {r.number, f.store});
        remove(f.db, lineDocumentKind(type), r.key, kAdmin);
        QCOMPARE(f.count("StoreGoodsInOut"), docsBefore);
        QCOMPARE(f.count("StoreGoodsInOutDetail"), linesBefore);
        QCOMPARE(f.count("ClientYewu"), type == Stock::Transfer ? 1 : 0);
    }

    // Every action of every kind writes its own log line exactly once, in
    // the window's words and under its menu: the ledger below adds none.
    void eachActionLoggedOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("auditMenu");
        QTest::addColumn<QString>("audited");
        QTest::addColumn<QString>("deleted");
        // The sales return saves, prints and deletes under its own menu but audits under the
        // sale's menu, as its row shows.
        QTest::newRow("purchase receipt") << int(Stock::PurchaseReceipt) << "采购入库单" << "采购入库单号：" << "打印采购入库单号："
                                          << "采购入库单" << "审核采购入库单号：" << "删除采购入库单号：";
        QTest::newRow("purchase return") << int(Stock::PurchaseReturn) << "采购退货单" << "采购退货单号：" << "打印采购退货单号："
                                         << "采购退货单" << "审核采购退货单号：" << "删除采购退货单号：";
        QTest::newRow("sale") << int(Stock::Sale) << "销售单" << "销售单号：" << "打印销售单号："
                              << "销售单" << "审核销售单号：" << "删除销售单号：";
        QTest::newRow("sales return") << int(Stock::SaleReturn) << "销售退货单" << "销售退货单号：" << "打印销售退货单号："
                                      << "销售单" << "审核销售单号：" << "删除销售退货单号：";
        QTest::newRow("transfer") << int(Stock::Transfer) << "调拨单" << "调拨单号：" << "打印调拨单号："
                                  << "调拨单" << "审核调拨单号：" << "删除调拨单号：";
    }
    void eachActionLoggedOnce()
    {
        QFETCH(int, type);
        QFETCH(QString, menu);
        QFETCH(QString, saved);
        QFETCH(QString, printed);
        QFETCH(QString, auditMenu);
        QFETCH(QString, audited);
        QFETCH(QString, deleted);
        Fixture f;
        f.stockUp(f.battery, "10");
        const auto &kind = lineDocumentKind(type);
        // Return kinds carry a negative sign, so their lines are saved with -2 to stay valid.
        const bool returning = kind.sign < 0;
        const char *amount = returning ? "-2" : "2";
        using Entry = QPair<QString, QString>;
        // since() returns the log entries written after mark and then moves mark to the newest id,
        // so each call sees only what the previous action wrote.
        qint64 mark = 0;
        auto since = [&] {
            QList<Entry> out;
            for (const auto &r : Sql::rows(f.db, QStringLiteral("SELECT c_menu, c_remarks FROM z_sys_log WHERE i_id > ? ORDER BY i_id"), {mark}))
                out << Entry{r.value(0).toString(), r.value(1).toString()};
            mark = Sql::scalar(f.db, QStringLiteral("SELECT COALESCE(MAX(i_id), 0) FROM z_sys_log")).toLongLong();
            return out;
        };
        // Discards the entries written while the fixture was set up and stock was received.
        since();

        const SaveResult r = f.save(type, {Fixture::line(f.battery, amount, "12")});
        // A save writes exactly one entry, and the ledger work below it adds none.
        QCOMPARE(since(), (QList<Entry>{{menu, saved + r.number}}));
        // Printed without the audit flag, so the audit that follows logs on its own.
        markPrinted(f.db, kind, r.key, kAdmin, false);
        QCOMPARE(since(), (QList<Entry>{{menu, printed + r.number}}));
        audit(f.db, kind, r.key, kAdmin);
        QCOMPARE(since(), (QList<Entry>{{auditMenu, audited + r.number}}));

        const SaveResult other = f.save(type, {Fixture::line(f.battery, amount, "12")});
        // Clears the save's entry so only the print's entries are compared.
        since();
        markPrinted(f.db, kind, other.key, kAdmin, true);
        // A print that audits logs the audit first and then the print, and the order is part of
        // the check.
        QCOMPARE(since(), (QList<Entry>{{auditMenu, audited + other.number}, {menu, printed + other.number}}));

        const SaveResult gone = f.save(type, {Fixture::line(f.battery, amount, "12")});
        since();
        remove(f.db, kind, gone.key, kAdmin);
        QCOMPARE(since(), (QList<Entry>{{menu, deleted + gone.number}}));

        // Only kinds with salesAudit can audit during the save; their audit entry comes before the
        // save entry.
        if (kind.salesAudit) {
            // Audited by the save itself (parameter 31 at 0).
            const SaveResult atSave = f.save(type, {Fixture::line(f.battery, amount, "12")}, true);
            QCOMPARE(since(), (QList<Entry>{{auditMenu, audited + atSave.number}, {menu, saved + atSave.number}}));
        }
    }

    // "批量折扣": price = list price × factor to 4 decimals on every line;
    // a line without a list price discounts the price it showed.
    void batchDiscount_data()
    {
        // Worked example: 12.3457 × 0.3333 = 4.11482181, kept as 4.1148. With no list price, 33.33
        // × 0.85 = 28.3305 is taken from the shown price, and the list price becomes 33.33.
        QTest::addColumn<QString>("listPrice");   // empty: none (an imported line)
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("newPrice");
        QTest::addColumn<QString>("newList");
        QTest::newRow("nine tenths") << "100" << "100" << "0.9" << "90" << "100";
        QTest::newRow("from the list price, not the price") << "100" << "80" << "0.5" << "50" << "100";
        QTest::newRow("rounded to 4 decimals") << "12.3457" << "12.3457" << "0.3333" << "4.1148" << "12.3457";
        QTest::newRow("no list price") << "" << "33.33" << "0.85" << "28.3305" << "33.33";
        QTest::newRow("free") << "20" << "20" << "0" << "0" << "20";
    }
    void batchDiscount()
    {
        QFETCH(QString, listPrice);
        QFETCH(QString, price);
        QFETCH(QString, factor);
        QFETCH(QString, newPrice);
        QFETCH(QString, newList);
        // No Fixture: applyDiscount and totalsOf act on the lines alone, so goods code 1 is
        // arbitrary.
        GridLine g = Fixture::line(1, "3", price.toLatin1().constData());
        if (!listPrice.isEmpty()) g.line.oldSalePrice = QVariant::fromValue(Money::parse(listPrice));
        // Two identical lines check that every line is changed, not only the current one.
        QVector<GridLine> lines{g, g};
        Trade::applyDiscount(lines, Money::parse(factor));
        for (const GridLine &l : lines) {
            QCOMPARE(l.line.salePrice, Money::parse(newPrice));
            QCOMPARE(Money::fromVariant(l.line.oldSalePrice), Money::parse(newList));
            // Each line also records the factor it was discounted by.
            QCOMPARE(Money::fromVariant(l.line.discount), Money::parse(factor));
        }
        // Each line's amount is rounded to 4 decimals before the lines are summed. For the rounded
        // row, 4.1148 × 3 = 12.3444, and two lines give 24.6888.
        QCOMPARE(Trade::totalsOf(lines).amount, (Money::parse(newPrice) * m("3")).rounded(4) * 2);
    }
    void batchDiscountRefusesANegativeFactor()
    {
        QVector<GridLine> lines{Fixture::line(1, "1", "10")};
        // The refusal comes before any line is touched, so the price stays at 10.
        QCOMPARE(refusal([&] { Trade::applyDiscount(lines, m("-0.5")); }), QStringLiteral("折扣输入错误！"));
        QCOMPARE(lines[0].line.salePrice, m("10"));
    }

    // A line that cannot be written fails the whole save: no header, no
    // lines, no number used.
    void failingLineFailsTheSave()
    {
        Fixture f;
        f.stockUp(f.battery, "10");
        f.stockUp(f.charger, "10");
        f.failLinesMarkedBoom();
        const int docsBefore = f.count("StoreGoodsInOut"), linesBefore = f.count("StoreGoodsInOutDetail");
        // The numbering counter row read before the save must read the same afterwards, so a
        // failed save uses no number.
        const QString counter = Sql::scalar(f.db, QStringLiteral("SELECT CurrNo FROM SetXuhaoNo WHERE XuNo = 4")).toString();
        // The first line is valid and only the second fails, so the header and one line are
        // already written when the insert aborts. Everything must roll back.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 f.save(Stock::Sale, {Fixture::line(f.battery, "1", "15"), Fixture::line(f.charger, "1", "15", "boom")}));
        QCOMPARE(f.count("StoreGoodsInOut"), docsBefore);
        QCOMPARE(f.count("StoreGoodsInOutDetail"), linesBefore);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT CurrNo FROM SetXuhaoNo WHERE XuNo = 4")).toString(), counter);
    }

    // The stock check sums the lines of one goods item, at save and at
    // every audit, the audit at save included.
    void stockCheckedPerGoodsAtSaveAndAtEveryAudit()
    {
        Fixture f;
        // Only 3 on hand. Two lines of 2 each are refused together, even though either line alone
        // would fit.
        f.stockUp(f.battery, "3");
        QVERIFY(refusal([&] { f.save(Stock::Sale, {Fixture::line(f.battery, "2", "15"), Fixture::line(f.battery, "2", "15")}); })
                    .contains(QStringLiteral("负库不允许保存")));
        // Two sales of 2 each pass the save one at a time only while the
        // first is not audited; the second's audit at save is refused.
        f.save(Stock::Sale, {Fixture::line(f.battery, "2", "15")}, true);
        // The first sale is audited at save, leaving 3 - 2 = 1 on hand.
        QCOMPARE(f.onHand(f.battery), m("1"));
        // The second sale's audit at save finds 2 > 1 and refuses, so the save is undone with it
        // and stock stays at 1.
        QVERIFY(!refusal([&] { f.save(Stock::Sale, {Fixture::line(f.battery, "2", "15")}, true); }).isEmpty());
        QCOMPARE(f.onHand(f.battery), m("1"));
    }

    // The print's collection runs in the print's transaction: when it
    // fails nothing is marked and nothing is collected.
    void failedCollectionLeavesTheDocumentUnprinted()
    {
        Fixture f;
        f.stockUp(f.battery, "5");
        const auto &sale = lineDocumentKind(Stock::Sale);
        const SaveResult r = f.save(Stock::Sale, {Fixture::line(f.battery, "2", "150")});
        // The callback adds 100 and then throws inside the print's transaction, so the mark, the
        // audit's stock posting and the 100 all roll back.
        QVERIFY_THROWS_EXCEPTION(RuleError, markPrinted(f.db, sale, r.key, kAdmin, true, [](const Database &d, const Record &doc) {
                                     addCollected(d, doc.key(), m("100"));
                                     throw RuleError(QStringLiteral("收款失败"));
                                 }));
        QCOMPARE(f.flags(r.key) & 6, qint64(0));
        QCOMPARE(f.collected(r.key), Money());
        QCOMPARE(f.onHand(f.battery), m("5"));
        // The retry collects exactly 100, so nothing from the failed attempt remained.
        markPrinted(f.db, sale, r.key, kAdmin, true, [](const Database &d, const Record &doc) { addCollected(d, doc.key(), m("100")); });
        QCOMPARE(f.collected(r.key), m("100"));
    }

    void collectionSetsTheSettledDate_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("refused");
        // The receipt is 3 × 100 = 300. Collecting 100 leaves it open; 300, or 100 then 200,
        // settles it. 200.01 after 100 exceeds the remaining 200 by 0.01, so it is refused and the
        // document stays unsettled.
        QTest::newRow("part") << "100" << "" << false << "";
        QTest::newRow("all at once") << "300" << "" << true << "";
        QTest::newRow("in two") << "100" << "200" << true << "";
        QTest::newRow("too much") << "100" << "200.01" << false << "收款金额超过单据未收余款，请刷新后再试！";
    }
    void collectionSetsTheSettledDate()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, settled);
        QFETCH(QString, refused);
        Fixture f;
        const SaveResult r = f.save(Stock::PurchaseReceipt, {Fixture::line(f.battery, "3", "100")});
        // The next-collection date is passed only with the first collection and must be stored.
        const QDateTime next = f.db.serverNow().addDays(7);
        addCollected(f.db, r.key, Money::parse(first), next);
        QVERIFY(!Sql::scalar(f.db, QStringLiteral("SELECT NextSkDate FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {r.key}).isNull());
        if (!second.isEmpty()) QCOMPARE(refusal([&] { addCollected(f.db, r.key, Money::parse(second)); }), refused);
        // SYDate is set only once the collected sum reaches the document total.
        QCOMPARE(!Sql::scalar(f.db, QStringLiteral("SELECT SYDate FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {r.key}).isNull(), settled);
    }

    // Two workstations: the second audit and the second collection of the
    // same money are refused.
    void twoWorkstationsAuditAndCollectOnce()
    {
        Fixture f;
        // A second connection to the same database stands for another workstation that has an
        // older view of the document.
        Database other = TestDb::sibling(f.db);
        const auto &receipt = lineDocumentKind(Stock::PurchaseReceipt);
        const SaveResult r = f.save(Stock::PurchaseReceipt, {Fixture::line(f.battery, "3", "100")});
        markPrinted(f.db, receipt, r.key, kAdmin, false);
        // The first workstation audits and collects the full 300 in the audit's callback.
        audit(f.db, receipt, r.key, kAdmin, [](const Database &d, const Record &doc) { addCollected(d, doc.key(), m("300")); });
        QCOMPARE(refusal([&] { audit(other, receipt, r.key, kAdmin); }), QStringLiteral("该单已审核，不需再审核!"));
        // The other connection must see the 300 already collected and refuse, so the money is
        // taken once.
        QCOMPARE(refusal([&] { addCollected(other, r.key, m("300")); }), overCollectedMessage());
        QCOMPARE(f.collected(r.key), m("300"));
        // The receipt's 3 reaches stock once, despite the second audit attempt.
        QCOMPARE(f.onHand(f.battery), m("3"));
        other.close();
    }

    // Returns: the source must be what the kind asks for; its lines come
    // back negated with their prices.
    void returnSourcesAndSigns()
    {
        Fixture f;
        const auto &purchaseReturn = lineDocumentKind(Stock::PurchaseReturn);
        const auto &salesReturn = lineDocumentKind(Stock::SaleReturn);
        const SaveResult receipt = f.save(Stock::PurchaseReceipt, {Fixture::line(f.battery, "3", "10"), Fixture::line(f.charger, "1", "20")});
        // An unprinted receipt is not a purchase-return source; the next check shows a print alone
        // is not enough either.
        QVERIFY(!findSource(f.db, purchaseReturn, receipt.number));
        markPrinted(f.db, lineDocumentKind(Stock::PurchaseReceipt), receipt.key, kAdmin, false);
        QVERIFY(!findSource(f.db, purchaseReturn, receipt.number));   // printed, not audited
        audit(f.db, lineDocumentKind(Stock::PurchaseReceipt), receipt.key, kAdmin);
        // Once audited, findSource returns the receipt's key.
        QCOMPARE(findSource(f.db, purchaseReturn, receipt.number).value_or(0), receipt.key.toLongLong());
        QVERIFY(!findSource(f.db, salesReturn, receipt.number));       // not a sale

        const QVector<GridLine> back = negatedLines(f.db, receipt.key);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].line.amount, m("-3"));
        QCOMPARE(back[1].line.amount, m("-1"));
        // Worked example: -(3 × 10) - (1 × 20) = -50, the receipt's prices kept with negated
        // amounts.
        QCOMPARE(Trade::totalsOf(back).amount, m("-50"));
        const SaveResult ret = f.save(Stock::PurchaseReturn, back);
        QCOMPARE(owed(f.db, ret.key, {0, 1})->amount, m("-50"));
        // A return of more than is on hand is refused at save.
        QVERIFY(refusal([&] { f.save(Stock::PurchaseReturn, {Fixture::line(f.battery, "-5", "10")}); }).contains(QStringLiteral("负库")));

        // A sale is a source once printed, within the operator's scope.
        f.stockUp(f.battery, "10");
        f.stockUp(f.charger, "10");
        const SaveResult sale = f.save(Stock::Sale, {Fixture::line(f.battery, "2", "50"), Fixture::line(f.charger, "1", "50")});
        QVERIFY(!findSource(f.db, salesReturn, sale.number));
        // A sale counts as a source once printed with the audit flag.
        markPrinted(f.db, lineDocumentKind(Stock::Sale), sale.key, kAdmin, true);
        QVERIFY(findSource(f.db, salesReturn, sale.number));
        // The optional last argument is a filter clause; moving the sale to DepartID 7 shows it is
        // applied to the sale's header.
        Sql::exec(f.db, QStringLiteral("UPDATE StoreGoodsInOut SET DepartID = 7 WHERE InOutRecnum = ?"), {sale.key});
        QVERIFY(!findSource(f.db, salesReturn, sale.number, QStringLiteral("DepartID IN (1,2)")));
        QVERIFY(findSource(f.db, salesReturn, sale.number, QStringLiteral("DepartID IN (7)")));
        // 2 × 50 + 1 × 50 = 150, negated.
        QCOMPARE(Trade::totalsOf(negatedLines(f.db, sale.key)).amount, m("-150"));
    }

    // A transfer keeps its lines paired one to one, also when one goods
    // item is on two lines with different prices.
    void transferLinesPairedLineByLine()
    {
        Fixture f;
        f.stockUp(f.battery, "10");
        // One goods item on two lines at the same price but different in-prices, so lines cannot
        // be matched by goods item alone.
        GridLine a = Fixture::line(f.battery, "3", "10");
        a.inSalePrice = m("12");
        GridLine b = Fixture::line(f.battery, "1", "10");
        b.inSalePrice = m("20");
        const SaveResult r = f.save(Stock::Transfer, {a, b});
        QVERIFY(r.secondKey.isValid());
        const QVector<GridLine> back = readLines(f.db, r.key, r.secondKey);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].inSalePrice, m("12"));
        QCOMPARE(back[1].inSalePrice, m("20"));
        const Trade::Totals t = Trade::totalsOf(back);
        // Amount 3 × 10 + 1 × 10 = 40; in-amount 3 × 12 + 1 × 20 = 56, which only holds if each
        // line kept its own pair.
        QCOMPARE(t.amount, m("40"));
        QCOMPARE(t.inAmount, m("56"));
        // The transfer's second row carries the same document number as the first.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {r.secondKey}).toString(), r.number);
    }
};

// No widgets are built here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestLineDocuments)
#include "tst_linedocuments.moc"

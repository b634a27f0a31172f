/*
 * Checks that the sample shop written by DemoData::fill is consistent with itself. Each stock
 * document's collected or paid amount matches its journal rows, and the fill covers every document
 * state and journal kind the screens filter on. Every stock balance equals the signed sum of the
 * audited document lines that moved it. Counts are checked only as lower bounds, so larger sample
 * data still passes.
 */
#include "TestDb.h"

#include "admin/DemoData.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QtTest>

// The sample shop's trading: the owed amounts, the journal and the stock
// balances agree with the documents that made them.
class TestTradeDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void tradingAgrees()
    {
        Database db = TestDb::fresh();
        DemoData::fill(db);
        // Midnight of the server's date, not the local clock's, so the due-date windows below use
        // the same day the database uses.
        const QDateTime today(db.serverNow().date(), QTime(0, 0));

        // What each document has collected or paid is what the journal holds for it.
        const auto docs = Sql::rows(db, QStringLiteral("SELECT a.InOutRecnum, COALESCE(a.SYmoneys, 0), "
                                                       "(SELECT COALESCE(SUM(f.SumMoneys), 0) FROM FinSyInfo f WHERE f.FixNum = a.InOutRecnum AND f.SyType IN (11, 12)) "
                                                       "FROM StoreGoodsInOut a WHERE a.InOutType IN (0, 1, 2, 3)"));
        // At least ten documents, so an empty fill cannot pass the loop below trivially.
        QVERIFY(docs.size() >= 10);
        // Column 1 is the document's SYmoneys, with NULL taken as 0. Column 2 is the sum of
        // SumMoneys over journal rows of SyType 11 or 12 whose FixNum points at that document.
        // Comparing as Money avoids mismatches between the two SQL numeric forms.
        for (const auto &r : docs) QCOMPARE(Money::fromVariant(r.value(1)), Money::fromVariant(r.value(2)));

        // Sales in every collection state, agreed dates due this week and overdue.
        auto count = [&](const char *where, const QVariantList &binds = {}) {
            // Every count shares this prefix, which keeps type 2 documents with bit 4 of
            // InOutFlags set, the same bit the balance check below treats as audited. The caller's
            // condition is ANDed on, and its `?` placeholders take `binds` in order.
            return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 2 AND (InOutFlags & 4) = 4 AND ")
                                       + QString::fromLatin1(where), binds).toInt();
        };
        // Nothing collected and a due date before today is the overdue case.
        QVERIFY(count("COALESCE(SYmoneys, 0) = 0 AND NextSkDate < ?", {today}) >= 1);
        // Partly collected, with a due date in the half-open week [today, today + 7 days).
        QVERIFY(count("SYmoneys > 0 AND SYmoneys < DJMoneys AND NextSkDate >= ? AND NextSkDate < ?", {today, today.addDays(7)}) >= 1);
        QVERIFY(count("SYmoneys = DJMoneys AND SYDate IS NOT NULL") >= 1);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 2 AND (InOutFlags & 2) = 0")).toInt() >= 1);
        for (int type : {1, 3})
            QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = ? AND (InOutFlags & 4) = 4 AND DJMoneys < 0"), {type}).toInt() >= 1);
        // Bits 2 and 4 both clear here and only bit 2 set on the next line, so both of those flag
        // states exist for type 0.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 0 AND (InOutFlags & 6) = 0")).toInt() >= 1, true);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 0 AND (InOutFlags & 6) = 2")).toInt() >= 1, true);

        // Journal rows of the three kinds, printed and not, some reconciled.
        for (int kind : {0, 11, 12}) {
            // Each journal kind must exist, and must also have at least one row with a
            // DuizhangDate.
            QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE SyType = ?"), {kind}).toInt() >= 1);
            QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE SyType = ? AND DuizhangDate IS NOT NULL"), {kind}).toInt() >= 1);
        }
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE SyType IN (0, 11, 12) AND PrintDate IS NOT NULL")).toInt() >= 1);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE SyType IN (0, 11, 12) AND PrintDate IS NULL")).toInt() >= 1);

        // Every balance is what the audited documents moved.
        const auto stock = Sql::rows(db, QStringLiteral(
            "SELECT s.StoreID, s.GoodsCode, s.GoodsState, s.CurrNumber, "
            "(SELECT COALESCE(SUM(CASE WHEN (h.InOutFlags & 1) = 1 THEN -d.Amount ELSE d.Amount END), 0) "
            " FROM StoreGoodsInOutDetail d JOIN StoreGoodsInOut h ON h.InOutRecnum = d.InOutRecnum "
            " WHERE (h.InOutFlags & 4) = 4 AND h.StoreID = s.StoreID AND d.GoodsCode = s.GoodsCode AND d.GoodsState = s.GoodsState) "
            "FROM StoreGoodsShu s"));
        // Without this, an empty StoreGoodsShu would let the comparison loop pass with nothing
        // checked.
        QVERIFY(!stock.isEmpty());
        // Column 4 sums detail Amount over documents with bit 4 set, for the same store, goods and
        // goods state. Lines whose header has bit 1 set count negative. For example, 10 received
        // and 3 sent out gives an expected CurrNumber of 7.
        for (const auto &r : stock) QCOMPARE(Money::fromVariant(r.value(3)), Money::fromVariant(r.value(4)));
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestTradeDemo)
#include "tst_tradedemo.moc"

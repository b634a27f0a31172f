/*
 * Tests the shop generator. A Tiny run on a fresh database is checked against the sizes it was
 * given, against checkInvariants, against the balances the cash journal computes and against the
 * number series. Deliberately damaged data must make checkInvariants report the matching fault.
 * Equal seeds must give identical data and different seeds different data. A database that already
 * holds business data must be refused, with nothing written. Each test builds its own database
 * through TestDb::fresh, so no state passes between tests.
 */
#include "TestDb.h"

#include "admin/Generator.h"
#include "cash/CashJournal.h"
#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QCryptographicHash>
#include <QSqlRecord>
#include <QtTest>

using namespace Generator;

namespace {

// Every value of the tables a shop is made of, in key order, as one hash.
QByteArray digest(const Database &db)
{
    // Each entry is a table and its ORDER BY list, so rows are hashed in the same sequence however
    // the database returns them. StoreGoodsShu has no single key, so three columns order it.
    static const char *const tables[][2] = {
        {"Department", "DepartID"},        {"DepartPeson", "C_code"},       {"CustomInfo", "CustomID"},
        {"CustomInfo_Xf", "XFRecnum"},     {"CarListInfo", "Recnum"},       {"CarRepInfo", "FixNum"},
        {"FinSyInfo", "SyRecnum"},         {"CarFuzhuInfo", "Recnum"},      {"dx", "DxRecnum"},
        {"GoodsInfoList", "GoodsCode"},    {"StoreGoodsInOut", "InOutRecnum"}, {"StoreGoodsInOutDetail", "MXRecNum"},
        {"StoreGoodsShu", "StoreID, GoodsCode, GoodsState"}, {"SetXuhaoNo", "XuNo"},
        {"StorePD", "PDID"},               {"StorePDDetail", "PDRecNum"},   {"qtsk", "SkRecnum"},
        {"FinInvoiceInOut", "Recnum"},     {"Workplan", "Recnum"},          {"CustomInfo_Hf", "HfRecnum"}};
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto &t : tables) {
        // Columns are hashed in the order SELECT * yields them, so both databases need the same
        // schema for the hashes to be comparable.
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(t[0]), QLatin1String(t[1])));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i) {
                // Values are taken as text. A null and an empty string both give empty text and so
                // hash alike.
                h.addData(q.value(i).toString().toUtf8());
                // The separator keeps neighbouring values apart. Without it, "ab","c" and "a","bc"
                // would feed the same bytes.
                h.addData(QByteArrayView("|"));
            }
    }
    return h.result();
}

// Reads the single value of a one-value query as a 64-bit number. The optional binds fill the ?
// placeholders.
qint64 count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Sql::scalar(db, sql, binds).toLongLong();
}

} // namespace

class TestGenerate : public QObject {
    Q_OBJECT
private slots:
    void generatedShopKeepsItsPromises();
    void checkFindsBrokenData_data();
    void checkFindsBrokenData();
    void sameSeedSameShop();
    void refusesDatabaseWithBusinessData();
};

// Runs seed 7 at Tiny scale. Tables filled one row per size unit are compared exactly with
// sizesFor. Goods lines only need more than half of sizes.goodsLines. The invariant faults are
// printed one per line when they occur.
void TestGenerate::generatedShopKeepsItsPromises()
{
    Database db = TestDb::fresh();
    const Sizes sizes = sizesFor(Scale::Tiny);
    const Summary sum = generate(db, Scale::Tiny, 7);
    const QStringList broken = checkInvariants(db);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));

    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), qint64(sizes.orders));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")), qint64(sizes.customers));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo")), qint64(sizes.vehicles));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")), qint64(sizes.vehicleDocuments));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM dx")), qint64(sizes.messages));
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOutDetail")) > sizes.goodsLines / 2);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsShu WHERE CurrNumber > 0")) > 0);
    // Settled and refunded orders, with their consumption rows.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE JiesuanDate IS NOT NULL AND YTYajinMoney > 0")) > 0);
    // The CustomInfo_Xf rows of XFtype 0 and the CarRepInfo rows with a JiesuanDate are compared
    // as totals only.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Xf WHERE XFtype = 0")),
             count(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE JiesuanDate IS NOT NULL")));
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(DISTINCT QixianType) FROM CarRepInfo")) >= 2);
    // Transfers (an out and an in row under one number), counts with
    // their gains or losses, expense and income documents in every state,
    // invoices, work plans, follow-ups and the pay months.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4 AND (InOutFlags & 1) = 1")) > 0);
    // The InOutType 4 rows split on the low bit of InOutFlags must be equal in number on both
    // sides.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4 AND (InOutFlags & 1) = 1")),
             count(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4 AND (InOutFlags & 1) = 0")));
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM StorePD")) >= 2);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM StorePDDetail")) > 0);
    // Exactly four distinct InOutType values in qtsk, and each of the InOutFlags values 0, 1, 3
    // and 7 at least once. The failing value is printed.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(DISTINCT InOutType) FROM qtsk")), qint64(4));
    for (int flags : {0, 1, 3, 7})
        QVERIFY2(count(db, QStringLiteral("SELECT COUNT(*) FROM qtsk WHERE InOutFlags = ?"), {flags}) > 0, qPrintable(QString::number(flags)));
    // At least one qtsk row whose Skcode ends in -HC must carry a negative SKMoneys.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM qtsk WHERE Skcode LIKE '%-HC' AND SKMoneys < 0")) > 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FinInvoiceInOut")), qint64(sizes.invoices));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Workplan")), qint64(sizes.workPlans));
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Hf WHERE HuifangFlag = 0")) > 0);
    // No CarRepInfo row may have bit 32 of DanjuFlags set while its JiesuanDate is null.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE (DanjuFlags & 32) <> 0 AND JiesuanDate IS NULL")) == 0);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(DISTINCT GzMonth) FROM FixRepGs")) >= 2);

    // Nothing dated after yesterday.
    const QDate today = db.serverNow().date();
    // The newest CarDate must fall strictly before the server's date from db.serverNow, not the
    // local clock.
    QVERIFY(Sql::toDateTime(Sql::scalar(db, QStringLiteral("SELECT MAX(CarDate) FROM CarRepInfo"))).date() < today);

    // The account balances the journal screens compute are what the
    // generator took in and paid out.
    CashJournal::BalanceFilter f;
    // The window runs from three years back to today. Every account the generator touched must lie
    // in it, because the row counts are compared first and then each balance by account id.
    f.from = today.addYears(-3);
    f.to = today;
    const auto rows = CashJournal::balances(db, f);
    QCOMPARE(qsizetype(rows.size()), qsizetype(sum.accountBalances.size()));
    for (const auto &r : rows) {
        QVERIFY2(sum.accountBalances.contains(r.id), qPrintable(r.name));
        // Balances are compared with Money::sameAs. Both sides are printed as plain strings on
        // failure.
        QVERIFY2(r.balance.sameAs(sum.accountBalances.value(r.id)),
                 qPrintable(r.name + QStringLiteral(": ") + r.balance.toPlainString() + QStringLiteral(" vs ")
                            + sum.accountBalances.value(r.id).toPlainString()));
    }

    // Numbers drawn after the generated ones never meet them.
    const QString next = NewDanCode(db, 1);
    QVERIFY(!next.isEmpty());
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE CarCode = ?"), {next}), qint64(0));
}

// Each row pairs an SQL statement that damages one generated value with text that must appear in
// checkInvariants' report. MIN and MAX subqueries pick the target row without knowing its key.
void TestGenerate::checkFindsBrokenData_data()
{
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<QString>("expected");
    QTest::newRow("customer balance")
        << QStringLiteral("UPDATE CustomInfo SET DanMoneys = COALESCE(DanMoneys, 0) + 1 WHERE CustomID = (SELECT MIN(CustomID) FROM CustomInfo)")
        << QStringLiteral("balance differs");
    QTest::newRow("customer points")
        << QStringLiteral("UPDATE CustomInfo SET DanJifen = COALESCE(DanJifen, 0) + 3 WHERE CustomID = (SELECT MAX(CustomID) FROM CustomInfo)")
        << QStringLiteral("points differ");
    QTest::newRow("stock balance")
        << QStringLiteral("UPDATE StoreGoodsShu SET CurrNumber = CurrNumber + 1 WHERE GoodsCode = (SELECT MIN(GoodsCode) FROM StoreGoodsShu)")
        << QStringLiteral("stock balances");
    QTest::newRow("journal row parts")
        << QStringLiteral("UPDATE FinSyInfo SET CashMoney = COALESCE(CashMoney, 0) + 1 WHERE SyRecnum = (SELECT MIN(SyRecnum) FROM FinSyInfo)")
        << QStringLiteral("parts differ");
    // One column rises by 5 and the other falls by 5, so their sum is unchanged. A check on that
    // sum alone would not notice.
    QTest::newRow("order collected")
        << QStringLiteral("UPDATE CarRepInfo SET SumShoukMoney = COALESCE(SumShoukMoney, 0) + 5, SumQKMoney = COALESCE(SumQKMoney, 0) - 5 "
                          "WHERE FixNum = (SELECT MIN(FixNum) FROM CarRepInfo WHERE JiesuanDate IS NOT NULL)")
        << QStringLiteral("money differs");
    // Copies the smallest DanJucode onto the row with the largest SyRecnum, so one number appears
    // twice.
    QTest::newRow("journal number twice")
        << QStringLiteral("UPDATE FinSyInfo SET DanJucode = (SELECT MIN(DanJucode) FROM FinSyInfo) WHERE SyRecnum = (SELECT MAX(SyRecnum) FROM FinSyInfo)")
        << QStringLiteral("journal numbers used twice");
    // Sets bit 32 on the first order that no CustomInfo_Hf row points at through ZhuRecNum.
    QTest::newRow("follow-up mark without visit")
        << QStringLiteral("UPDATE CarRepInfo SET DanjuFlags = DanjuFlags | 32 WHERE FixNum = (SELECT MIN(FixNum) FROM CarRepInfo WHERE "
                          "NOT EXISTS (SELECT 1 FROM CustomInfo_Hf h WHERE h.ZhuRecNum = CarRepInfo.FixNum))")
        << QStringLiteral("follow-up mark");
    QTest::newRow("approved document without journal")
        << QStringLiteral("DELETE FROM FinSyInfo WHERE SyType IN (2, 3, 4) AND SyRecnum = (SELECT MIN(SyRecnum) FROM FinSyInfo WHERE SyType IN (2, 3, 4))")
        << QStringLiteral("expense and income documents whose money");
    // Adds 1 to one detail Amount on the low-bit-0 side of a transfer, so its two sides no longer
    // agree.
    QTest::newRow("transfer in row short")
        << QStringLiteral("UPDATE StoreGoodsInOutDetail SET Amount = Amount + 1 WHERE MXRecNum = (SELECT MIN(d.MXRecNum) FROM StoreGoodsInOutDetail d "
                          "JOIN StoreGoodsInOut h ON h.InOutRecnum = d.InOutRecnum WHERE h.InOutType = 4 AND (h.InOutFlags & 1) = 0)")
        << QStringLiteral("transfers whose rows differ");
}

// The untampered shop from seed 11 must pass first, so any reported fault comes from the tamper
// alone. The expected text is searched in the joined report, so other faults may be listed too.
void TestGenerate::checkFindsBrokenData()
{
    QFETCH(QString, tamper);
    QFETCH(QString, expected);
    Database db = TestDb::fresh();
    generate(db, Scale::Tiny, 11);
    QVERIFY(checkInvariants(db).isEmpty());
    Sql::exec(db, tamper);
    const QStringList broken = checkInvariants(db);
    QVERIFY2(broken.join(QLatin1Char('\n')).contains(expected), qPrintable(broken.join(QLatin1Char('\n'))));
}

// a and b share seed 42 and must hash the same. c uses 43 and must differ, which shows the seed
// reaches the data.
void TestGenerate::sameSeedSameShop()
{
    Database a = TestDb::fresh();
    Database b = TestDb::fresh();
    Database c = TestDb::fresh();
    generate(a, Scale::Tiny, 42);
    generate(b, Scale::Tiny, 42);
    generate(c, Scale::Tiny, 43);
    QCOMPARE(digest(a), digest(b));
    QVERIFY(digest(a) != digest(c));
}

// One CustomInfo row is enough for holdsBusinessData. The refused run then leaves that single row
// and not even a Department row. A generated shop counts as business data itself, so a second run
// with seed 2 throws DbError and the order count stays as it was.
void TestGenerate::refusesDatabaseWithBusinessData()
{
    Database db = TestDb::fresh();
    Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName) VALUES ('K1', '顾客')"));
    QVERIFY(holdsBusinessData(db));
    QVERIFY_THROWS_EXCEPTION(DbError, generate(db, Scale::Tiny, 1));
    // Nothing of the refused run is left behind.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")), qint64(1));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Department")), qint64(0));

    Database fresh = TestDb::fresh();
    QVERIFY(!holdsBusinessData(fresh));
    generate(fresh, Scale::Tiny, 1);
    const qint64 orders = count(fresh, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo"));
    QVERIFY_THROWS_EXCEPTION(DbError, generate(fresh, Scale::Tiny, 2));
    QCOMPARE(count(fresh, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), orders);
}

QTEST_GUILESS_MAIN(TestGenerate)
#include "tst_generate.moc"

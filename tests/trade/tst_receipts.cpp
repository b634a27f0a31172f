/*
 * Exercises the receipt and payment queries against a fresh test database. A shared Fixture seeds
 * two departments, two staff, four CanshuInit rows and five FinSyInfo journal rows. Data-driven
 * cases pass filters through receiptSql and agreedSql, then read the rows back by document number.
 * Each case builds its own Fixture or database, so no case sees another's writes. Further cases
 * check the totals by means of payment, batch reconcile and unreconcile with their refusals and
 * log lines, which kinds the batch print takes, the computed agreed-list columns, and
 * canSettleRest.
 */
#include "TestDb.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "trade/ReceiptQueries.h"

#include <QtTest>

using namespace ReceiptQueries;

namespace {

// Wraps UTF-8 literals so the Chinese names and expected texts compare as QString.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }
// Parses minute-precision times; text that does not fit the pattern gives an invalid QDateTime.
QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm")); }

using Values = QList<std::pair<const char *, QVariant>>;

// Builds one INSERT with a placeholder per column and binds the values in the same order,
// returning the new row's key read through the named key column. Table and column names are
// spliced in as text, so they must come from the test code itself.
qint64 insert(const Database &db, const char *table, const char *key, const Values &values)
{
    QStringList cols, marks;
    QVariantList binds;
    for (const auto &[c, v] : values) {
        cols << QString::fromLatin1(c);
        marks << QStringLiteral("?");
        binds << v;
    }
    return Sql::insertId(db,
                         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(QString::fromLatin1(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         binds, QString::fromLatin1(key));
}

// The journal of a small shop: every row differs from the others in what
// one case looks for.
struct Fixture {
    // Each Fixture opens its own fresh database, so rows never carry over between cases.
    Database db = TestDb::fresh();
    // Keys of the five journal rows, filled by the constructor and used by the batch cases.
    qint64 r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0;

    Fixture()
    {
        TestDb::installDataModule(db);
        // Two departments; SK003 is the only row in department 2, which the department case relies
        // on.
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (1, 'MD01', 'A', 0, ',1,')"));
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (2, 'MD02', 'B', 0, ',2,')"));
        // Both staff belong to department 1; P01 and P02 are the person codes the cashier and
        // maker cases look for.
        for (const char *p : {"P01", "P02"})
            Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES (?, ?, 1)"),
                      {QString::fromLatin1(p), u("员工") + QString::fromLatin1(p)});
        for (int id = 1; id <= 4; ++id)
            Sql::exec(db, QStringLiteral("INSERT INTO CanshuInit (KemuID, KemuCode, KemuName, KemuFlag) VALUES (?, ?, ?, ?)"),
                      {id, QStringLiteral("K%1").arg(id), QStringLiteral("Kemu%1").arg(id), id == 1 ? 2 : 3});
        // SK001 is one of the two cash rows and the only row with a reconcile date, made by P02.
        // Its remark holds a quote, a percent sign and an underscore, so the notes cases can test
        // literal matching.
        r1 = insert(db, "FinSyInfo", "SyRecnum",
                    {{"SyType", 0}, {"SyInout", 0}, {"DanJucode", "SK001"}, {"CarCode", "ZL1"}, {"DepartID", 1},
                     {"SyDate", at("2024-05-01 00:00")}, {"SyMan", "P01"}, {"InputMan", "P02"}, {"UserName", u("张三")},
                     {"CustomCode", "C001"}, {"ComeNote", u("租赁收款")}, {"SumMoneys", 100}, {"CashID", 1}, {"CashMoney", 100},
                     {"Notes", "O'Brien 100%_x"}, {"DuizhangMan", "P01"}, {"DuizhangDate", at("2024-05-02 09:00")}});
        // FK002 is a payment at 23:59 on 1 May, so a one-day filter must reach the end of the day.
        // It splits 150 over bank slots 1 and 3 and is the only printed row.
        r2 = insert(db, "FinSyInfo", "SyRecnum",
                    {{"SyType", 0}, {"SyInout", 1}, {"DanJucode", "FK002"}, {"CarCode", "ZL2"}, {"DepartID", 1},
                     {"SyDate", at("2024-05-01 23:59")}, {"SyMan", "P02"}, {"InputMan", "P01"}, {"ComeNote", u("租赁退押金")},
                     {"SumMoneys", 150}, {"BankID", 2}, {"BankMoney", 100}, {"BankID3", 3}, {"BankMoney3", 50},
                     {"PrintDate", at("2024-05-02 10:00")}, {"PrintMan", "P01"}});
        // SK003 is SyType 12 and pays 65: 20 + 30 by bank, 10 in vouchers Q1,Q2 and 5 under an
        // other-item name.
        r3 = insert(db, "FinSyInfo", "SyRecnum",
                    {{"SyType", 12}, {"SyInout", 0}, {"DanJucode", "SK003"}, {"CarCode", "XS3"}, {"DepartID", 2},
                     {"SyDate", at("2024-05-02 00:00")}, {"SyMan", "P01"}, {"ComeNote", u("销售收款")}, {"SumMoneys", 65},
                     {"BankID", 4}, {"BankMoney", 20}, {"BankID2", 2}, {"BankMoney2", 30}, {"DJQCodeList", "Q1,Q2"},
                     {"DJQMoney", 10}, {"OnthName", u("支付宝")}, {"OnthMoney", 5}});
        // FK004, on 30 April, is the oldest row, so it lists last in newest-first order.
        r4 = insert(db, "FinSyInfo", "SyRecnum",
                    {{"SyType", 11}, {"SyInout", 1}, {"DanJucode", "FK004"}, {"CarCode", "CG4"}, {"DepartID", 1},
                     {"SyDate", at("2024-04-30 10:00")}, {"SyMan", "P01"}, {"SumMoneys", 80}, {"CashID", 1}, {"CashMoney", 80}});
        // Other income: never one of these rows.
        r5 = insert(db, "FinSyInfo", "SyRecnum",
                    {{"SyType", 2}, {"SyInout", 0}, {"DanJucode", "QT005"}, {"DepartID", 1}, {"SyDate", at("2024-05-01 12:00")},
                     {"SumMoneys", 999}, {"CashID", 1}, {"CashMoney", 999}});
    }
    ~Fixture() { db.close(); }

    // Runs the SQL built by receiptSql with the binds it fills, then joins the document numbers
    // with commas in the order returned, so each expected string also checks the sort.
    QString listed(const ReceiptFilter &f) const
    {
        QVariantList binds;
        const QString sql = receiptSql(db, f, &binds);
        QStringList out;
        // A row that would start ticked is marked with "!".
        for (const QSqlRecord &r : Sql::rows(db, sql, binds))
            out << r.value(QStringLiteral("DanJucode")).toString() + (r.value(QStringLiteral("ASelf")).toInt() ? QStringLiteral("!") : QString());
        return out.join(QLatin1Char(','));
    }
    // Reads one column of a journal row by key; the column name is spliced into the SQL and the
    // key is bound.
    QVariant value(qint64 key, const char *column) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT %1 FROM FinSyInfo WHERE SyRecnum = ?").arg(QString::fromLatin1(column)), {key});
    }
    // Returns the first cell as an int, as needed for COUNT(*) queries.
    int count(const QString &sql, const QVariantList &binds = {}) const { return Sql::scalar(db, sql, binds).toInt(); }
};

// A purchase or sales document for the agreed collections.
qint64 document(const Database &db, const char *number, int type, const QDateTime &made, int owedTotal, int paid,
                const QVariant &next, int flags = 0)
{
    // Every document goes to store 1 and department 1, with a customer name built from its number.
    // owedTotal lands in DJMoneys, paid in SYmoneys and next in NextSkDate.
    return insert(db, "StoreGoodsInOut", "InOutRecnum",
                  {{"InOutType", type}, {"InOutNo", number}, {"InOutDate", made}, {"StoreID", 1}, {"DepartID", 1},
                   {"DJMoneys", owedTotal}, {"SYmoneys", paid}, {"NextSkDate", next}, {"InOutFlags", flags},
                   {"UserName", u("客户") + QString::fromLatin1(number)}});
}

// A QDateTime-typed variant holding no value, passed where a document has no agreed date.
QVariant noDate() { return QVariant(QMetaType(QMetaType::QDateTime)); }

} // namespace

// Registers the filter structs so QTest data columns can hold them.
Q_DECLARE_METATYPE(ReceiptFilter)
Q_DECLARE_METATYPE(AgreedFilter)

class TestReceipts : public QObject {
    Q_OBJECT
private slots:
    void receiptFilters_data()
    {
        QTest::addColumn<ReceiptFilter>("filter");
        QTest::addColumn<QString>("expected");
        // Date filtering is switched off, so every case sees all the listed rows unless it turns
        // dates back on.
        ReceiptFilter none;
        none.useDates = false;
        // Copies the base filter and applies one change, so each row differs from the base in one
        // respect.
        auto with = [&](auto change) {
            ReceiptFilter f = none;
            change(f);
            return f;
        };
        // Newest first: 2 May, 1 May 23:59, 1 May 00:00, then 30 April. The type 2 row QT005 never
        // lists.
        QTest::newRow("all, newest first") << none << "SK003,FK002,SK001,FK004";
        QTest::newRow("neither receipts nor payments") << with([](ReceiptFilter &f) { f.receipts = f.payments = false; }) << "";
        QTest::newRow("receipts only") << with([](ReceiptFilter &f) { f.payments = false; }) << "SK003,SK001";
        // SK001 at 00:00 and FK002 at 23:59 both fall inside 1 May, so the range runs from the
        // day's start to its end.
        QTest::newRow("one whole day") << with([](ReceiptFilter &f) {
            f.useDates = true;
            f.from = f.to = QDate(2024, 5, 1);
        }) << "FK002,SK001";
        QTest::newRow("next day only") << with([](ReceiptFilter &f) {
            f.useDates = true;
            f.from = f.to = QDate(2024, 5, 2);
        }) << "SK003";
        // dateType 3 filters on DuizhangDate: only SK001 was reconciled on 2 May, even though
        // FK002 was printed that day.
        QTest::newRow("by reconcile date") << with([](ReceiptFilter &f) {
            f.useDates = true;
            f.dateType = 3;
            f.from = f.to = QDate(2024, 5, 2);
        }) << "SK001";
        // Bank 2 sits in slot 1 of FK002 and in slot 2 of SK003, so every slot is searched.
        QTest::newRow("bank in any slot") << with([](ReceiptFilter &f) { f.bankId = 2; }) << "SK003,FK002";
        QTest::newRow("bank in third slot") << with([](ReceiptFilter &f) { f.bankId = 3; }) << "FK002";
        QTest::newRow("cash account") << with([](ReceiptFilter &f) { f.cashId = 1; }) << "SK001,FK004";
        QTest::newRow("cashier") << with([](ReceiptFilter &f) { f.person = QStringLiteral("P02"); }) << "FK002";
        // role -1 gives the same result as the default and matches SyMan.
        QTest::newRow("no role counts as cashier") << with([](ReceiptFilter &f) {
            f.role = -1;
            f.person = QStringLiteral("P02");
        }) << "FK002";
        // role 1 matches InputMan instead: P02 made SK001 but is the cashier of FK002.
        QTest::newRow("maker") << with([](ReceiptFilter &f) {
            f.role = 1;
            f.person = QStringLiteral("P02");
        }) << "SK001";
        QTest::newRow("printed") << with([](ReceiptFilter &f) { f.state = 1; }) << "FK002";
        // state 2 keeps the rows without a reconcile date, which drops only SK001.
        QTest::newRow("not reconciled") << with([](ReceiptFilter &f) { f.state = 2; }) << "SK003,FK002,FK004";
        QTest::newRow("department") << with([](ReceiptFilter &f) { f.departId = 2; }) << "SK003";
        // The quote-laden text is matched as plain text, so it finds no row rather than every row.
        QTest::newRow("hostile remark") << with([](ReceiptFilter &f) { f.notes = QStringLiteral("' OR '1'='1"); }) << "";
        QTest::newRow("quote in remark") << with([](ReceiptFilter &f) { f.notes = QStringLiteral("O'Brien"); }) << "SK001";
        // "0%_" appears literally inside "O'Brien 100%_x", so it matches only there.
        QTest::newRow("percent and underscore are literal") << with([](ReceiptFilter &f) { f.notes = QStringLiteral("0%_"); }) << "SK001";
        // "1_0" would match "100" if the underscore were a wildcard; here it finds nothing.
        QTest::newRow("underscore is no wildcard") << with([](ReceiptFilter &f) { f.notes = QStringLiteral("1_0"); }) << "";
        QTest::newRow("wildcard alone finds nothing") << with([](ReceiptFilter &f) { f.carCode = QStringLiteral("%"); }) << "";
        QTest::newRow("customer name part") << with([](ReceiptFilter &f) { f.userName = u("张"); }) << "SK001";
        QTest::newRow("summary exact") << with([](ReceiptFilter &f) { f.summary = u("租赁收款"); }) << "SK001";
        // The summary must equal ComeNote as a whole, unlike the customer name, where a part is
        // enough.
        QTest::newRow("summary part is not enough") << with([](ReceiptFilter &f) { f.summary = u("租赁"); }) << "";
        // type 3 selects the SyType 12 row.
        QTest::newRow("sales receipts") << with([](ReceiptFilter &f) { f.type = 3; }) << "SK003";
        // Q2, one item of SK003's voucher list, is enough to find that row.
        QTest::newRow("voucher number") << with([](ReceiptFilter &f) { f.vouchers = QStringLiteral("Q2"); }) << "SK003";
        QTest::newRow("other item") << with([](ReceiptFilter &f) { f.otherName = u("支付"); }) << "SK003";
    }
    void receiptFilters()
    {
        QFETCH(ReceiptFilter, filter);
        QFETCH(QString, expected);
        Fixture f;
        QCOMPARE(f.listed(filter), expected);
    }

    // Totals over every listed row by means of payment; the bank total adds
    // all three slots.
    void totalsByMeans()
    {
        Fixture f;
        ReceiptFilter all;
        all.useDates = false;
        const ReceiptTotals t = receiptTotals(f.db, all);
        // Amount is 100+150+65+80 = 395, with payments counted positive. Cash is 100 (SK001) + 80
        // (FK004) = 180. Bank is 100+50 from FK002 plus 20+30 from SK003 = 200. Vouchers 10 and
        // other 5 both come from SK003.
        QCOMPARE(t.count, 4);
        QCOMPARE(t.amount, Money::fromInt(395));
        QCOMPARE(t.cash, Money::fromInt(180));
        QCOMPARE(t.bank, Money::fromInt(200));
        QCOMPARE(t.vouchers, Money::fromInt(10));
        QCOMPARE(t.other, Money::fromInt(5));
        // Every total is shown with two decimals; the field between bank and vouchers stays 0.00
        // because no row fills it.
        QCOMPARE(t.text(), u("合计:4  金额:395.00  现金:180.00  银行:200.00  余额冲抵:0.00  代金券:10.00  其他:5.00"));
        all.receipts = all.payments = false;
        // With both kinds off, nothing is listed, yet the text still shows every field at zero.
        QCOMPARE(receiptTotals(f.db, all).text(), u("合计:0  金额:0.00  现金:0.00  银行:0.00  余额冲抵:0.00  代金券:0.00  其他:0.00"));
    }

    // Each row in its own transaction: a row that is gone or not one of
    // these kinds is refused and named, the others are reconciled, one log
    // line per row and one at the end.
    void reconcileBatchWithRefusedRow()
    {
        Fixture f;
        // Deleting r4 first makes it a key that is already gone when the batch runs.
        Sql::exec(f.db, QStringLiteral("DELETE FROM FinSyInfo WHERE SyRecnum = ?"), {f.r4});
        // Refusals follow the order of the keys given: r4 because it is gone, then r5 because type
        // 2 is not a listed kind.
        const BatchReport report = runReconcile(f.db, ReceiptBatch::Reconcile, {f.r2, f.r4, f.r3, f.r5}, QStringLiteral("ADMIN"));
        QCOMPARE(report.done, 2);
        QCOMPARE(report.refused.size(), 2);
        QCOMPARE(report.refused[0].id, f.r4);
        QCOMPARE(report.refused[1].number, QStringLiteral("QT005"));
        QVERIFY(report.message().contains(QStringLiteral("QT005")));
        QCOMPARE(f.value(f.r2, "DuizhangMan").toString(), QStringLiteral("ADMIN"));
        QVERIFY(!f.value(f.r3, "DuizhangDate").isNull());
        QVERIFY(f.value(f.r5, "DuizhangDate").isNull());
        // Three log lines: one for each of the two reconciled rows and one for the batch.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = ? AND c_remarks = ?"), {u("收付查询"), u("批量过账")}), 3);

        // r1 was reconciled by the fixture and r2 by the batch above; both are cleared.
        const BatchReport back = runReconcile(f.db, ReceiptBatch::Unreconcile, {f.r1, f.r2}, QStringLiteral("ADMIN"));
        QCOMPARE(back.done, 2);
        // With nothing refused, the message is the plain success text.
        QCOMPARE(back.message(), u("批量处理成功！"));
        QVERIFY(f.value(f.r1, "DuizhangMan").isNull());
        QVERIFY(f.value(f.r2, "DuizhangDate").isNull());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {u("批量反过账")}), 3);
    }

    void batchPrintTakesRentReceiptsOnly()
    {
        Fixture f;
        // kindsOf returns each key's SyType in the order given, and -99 for a key with no row.
        QCOMPARE(kindsOf(f.db, {f.r1, f.r3, f.r4, 99999}), (QVector<int>{0, 12, 11, -99}));
        // Only kind 0 maps to a print kind (14); kinds 11 and 12 give 0 and are left out of the
        // batch print.
        QCOMPARE(batchPrintKind(0), 14);
        QCOMPARE(batchPrintKind(11), 0);
        QCOMPARE(batchPrintKind(12), 0);
    }

    // The look-ahead of parameter 29 at 3 days from 10 May: due before the
    // start of 13 May, every past date included; paid, hidden and other
    // documents never.
    void agreedCollections_data()
    {
        QTest::addColumn<AgreedFilter>("filter");
        QTest::addColumn<QString>("expected");
        // The unchanged AgreedFilter applies the look-ahead. Each row below that sets payState
        // also loses it, since D2 and D7 then appear.
        AgreedFilter agreed;
        auto with = [&](auto change) {
            AgreedFilter f = agreed;
            change(f);
            return f;
        };
        // D1 is due 12 May 23:00, before 13 May; D2 is due exactly at 13 May 00:00 and misses. D3
        // is past and D8 is due 11 May. Rows list the newest document first.
        QTest::newRow("due within the look-ahead") << agreed << "D8,D3,D1";
        // D3 owes back 40 with nothing paid and still counts as nothing paid; D7 has no agreed
        // date.
        QTest::newRow("nothing paid") << with([](AgreedFilter &f) { f.payState = 1; }) << "D7,D3,D2,D1";
        // D8 has paid 50 of 200.
        QTest::newRow("partly paid") << with([](AgreedFilter &f) { f.payState = 2; }) << "D8";
        QTest::newRow("paid in full") << with([](AgreedFilter &f) { f.payState = 3; }) << "D4";
        // Even with any state, hidden D5 (flag 16) and D6 (type 5) stay out.
        QTest::newRow("any state") << with([](AgreedFilter &f) { f.payState = 0; }) << "D8,D7,D4,D3,D2,D1";
        // docType 1 picks the type 0 document.
        QTest::newRow("purchases") << with([](AgreedFilter &f) {
            f.payState = 0;
            f.docType = 1;
        }) << "D8";
        // dateType1 3 filters on NextSkDate; D1's 23:00 time on 12 May still counts as that day.
        QTest::newRow("by agreed date") << with([](AgreedFilter &f) {
            f.payState = 0;
            f.useDates1 = true;
            f.dateType1 = 3;
            f.from1 = f.to1 = QDate(2024, 5, 12);
        }) << "D1";
        QTest::newRow("hostile number") << with([](AgreedFilter &f) {
            f.payState = 0;
            f.number = QStringLiteral("' OR 1=1 --");
        }) << "";
        QTest::newRow("customer code is exact") << with([](AgreedFilter &f) {
            f.payState = 0;
            f.customCode = QStringLiteral("C");
        }) << "";
    }
    void agreedCollections()
    {
        QFETCH(AgreedFilter, filter);
        QFETCH(QString, expected);
        // Builds its own database with eight documents instead of the journal fixture.
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        const QDate today(2024, 5, 10);
        // Times relative to today, 10 May, at the given hour.
        auto day = [&](int n, int hour = 0) { return QDateTime(today.addDays(n), QTime(hour, 0)); };
        document(db, "D1", 2, at("2024-05-01 10:00"), 100, 0, day(2, 23));     // two days ahead, late
        document(db, "D2", 2, at("2024-05-02 10:00"), 100, 0, day(3));         // three days ahead
        document(db, "D3", 3, at("2024-05-03 10:00"), -40, 0, day(-7));        // last week (a return owes back)
        document(db, "D4", 2, at("2024-05-04 10:00"), 100, 100, day(0));       // paid in full
        document(db, "D5", 2, at("2024-05-05 10:00"), 100, 0, day(0), 16);     // hidden
        document(db, "D6", 5, at("2024-05-06 10:00"), 100, 0, day(0));         // stocktaking
        document(db, "D7", 2, at("2024-05-07 10:00"), 100, 0, noDate());       // no agreed date
        document(db, "D8", 0, at("2024-05-08 10:00"), 200, 50, day(1));        // purchase, partly paid
        QVariantList binds;
        // The date and the 3-day look-ahead are passed in, so the result does not depend on the
        // clock or stored parameters.
        const QString sql = agreedSql(db, filter, today, 3, &binds);
        QStringList out;
        for (const QSqlRecord &r : Sql::rows(db, sql, binds)) out << r.value(QStringLiteral("InOutNo")).toString();
        QCOMPARE(out.join(QLatin1Char(',')), expected);
        db.close();
    }

    void agreedComputedColumns()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        // Due 11 May, inside the 3-day look-ahead from 10 May.
        document(db, "D8", 0, at("2024-05-08 10:00"), 200, 50, QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
        AgreedFilter f;
        f.payState = 0;
        QVariantList binds;
        const auto rows = Sql::rows(db, agreedSql(db, f, QDate(2024, 5, 10), 3, &binds), binds);
        QCOMPARE(rows.size(), 1);
        // WSMoneys is the outstanding part: 200 - 50 = 150.
        QCOMPARE(Money::fromVariant(rows[0].value(QStringLiteral("WSMoneys"))), Money::fromInt(150));
        QCOMPARE(rows[0].value(QStringLiteral("InOutTypeName")).toString(), u("采购入库单"));
        db.close();
    }

    void restButtonRule_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("owed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("offered");
        // An offer needs a nonzero amount owed, the edit right and a kind that allows it. A
        // negative amount, as on a return, still counts.
        QTest::newRow("sale owing") << 2 << 100 << true << true;
        QTest::newRow("nothing owed") << 2 << 0 << true << false;
        QTest::newRow("no edit right") << 2 << 100 << false << false;
        QTest::newRow("return owes back") << 3 << -40 << true << true;
        // Kind 4 is refused even with money owed and the right.
        QTest::newRow("transfer") << 4 << 100 << true << false;
    }
    void restButtonRule()
    {
        QFETCH(int, kind);
        QFETCH(int, owed);
        QFETCH(bool, right);
        QFETCH(bool, offered);
        QCOMPARE(canSettleRest(kind, Money::fromInt(owed), right), offered);
    }
};

// Runs without a GUI application, since these cases create no widgets.
QTEST_GUILESS_MAIN(TestReceipts)
#include "tst_receipts.moc"

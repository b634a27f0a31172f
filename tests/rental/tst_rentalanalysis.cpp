/*
 * Checks the rental analysis pivot and ranking against orders written straight into CarRepInfo.
 * Each test takes a fresh database and seeds three stores and two staff through setup. It then
 * inserts orders through add with the fields of O, calls analyse or rank with a Filter, and
 * compares labels, counts, day buckets and money. The expected values show which orders count:
 * void ones (DanjuFlags 4) and FixType 1 drop out, FixType 2 still adds to counts, an order with
 * two salespersons is split in halves, and the closing total row counts each order once.
 */
#include "TestDb.h"

#include "db/Sql.h"
#include "rental/RentalAnalysis.h"

#include <QtTest>

using namespace RentalAnalysis;

namespace {

struct O {
    QString date;
    QString amount = QStringLiteral("100");
    int fixType = 0;
    int flags = 0;
    QString sales, sales2;
    int depart = 1;
    QString deposit = QStringLiteral("0"), refunded = QStringLiteral("0");
};

// The static counter numbers orders ZL1, ZL2, … and keeps counting across tests. Empty salesperson
// strings are bound as a null string value, so the column is NULL rather than empty text. The
// remaining deposit is deposit minus refunded as integers, e.g. 500 and 100 give 400.
void add(const Database &db, const O &o)
{
    static int n = 0;
    const QVariant none(QMetaType(QMetaType::QString));
    Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, CarDate, FixType, DanjuFlags, DepartID, CarCPH, CarName, "
                                 "YewuMan, YewuMan2, SumMoneys, YajinMoneys, YTYajinMoney, SyYajinMoney, UsCarDay) "
                                 "VALUES (?, ?, ?, ?, ?, 'A1', '小电驴', ?, ?, ?, ?, ?, ?, 1)"),
              {QStringLiteral("ZL%1").arg(++n), o.date, o.fixType, o.flags, o.depart,
               o.sales.isEmpty() ? none : QVariant(o.sales), o.sales2.isEmpty() ? none : QVariant(o.sales2), o.amount,
               o.deposit, o.refunded, QString::number(o.deposit.toInt() - o.refunded.toInt())});
}

// Stores 1, 2 and 3 are 东店, 西店 and 南店, and staff S1 (甲) and S2 (乙) belong to store 1; these names
// are the labels the tests compare.
void setup(const Database &db)
{
    Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES "
                                 "(1, 'D1', '东店', 0, ',1,'), (2, 'D2', '西店', 0, ',2,'), (3, 'D3', '南店', 0, ',3,')"));
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('S1', '甲', 1), ('S2', '乙', 1)"));
}

// Linear search by label; returns null when no row has it, so callers look up only labels they
// expect.
const PivotRow *row(const QVector<PivotRow> &rows, const QString &label)
{
    for (const auto &r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

} // namespace

class TestRentalAnalysis : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    void pivotByMonth()
    {
        Database db = TestDb::fresh();
        setup(db);
        add(db, {QStringLiteral("2024-05-03 09:00:00")});
        add(db, {QStringLiteral("2024-05-03 18:00:00"), QStringLiteral("50.5")});
        add(db, {QStringLiteral("2024-05-31 10:00:00"), QStringLiteral("999"), 0, 4});            // void
        add(db, {QStringLiteral("2024-05-30 10:00:00"), QStringLiteral("70"), 2});                // agreed collections
        add(db, {QStringLiteral("2024-05-30 11:00:00"), QStringLiteral("70"), 1});                // reservation
        add(db, {QStringLiteral("2024-09-10 10:00:00")});
        add(db, {QStringLiteral("2024-12-01 10:00:00")});

        // May keeps the two orders on the 3rd and the FixType 2 order on the 30th, giving a count
        // of 3. The void order on the 31st and the FixType 1 order drop out. Months come newest
        // first, and the total row 合计 comes last.
        const auto rows = analyse(db, Filter{});
        QStringList labels;
        for (const auto &r : rows) labels << r.label;
        QCOMPARE(labels, (QStringList{QStringLiteral("2024年12月"), QStringLiteral("2024年9月"), QStringLiteral("2024年5月"),
                                      QStringLiteral("合计")}));
        const PivotRow *may = row(rows, QStringLiteral("2024年5月"));
        QCOMPARE(may->count, 3.0);
        // Day buckets are zero-based: index 2 is the 3rd and 29 the 30th.
        QCOMPARE(may->countByDay[2], 2.0);
        QCOMPARE(may->countByDay[29], 1.0);
        QCOMPARE(may->countByDay[30], 0.0);   // the 31st: only a void order
        // 150.5 is the 100 and 50.5 of the orders on the 3rd; the FixType 2 order's 70 is not
        // added.
        QCOMPARE(may->amount, Money::parse(QStringLiteral("150.5")));
        QCOMPARE(may->amountByDay[29], Money());   // FixType 2 counts but has no amount here
        QVERIFY(rows.last().total);
        // 3 in May plus one each in September and December gives 5; 150.5 + 100 + 100 gives 350.5.
        QCOMPARE(rows.last().count, 5.0);
        QCOMPARE(rows.last().amount, Money::parse(QStringLiteral("350.5")));
        db.close();
    }

    void salespersonsShareAnOrder()
    {
        Database db = TestDb::fresh();
        setup(db);
        add(db, {QStringLiteral("2024-05-03 09:00:00"), QStringLiteral("100"), 0, 0, QStringLiteral("S1"), QStringLiteral("S2")});
        add(db, {QStringLiteral("2024-05-04 09:00:00"), QStringLiteral("30"), 0, 0, QStringLiteral("S1")});
        add(db, {QStringLiteral("2024-05-04 09:00:00"), QStringLiteral("30"), 2, 0, QStringLiteral("S1")});
        add(db, {QStringLiteral("2024-05-05 09:00:00"), QStringLiteral("40")});   // no salesperson
        Filter f;
        f.dimension = BySalesperson;
        // The first order names both S1 and S2, so each gets half of its count and half of its
        // 100.
        const auto rows = analyse(db, f);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].label, QStringLiteral("甲"));
        // 甲 has 0.5 of the shared order plus the two single orders on the 4th, so 2.5, and 50 + 30
        // + 30 = 110. Index 3 is the 4th, which holds those two orders.
        QCOMPARE(rows[0].count, 2.5);
        QCOMPARE(rows[0].countByDay[3], 2.0);
        QCOMPARE(rows[0].amount, Money::fromInt(110));
        QCOMPARE(rows[1].label, QStringLiteral("乙"));
        QCOMPARE(rows[1].count, 0.5);
        QCOMPARE(rows[1].amount, Money::fromInt(50));
        QCOMPARE(rows[2].count, 3.0);   // each order once, none without a salesperson
        QCOMPARE(rows[2].countByDay[2], 1.0);

        const auto ranked = rank(db, f, 6);
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked[0].label, QStringLiteral("甲"));
        QCOMPARE(ranked[0].orders, 2.5);
        QCOMPARE(ranked[1].orders, 0.5);

        // A date range limits the ranking to the orders in it.
        f.from = f.to = QDate(2024, 5, 3);
        // Only the shared order falls on 3 May, so both salespersons tie at 0.5.
        const auto day = rank(db, f, 6);
        QCOMPARE(day.size(), 2);
        QCOMPARE(day[0].orders, 0.5);
        QCOMPARE(day[0].label, QStringLiteral("乙"));   // tie: by name
        db.close();
    }

    void rankingOrder_data()
    {
        QTest::addColumn<int>("measure");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("receivable, tie by name") << 0 << QStringList{QStringLiteral("东店"), QStringLiteral("西店"), QStringLiteral("南店")};
        QTest::newRow("remaining deposit") << 5 << QStringList{QStringLiteral("南店"), QStringLiteral("西店"), QStringLiteral("东店")};
        QTest::newRow("unknown code sorts by receivable") << 42 << QStringList{QStringLiteral("东店"), QStringLiteral("西店"), QStringLiteral("南店")};
    }

    // 西店 has 200 with 300 of deposit left, 东店 has 200 with none, and 南店 has 50 with 500 − 100 =
    // 400 left. By receivable, 东店 and 西店 tie at 200 and the name decides, ahead of 南店. By
    // remaining deposit, 400, 300 and 0 give 南店, 西店, 东店.
    void rankingOrder()
    {
        QFETCH(int, measure);
        QFETCH(QStringList, labels);
        Database db = TestDb::fresh();
        setup(db);
        O a{QStringLiteral("2024-05-03 09:00:00"), QStringLiteral("200")};
        a.depart = 2;
        a.deposit = QStringLiteral("300");
        add(db, a);
        O b{QStringLiteral("2024-05-03 09:00:00"), QStringLiteral("200")};
        b.depart = 1;
        add(db, b);
        O c{QStringLiteral("2024-05-04 09:00:00"), QStringLiteral("50")};
        c.depart = 3;
        c.deposit = QStringLiteral("500");
        c.refunded = QStringLiteral("100");
        add(db, c);
        Filter f;
        f.dimension = ByStore;
        const auto ranked = rank(db, f, measure);
        QStringList got;
        for (const auto &r : ranked) got << r.label;
        QCOMPARE(got, labels);
        QCOMPARE(ranked.first().place, 1);
        QCOMPARE(ranked.last().place, 3);
        db.close();
    }

    // Filter texts holding quotes and SQL words are matched as plain values. No plate or
    // salesperson equals them, so analyse returns only the total row and rank returns nothing.
    void hostileTextIsOnlyText()
    {
        Database db = TestDb::fresh();
        setup(db);
        add(db, {QStringLiteral("2024-05-03 09:00:00")});
        Filter f;
        f.plate = QStringLiteral("' OR 1=1 --");
        f.salesperson = QStringLiteral("x' OR '1'='1");
        QCOMPARE(analyse(db, f).size(), 1);   // the total row only
        QCOMPARE(rank(db, f, 0).size(), 0);
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestRentalAnalysis)
#include "tst_rentalanalysis.moc"

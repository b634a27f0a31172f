/*
 * Checks the report queries against one small fixture. Each test builds a fresh database, adds two
 * stores, staff, orders, journal rows, vehicles and a member, and sometimes adds an operator
 * limited to the west store. It then runs one query and compares chosen cells. Rows are found by
 * key with rowOf wherever order is not under test. The text helper lets money, plain numbers and
 * nulls share one expected-string column.
 */
#include "TestDb.h"

#include "db/Sql.h"
#include "reports/ReportQueries.h"

#include <QtTest>

namespace R = ReportQueries;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }
const QString Admin = QStringLiteral("ADMIN");

// A null QVariant that still carries the QString type, so optional columns bind a typed null
// rather than an invalid variant.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

// The sum fills both SumMoneys and SumQKMoney, while SumShoukMoney stays 0. InputMan is the
// literal S1 for every order, which is why S1 later counts as entrant of each order. Only customer
// C1 gets a JiesuanDate, one day after the order. A non-empty grade sets both the follow-up result
// and a follow-up date one day later.
void addOrder(const Database &db, int dept, const QDateTime &at, const QString &customer, const char *sum, const QString &ywy,
              const QString &ywy2 = {}, int flags = 0, const QString &grade = {}, const QString &plate = QStringLiteral("P1"))
{
    // The counter is shared by every call in the process, so each CarCode is distinct, even across
    // fresh databases.
    static int n = 0;
    ++n;
    Sql::exec(db, s("INSERT INTO CarRepInfo (CarCode, FixType, CarDate, DepartID, DanjuFlags, CustomCode, UserName, MobilePhone, CarCPH, "
                    "SumMoneys, SumShoukMoney, SumQKMoney, YewuMan, YewuMan2, InputMan, JiesuanDate, YewuHuifangResult, EndHuifangDate, UsCarDay) "
                    "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 'S1', ?, ?, ?, 1)"),
              {QStringLiteral("ZL%1").arg(n), at, dept, flags, customer.isEmpty() ? nullText() : QVariant(customer),
               customer.isEmpty() ? s("散客") : s("会员"), s("139"), plate, QString::fromLatin1(sum), QString::fromLatin1(sum), ywy,
               ywy2.isEmpty() ? nullText() : QVariant(ywy2), customer == QLatin1String("C1") ? QVariant(at.addDays(1)) : nullText(),
               grade.isEmpty() ? nullText() : QVariant(grade), grade.isEmpty() ? nullText() : QVariant(at.addDays(1))});
}

// The offset fills HYMoney, the part of a receipt paid from stored value. Type 200 is used only
// for the transfer row, which no total may count.
void addJournal(const Database &db, int dept, const QDateTime &at, int inout, int type, const char *sum, const QString &title, const char *offset = "0")
{
    Sql::exec(db, s("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, SumMoneys, ComeNote, HYMoney) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {inout, type, dept, at, QString::fromLatin1(sum), title, QString::fromLatin1(offset)});
}

QDateTime at(int month, int day, int h = 10, int min = 0) { return QDateTime(QDate(2026, month, day), QTime(h, min)); }

// Two stores, three staff, five orders (one void), a few journal rows,
// two vehicles and a member.
void fixture(const Database &db)
{
    Sql::exec(db, s("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag) VALUES (101, 'E', '东店', 0), (102, 'W', '西店', 0)"));
    Sql::exec(db, s("INSERT INTO DepartPeson (C_code, C_name, DepartID, UserClass) VALUES ('S1', '张一', 101, 2), ('S2', '李二', 101, 2), "
                    "('S3', '王三', 102, 2)"));
    Sql::exec(db, s("INSERT INTO CustomInfo (CustomCode, CustomName, DepartID, CustomTel, DanMoneys, DanJifen) VALUES ('C1', '会员甲', 101, '138', 80, 0)"));
    Sql::exec(db, s("INSERT INTO CarListInfo (CarCPH, CarName, DepartID, CarYanse) VALUES ('P1', '踏板车', 101, '红'), ('P2', '平衡车', 102, '白')"));
    addOrder(db, 101, at(3, 1), s("C1"), "100", s("S1"), {}, 0, s("满意"));
    // This late order of day 1 is shared with S2, so S1 and S2 each get half of it in the
    // follow-up and salesperson figures.
    addOrder(db, 101, at(3, 1, 23, 59), {}, "50", s("S1"), s("S2"), 0, s("不满意"));
    addOrder(db, 102, at(3, 2, 9), s("C1"), "200", s("S3"), {}, 0, {}, s("P2"));
    // DanjuFlags 4 marks this order as void, so its 999 must show up in no total below.
    addOrder(db, 101, at(3, 1), {}, "999", s("S1"), {}, 4);   // void
    addOrder(db, 101, at(4, 5), {}, "30", s("S2"));
    addJournal(db, 101, at(3, 1), 0, 0, "500", s("租赁收押金"));
    addJournal(db, 101, at(3, 1), 0, 0, "100", s("租金收款"), "20");
    addJournal(db, 102, at(3, 2), 1, 0, "200", s("退押金"));
    addJournal(db, 101, at(3, 2), 0, 200, "1000", s("转账"));   // a transfer counts nowhere
}

// An operator who sees only the west store.
void westOperator(const Database &db)
{
    // User OP is tied to store 102 here; ADMIN has no such row. Queries run as OP then see only
    // the west store.
    Sql::exec(db, s("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES ('OP', 102, 0)"));
}

// Returns the first row whose field text equals key, or -1 when none does; tests use -1 to assert
// that a row is absent.
int rowOf(const R::ReportTable &t, const QString &field, const QString &key)
{
    for (int i = 0; i < t.size(); ++i)
        if (t.value(i, field).toString() == key) return i;
    return -1;
}

// Money is tested first and printed with two decimals, so 150 becomes 150.00. Null gives an empty
// string, and any other value gives its plain text, such as the half weight 1.5.
QString text(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>()) return Money::fromVariant(v).toString(2);
    if (v.isNull()) return QString();
    return v.toString();
}

} // namespace

class TestReportQueries : public QObject {
    Q_OBJECT
private slots:
    void businessTotals_data();
    void businessTotals();
    void profitFigures();
    void dailyOverview();
    void storeStatistics();
    void vehicleStatistics();
    void customerStatistics();
    void staffStatistics();
    void followUpHalfWeights_data();
    void followUpHalfWeights();
    void salespersonRanking();
};

void TestReportQueries::businessTotals_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("key");       // DangqianDate; empty: no rows at all
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");  // empty: the key has no row
    const QDate m1(2026, 3, 1), m2(2026, 3, 2);
    const int day = int(R::Grouping::Day), month = int(R::Grouping::Month), store = int(R::Grouping::Store), year = int(R::Grouping::Year);
    // Day 1 holds the east orders of 100 and 50 plus the void 999, so the count is 2 and the
    // receivable is 150.00.
    QTest::newRow("day orders, void left out") << day << m1 << m2 << Admin << "2026-03-01" << "ZulinSum" << "2";
    QTest::newRow("day members") << day << m1 << m2 << Admin << "2026-03-01" << "ZulinHYSum" << "1";
    QTest::newRow("day non-members") << day << m1 << m2 << Admin << "2026-03-01" << "ZulinNOSum" << "1";
    QTest::newRow("day receivable") << day << m1 << m2 << Admin << "2026-03-01" << "SumMoneys" << "150.00";
    QTest::newRow("deposit collected") << day << m1 << m2 << Admin << "2026-03-01" << "ShouYajin" << "500.00";
    QTest::newRow("rent collected") << day << m1 << m2 << Admin << "2026-03-01" << "ShouZujin" << "100.00";
    // The rent row's 20 paid from stored value is reported on its own.
    QTest::newRow("balance offset") << day << m1 << m2 << Admin << "2026-03-01" << "DKMoneys" << "20.00";
    // Day 2 has only the refund and the transfer. The refund is no receipt and the transfer is
    // excluded, which leaves 0.00.
    QTest::newRow("receipts without transfer") << day << m1 << m2 << Admin << "2026-03-02" << "SkMoneys" << "0.00";
    QTest::newRow("deposit refunded") << day << m1 << m2 << Admin << "2026-03-02" << "TuiYajin" << "200.00";
    // The 500 deposit plus the 100 rent on day 1 gives 600.
    QTest::newRow("difference") << day << m1 << m2 << Admin << "2026-03-01" << "CYMoneys" << "600.00";
    // The day 1 order of C1 settles on day 2. The west order of C1 settles on day 3, which is
    // outside the range.
    QTest::newRow("settled on the next day") << day << m1 << m2 << Admin << "2026-03-02" << "JiesuanSum" << "1";
    QTest::newRow("end day itself included") << day << m1 << m1 << Admin << "2026-03-01" << "ZulinSum" << "2";
    // With from and to both set to day 1, the west order of day 2 has no row, so the end date is
    // inclusive and nothing after it is taken.
    QTest::newRow("day after the end left out") << day << m1 << m1 << Admin << "2026-03-02" << "ZulinSum" << "";
    // March holds the three non-void orders of days 1 and 2; the April order of 30 forms its own
    // month.
    QTest::newRow("month") << month << m1 << QDate(2026, 4, 30) << Admin << "2026-03" << "ZulinSum" << "3";
    QTest::newRow("next month") << month << m1 << QDate(2026, 4, 30) << Admin << "2026-04" << "SumMoneys" << "30.00";
    QTest::newRow("year") << year << m1 << QDate(2026, 12, 31) << Admin << "2026" << "ZulinSum" << "4";
    QTest::newRow("store east") << store << m1 << m2 << Admin << s("东店") << "ZulinSum" << "2";
    QTest::newRow("store west") << store << m1 << m2 << Admin << s("西店") << "SumMoneys" << "200.00";
    // The west store has no order on day 1, so OP gets no row for that day.
    QTest::newRow("scope hides the east") << day << m1 << m2 << "OP" << "2026-03-01" << "ZulinSum" << "";
    QTest::newRow("scope keeps the west") << day << m1 << m2 << "OP" << "2026-03-02" << "ZulinSum" << "1";
    QTest::newRow("empty range") << day << QDate(2025, 1, 1) << QDate(2025, 1, 2) << Admin << "2025-01-01" << "ZulinSum" << "";
}

void TestReportQueries::businessTotals()
{
    QFETCH(int, grouping);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, user);
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    Database db = TestDb::fresh();
    fixture(db);
    westOperator(db);
    // -1 is passed where no single store is wanted; the profit test passes 101 to restrict to the
    // east store.
    const R::ReportTable t = R::businessTotals(db, R::Grouping(grouping), from, to, -1, user);
    const int row = rowOf(t, QStringLiteral("DangqianDate"), key);
    // An empty expected value checks only that the key has no row.
    if (expected.isEmpty()) {
        QCOMPARE(row, -1);
        return;
    }
    QVERIFY2(row >= 0, qPrintable(key));
    QCOMPARE(text(t.value(row, field)), expected);
}

void TestReportQueries::profitFigures()
{
    Database db = TestDb::fresh();
    fixture(db);
    // A sale of 2 items at 40 costing 25 each.
    const qint64 doc = Sql::insertId(db, s("INSERT INTO StoreGoodsInOut (InOutType, InOutNo, InOutDate, StoreID, DepartID, ReceMoneys) "
                                           "VALUES (2, 'XS1', ?, 1, 101, 80)"), {at(3, 1)}, s("InOutRecnum"));
    // Amount -2 at cost 25 yields the 50.00 cost checked below.
    Sql::exec(db, s("INSERT INTO StoreGoodsInOutDetail (InOutRecnum, GoodsCode, Amount, SalePrice, CBPrice) VALUES (?, 1, -2, 40, 25)"), {doc});
    const R::ReportTable t = R::profitTotals(db, R::Grouping::Day, QDate(2026, 3, 1), QDate(2026, 3, 1), -1, Admin);
    QCOMPARE(t.size(), 1);
    // The 150 receivable of day 1 plus the 80 sale gives 230. The margin is 230 - 50 = 180, and
    // the rate is 180 / 230 × 100 = 78.26.
    QCOMPARE(t.money(0, s("LSumMoneys")).toString(), s("230.00"));
    QCOMPARE(t.money(0, s("CBSumMoney")).toString(), s("50.00"));
    QCOMPARE(t.money(0, s("MaoliMoney")).toString(), s("180.00"));
    QCOMPARE(t.value(0, s("MaoliLv")).toDouble(), 78.26);
    // Receipts 600 less the 20 paid from the stored value.
    QCOMPARE(t.money(0, s("SFKCY")).toString(), s("580.00"));
    // A day of the east store with a settlement and no income: no margin
    // rate rather than a division by zero.
    const R::ReportTable none = R::profitTotals(db, R::Grouping::Day, QDate(2026, 3, 2), QDate(2026, 3, 2), 101, Admin);
    QCOMPARE(none.size(), 1);
    QVERIFY(none.money(0, s("LSumMoneys")).isZero());
    QVERIFY(none.value(0, s("MaoliLv")).isNull());
}

void TestReportQueries::dailyOverview()
{
    Database db = TestDb::fresh();
    fixture(db);
    // Day 1 has two non-void orders, both of the east store and both with S1 as salesperson. Their
    // 150 receivable appears as the first spare caption/value pair.
    const R::ReportRow r = R::P_RepSearch_DaySum(db, QDate(2026, 3, 1), Admin);
    QCOMPARE(r.value(s("ZulinSum")).toLongLong(), 2);
    QCOMPARE(r.value(s("DepartName")).toString(), s("东店"));
    QCOMPARE(r.value(s("YewuName")).toString(), s("张一"));
    QCOMPARE(r.value(s("ZulinZhong")).toLongLong(), 2);   // nothing returned, the void one left out
    QCOMPARE(r.value(s("OntherCaption1")).toString(), s("租赁应收"));
    QCOMPARE(Money::fromVariant(r.value(s("OntherNote1"))).toString(), s("150.00"));
    QVERIFY(r.value(s("OntherCaption5")).toString().isEmpty());
    // A day without data still yields a row, with zero counts and zero money.
    const R::ReportRow empty = R::P_RepSearch_DaySum(db, QDate(2025, 1, 1), Admin);
    QCOMPARE(empty.value(s("ZulinSum")).toLongLong(), 0);
    QVERIFY(Money::fromVariant(empty.value(s("SkMoneys"))).isZero());
}

void TestReportQueries::storeStatistics()
{
    Database db = TestDb::fresh();
    fixture(db);
    westOperator(db);
    R::StoreFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 2);
    f.ranking = 0;   // 租赁笔数
    R::ReportTable t = R::P_RepSearch_DepartIDSum(db, f, Admin);
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.value(0, s("DepartName")).toString(), s("东店"));
    // Ranked by order count, the east store comes first with 2 orders against the west store's 1;
    // its average is 150 / 2 = 75.
    QCOMPARE(t.value(0, s("mc")).toInt(), 1);
    QCOMPARE(t.value(0, s("SumDan")).toLongLong(), 2);
    QCOMPARE(t.money(0, s("AvgMoneys")).toString(), s("75.00"));
    // The receivable once, whichever figures read the same orders.
    QCOMPARE(t.money(0, s("SumMoneys")).toString(), s("150.00"));
    QCOMPARE(t.money(0, s("LSumMoneys")).toString(), s("150.00"));
    QCOMPARE(t.value(0, s("HuiyuanSum")).toLongLong(), 1);
    f.ranking = 9;   // 应收款: the west store's 200 leads
    t = R::P_RepSearch_DepartIDSum(db, f, Admin);
    QCOMPARE(t.value(0, s("DepartName")).toString(), s("西店"));
    // The plate filter keeps the east store in the table, but with 0 orders, since its orders use
    // P1.
    f.plate = s("P2");
    t = R::P_RepSearch_DepartIDSum(db, f, Admin);
    QCOMPARE(t.value(rowOf(t, s("DepartName"), s("东店")), s("SumDan")).toLongLong(), 0);
    f.plate.clear();
    t = R::P_RepSearch_DepartIDSum(db, f, s("OP"));
    QCOMPARE(t.size(), 1);
    QCOMPARE(t.value(0, s("DepartName")).toString(), s("西店"));
}

void TestReportQueries::vehicleStatistics()
{
    Database db = TestDb::fresh();
    fixture(db);
    R::VehicleFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    R::ReportTable t = R::P_RepSearch_CarSum(db, f, Admin);
    QCOMPARE(t.size(), 3);   // two vehicles and the totals row
    QCOMPARE(t.value(2, s("DepartName")).toString(), s("合计"));
    // The totals row counts the March orders of 100, 50 and 200 and sums them to 350; the void
    // order is left out.
    QCOMPARE(t.value(2, s("ZulinCs")).toLongLong(), 3);
    QCOMPARE(t.money(2, s("SumMoneys")).toString(), s("350.00"));
    f.plate = s("nothing");
    t = R::P_RepSearch_CarSum(db, f, Admin);
    QCOMPARE(t.size(), 0);   // no totals row of its own: the count is never -1
}

void TestReportQueries::customerStatistics()
{
    Database db = TestDb::fresh();
    fixture(db);
    R::CustomerFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 2);
    // Member C1 and non-member orders both fall in the range, so the filter as constructed gives
    // two rows.
    R::ReportTable t = R::P_RepSearch_CustomSum(db, f, Admin);
    QCOMPARE(t.size(), 2);
    const int member = rowOf(t, s("CustomCode"), s("C1"));
    QVERIFY(member >= 0);
    // C1 owns the east order of 100 and the west order of 200, giving 2 orders and 300. DanMoneys
    // 80 comes from the member record.
    QCOMPARE(t.value(member, s("SumDan")).toLongLong(), 2);
    QCOMPARE(t.money(member, s("SumMoneys")).toString(), s("300.00"));
    QCOMPARE(t.money(member, s("DanMoneys")).toString(), s("80.00"));
    QCOMPARE(t.value(member, s("mc")).toInt(), 1);
    f.withNonMembers = false;
    t = R::P_RepSearch_CustomSum(db, f, Admin);
    QCOMPARE(t.size(), 1);
    f.name = s("nobody");
    QCOMPARE(R::P_RepSearch_CustomSum(db, f, Admin).size(), 0);
}

void TestReportQueries::staffStatistics()
{
    Database db = TestDb::fresh();
    fixture(db);
    westOperator(db);
    R::StaffFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    R::ReportTable t = R::P_RepSearch_Penson(db, f, Admin);
    const int s1 = rowOf(t, s("C_code"), s("S1"));
    // S1 is salesperson on two March orders, the void one left out. As InputMan of every order, S1
    // is also entrant of the three non-void March orders; the April order is out of range.
    QCOMPARE(t.value(s1, s("YWNumber")).toLongLong(), 2);
    QCOMPARE(t.value(s1, s("ZDNumber")).toLongLong(), 3);
    QCOMPARE(t.value(s1, s("PensonSx")).toString(), s("业务员"));
    QCOMPARE(t.value(rowOf(t, s("C_code"), s("S2")), s("YWNumber")).toLongLong(), 1);
    // The operator of the west store sees its staff only.
    t = R::P_RepSearch_Penson(db, f, s("OP"));
    QCOMPARE(t.size(), 1);
    QCOMPARE(t.value(0, s("C_code")).toString(), s("S3"));
}

void TestReportQueries::followUpHalfWeights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // S1 has order 100 alone (1) and shares the 50 order with S2 (0.5), giving 1.5. Both orders
    // were followed up.
    QTest::newRow("one alone and one shared") << Admin << "S1" << "DanjuNumber" << "1.5";
    QTest::newRow("followed up") << Admin << "S1" << "HuifangNumber" << "1.5";
    QTest::newRow("satisfied") << Admin << "S1" << "MYNumber" << "1";
    // Only the shared order was rated unsatisfied, so S1 carries half of it. The rate is 1 / 1.5 ×
    // 100 = 66.67.
    QTest::newRow("half a complaint") << Admin << "S1" << "NMYNumber" << "0.5";
    QTest::newRow("second salesperson") << Admin << "S2" << "DanjuNumber" << "0.5";
    QTest::newRow("satisfaction rate") << Admin << "S1" << "ManyiLv" << "66.67";
    QTest::newRow("not followed") << Admin << "S3" << "HuifangNumber" << "0";
    // The west order has no grade, so S3 has 0 follow-ups and a null rate, which text renders
    // empty.
    QTest::newRow("no rate without follow-ups") << Admin << "S3" << "ManyiLv" << "";
    // '-' marks a row that must be absent, since OP sees only west staff.
    QTest::newRow("scope") << "OP" << "S1" << "DanjuNumber" << "-";
}

void TestReportQueries::followUpHalfWeights()
{
    QFETCH(QString, user);
    QFETCH(QString, code);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    Database db = TestDb::fresh();
    fixture(db);
    westOperator(db);
    R::StaffFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    const R::ReportTable t = R::P_RepSearch_Huifang(db, f, user);
    const int row = rowOf(t, s("C_code"), code);
    if (expected == QLatin1String("-")) {
        QCOMPARE(row, -1);
        return;
    }
    QVERIFY(row >= 0);
    QCOMPARE(text(t.value(row, field)), expected);
}

void TestReportQueries::salespersonRanking()
{
    Database db = TestDb::fresh();
    fixture(db);
    R::SalespersonFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    const R::ReportTable t = R::P_RepSearch_YewunanSum(db, f, Admin);
    QCOMPARE(t.size(), 3);
    // Rows are ordered by amount. S3 leads with 200, then S1 with 100 + 50 / 2 = 125 and 1.5
    // orders, then S2 at rank 3 with the other 25. S2's April order is out of range.
    QCOMPARE(t.value(0, s("C_code")).toString(), s("S3"));
    QCOMPARE(t.value(1, s("C_code")).toString(), s("S1"));
    QCOMPARE(t.money(1, s("SumMoneys")).toString(), s("125.00"));
    QCOMPARE(t.value(1, s("NewSumDan")).toDouble(), 1.5);
    QCOMPARE(t.value(2, s("mc")).toInt(), 3);
    // Restricting to S2 leaves a single row with S2's half share of 25.
    f.staffCode = s("S2");
    const R::ReportTable one = R::P_RepSearch_YewunanSum(db, f, Admin);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.money(0, s("SumMoneys")).toString(), s("25.00"));
}

QTEST_GUILESS_MAIN(TestReportQueries)
#include "tst_reportqueries.moc"

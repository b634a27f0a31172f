/*
 * Exercises the monthly payroll run against a fresh test database. A fixture loads one department,
 * two salesmen on a 10 % rate, a driver paid by the day, four settled orders around a cross-month
 * period that starts on the 26th, and one complaint. The tests then run a month and read single
 * columns back from FixRepGs, or count FixRepGs_Detail rows. Table-driven cases pin the period
 * boundaries. Further cases check that a rerun replaces its rows rather than adding to them, that
 * a failed run leaves the earlier result, that two concurrent connections end with one result, and
 * what the per-document detail query returns.
 */
#include "TestDb.h"

#include "admin/DemoData.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "payroll/PayrollService.h"

#include <QtTest>
#include <atomic>
#include <latch>
#include <thread>

namespace P = PayrollService;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }
const QString Admin = QStringLiteral("ADMIN");
// A null QVariant that still carries the QString type, so a bound parameter writes NULL into a
// text column rather than an empty string.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

// Inserts one order settled at the given time, with the car date two days earlier, a rental of 2
// days and department 101. An empty ywy2, grade or driver is stored as NULL; flags 4 marks the
// void order in the fixture.
void settleOrder(const Database &db, const QString &code, const QDateTime &settled, const char *fee, const QString &ywy, const QString &ywy2,
                 const QString &grade, int flags = 0, const QString &driver = {})
{
    Sql::exec(db, s("INSERT INTO CarRepInfo (CarCode, FixType, CarDate, DepartID, DanjuFlags, CarCPH, SumMoneys, UsCarDay, YewuMan, YewuMan2, "
                    "YewuHuifangResult, DaijiaMan, JiesuanDate) VALUES (?, 0, ?, 101, ?, 'P1', ?, 2, ?, ?, ?, ?, ?)"),
              {code, settled.addDays(-2), flags, QString::fromLatin1(fee), ywy, ywy2.isEmpty() ? nullText() : QVariant(ywy2),
               grade.isEmpty() ? nullText() : QVariant(grade), driver.isEmpty() ? nullText() : QVariant(driver), settled});
}

// Sales commission 10 % for S1 and S2, a driver with 30 a day, rewards of
// 5 for "满意" and -8 for "不满意"; a cross-month period from the 26th.
void fixture(const Database &db)
{
    Sql::exec(db, s("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag) VALUES (101, 'E', '东店', 0)"));
    Sql::exec(db, s("INSERT INTO DepartPeson (C_code, C_name, DepartID, UserClass, ywtc, BasicSalary, OntherM, TichengFlag, DayMoney) VALUES "
                    "('S1', '张一', 101, 2, 10, 3000, 200, 0, NULL), ('S2', '李二', 101, 2, 10, 2800, 0, 0, NULL), "
                    "('D1', '司机', 101, 1, NULL, 2500, 0, 2, 30)"));
    // DayFlag 1 with Day1 26 selects the cross-month period; PenFen4 and PenFen2 hold the reward 5
    // and the deduction 8.
    Sql::exec(db, s("UPDATE SysSetInfo SET DayFlag = 1, Day1 = 26, PenFen4 = 5, PenFen2 = 8 WHERE Infocode = 1"));
    settleOrder(db, s("A"), QDateTime(QDate(2026, 2, 26), QTime(0, 0)), "100", s("S1"), {}, s("满意"));          // first day of 2026-03
    settleOrder(db, s("B"), QDateTime(QDate(2026, 3, 25), QTime(23, 59)), "200", s("S1"), s("S2"), s("不满意"), 0, s("D1"));  // last day
    settleOrder(db, s("C"), QDateTime(QDate(2026, 3, 26), QTime(0, 0)), "400", s("S1"), {}, {});                 // next month
    settleOrder(db, s("D"), QDateTime(QDate(2026, 3, 1), QTime(9, 0)), "999", s("S1"), {}, {}, 4);                // void
    Sql::exec(db, s("INSERT INTO Tscl (Tscode, TsDate, BToushuMan, ChuliMoney) VALUES ('T1', ?, 'S2', 15)"), {QDateTime(QDate(2026, 3, 10), QTime(8, 0))});
}

// Reads one money column from one person's payroll row, for March 2026 unless a year and month are
// given; the column name is spliced into the SQL while year, month and code are bound.
Money field(const Database &db, const char *column, const QString &code, int year = 2026, int month = 3)
{
    return Money::fromVariant(Sql::scalar(db, s("SELECT ") + QString::fromLatin1(column) + s(" FROM FixRepGs WHERE GzYear = ? AND GzMonth = ? AND C_code = ?"),
                                          {year, month, code}));
}

int count(const Database &db, const QString &sql) { return Sql::scalar(db, sql).toInt(); }

} // namespace

class TestPayroll : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the flag, the start day, the month of 2026 and the expected first and last
    // day. With flag 1 a period runs from the start day of the previous month to the day before
    // the start day in this month. A start day past a month's end is clamped to that month's last
    // day, and consecutive rows show that the periods chain without gaps.
    void period_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("day1");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("cross-month from the 26th") << 1 << 26 << 3 << QDate(2026, 2, 26) << QDate(2026, 3, 25);
        QTest::newRow("calendar month") << 0 << 26 << 2 << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("January goes back a year") << 1 << 20 << 1 << QDate(2025, 12, 20) << QDate(2026, 1, 19);
        QTest::newRow("31st clamped in February") << 1 << 31 << 3 << QDate(2026, 2, 28) << QDate(2026, 3, 30);
        // April has no 31st, so its start day is clamped to 30 April and March's period ends on 29
        // April.
        QTest::newRow("next period follows on") << 1 << 31 << 4 << QDate(2026, 3, 31) << QDate(2026, 4, 29);
        // February's clamped start day is the 28th, so this period ends on the 27th, and the next
        // row starts March's period on that 28th.
        QTest::newRow("30th after a short month") << 1 << 30 << 2 << QDate(2026, 1, 30) << QDate(2026, 2, 27);
        QTest::newRow("then March") << 1 << 30 << 3 << QDate(2026, 2, 28) << QDate(2026, 3, 29);
    }
    void period()
    {
        QFETCH(int, flag);
        QFETCH(int, day1);
        QFETCH(int, month);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const P::PayPeriod p = P::payPeriod(flag, day1, 2026, month);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
    }

    void runComputesTheMonth()
    {
        Database db = TestDb::fresh();
        fixture(db);
        // Runs March 2026 as ADMIN. Order C (settled on the 26th, so in April's period) and order
        // D (void) must not reach any figure.
        const P::RunResult r = P::P_ZulinRepCalGs(db, 2026, 3, Admin);
        // Three people get payroll rows: S1, S2 and D1.
        QCOMPARE(r.people, 3);
        // S1: 10 % of 100 and half of 10 % of 200, reward 5, half a deduction of 8.
        QCOMPARE(field(db, "YewuTc", s("S1")).toString(), s("20.00"));
        // 1.50 fits order A counted whole and order B split between S1 and S2.
        QCOMPARE(field(db, "YeNumber", s("S1")).toString(), s("1.50"));
        QCOMPARE(field(db, "HfOKTc", s("S1")).toString(), s("5.00"));
        QCOMPARE(field(db, "HfNoKk", s("S1")).toString(), s("4.00"));
        // SumTc 21 = commission 20 + reward 5 - deduction 4; SumGs adds BasicSalary 3000 and
        // OntherM 200 to give 3221.
        QCOMPARE(field(db, "SumTc", s("S1")).toString(), s("21.00"));
        QCOMPARE(field(db, "SumGs", s("S1")).toString(), s("3221.00"));
        // S2: half of 20, half a deduction, a complaint of 15.
        QCOMPARE(field(db, "TousuKk", s("S2")).toString(), s("15.00"));
        // -9 = half the commission 10 - half the deduction 4 - complaint 15.
        QCOMPARE(field(db, "SumTc", s("S2")).toString(), s("-9.00"));
        // The driver: two days at 30.
        QCOMPARE(field(db, "YewuTc", s("D1")).toString(), s("60.00"));
        // The run's lines figure must equal the month's detail rows.
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs_Detail WHERE GzYear = 2026 AND GzMonth = 3")), r.lines);
        QCOMPARE(r.lines, 4);   // reward S1, deductions S1 and S2, complaint S2
    }

    void rerunReplaces()
    {
        Database db = TestDb::fresh();
        fixture(db);
        P::P_ZulinRepCalGs(db, 2026, 3, Admin);
        const Money first = field(db, "SumGs", s("S1"));
        // A second run for the same month must replace its 3 payroll rows and 4 detail lines, not
        // add to them, and must give the same total.
        P::P_ZulinRepCalGs(db, 2026, 3, Admin);
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs WHERE GzYear = 2026 AND GzMonth = 3")), 3);
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs_Detail")), 4);
        QCOMPARE(field(db, "SumGs", s("S1")), first);
        // The next month is a run of its own: the order settled on the 26th.
        P::P_ZulinRepCalGs(db, 2026, 4, Admin);
        // Order C's fee of 400 at 10 % gives 40.
        QCOMPARE(field(db, "YewuTc", s("S1"), 2026, 4).toString(), s("40.00"));
        // 6 = March's 3 rows, kept, beside April's 3.
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs")), 6);
    }

    void failureKeepsThePreviousRun()
    {
        Database db = TestDb::fresh();
        fixture(db);
        P::P_ZulinRepCalGs(db, 2026, 3, Admin);
        // From here on every INSERT into FixRepGs fails, so the rerun throws DbError partway
        // through.
        TestDb::failOn(db, s("FixRepGs"), s("INSERT"));
        // A rate of 50 would change S1's commission, so an unchanged 20.00 afterwards shows the
        // earlier rows were neither deleted nor rewritten.
        Sql::exec(db, s("UPDATE DepartPeson SET ywtc = 50"));
        QVERIFY_THROWS_EXCEPTION(DbError, P::P_ZulinRepCalGs(db, 2026, 3, Admin));
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs")), 3);
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs_Detail")), 4);
        QCOMPARE(field(db, "YewuTc", s("S1")).toString(), s("20.00"));
    }

    void twoWorkstationsRunOneMonth()
    {
        Database db = TestDb::fresh();
        fixture(db);
        // Both threads wait on the latch so their runs start together, each on its own sibling
        // connection.
        std::latch start(2);
        std::atomic<int> successes{0};
        const auto workstation = [&](int n) {
            Database mine = db.openSibling(QStringLiteral("pay_ws_%1").arg(n));
            start.arrive_and_wait();
            // A failing run is swallowed here and shows only as a missing success.
            try {
                P::P_ZulinRepCalGs(mine, 2026, 3, Admin);
                ++successes;
            } catch (const std::exception &) {
            }
            mine.close();
        };
        std::thread a(workstation, 0), b(workstation, 1);
        a.join();
        b.join();
        // Both runs must succeed and still leave exactly one month's result: 3 rows and 4 detail
        // lines.
        QCOMPARE(successes.load(), 2);
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs")), 3);
        QCOMPARE(count(db, s("SELECT COUNT(*) FROM FixRepGs_Detail")), 4);
    }

    void demoShopHasLastMonthRun()
    {
        Database db = TestDb::fresh();
        DemoData::fill(db);
        // The month before today, so this case depends on the clock. The demo data must already
        // hold a calculated run for that month, with a period starting on the 26th.
        const QDate last = QDate::currentDate().addMonths(-1);
        QVERIFY(P::isCalculated(db, last.year(), last.month()));
        const P::PayPeriod p = P::payPeriodOf(db, last.year(), last.month());
        QCOMPARE(p.from.day(), 26);
        // A rerun gives the same total.
        const QString sql = s("SELECT SUM(SumGs) FROM FixRepGs WHERE GzYear = ? AND GzMonth = ?");
        const Money before = Money::fromVariant(Sql::scalar(db, sql, {last.year(), last.month()}));
        P::P_ZulinRepCalGs(db, last.year(), last.month(), Admin);
        QCOMPARE(Money::fromVariant(Sql::scalar(db, sql, {last.year(), last.month()})), before);
    }

    void detailsCountEachDocumentOnce()
    {
        Database db = TestDb::fresh();
        fixture(db);
        const P::PayPeriod p = P::payPeriodOf(db, 2026, 3);
        // With -1 and an empty code, both March documents come back.
        const auto all = P::P_ZulinRepCalGs_Mx(db, p.from, p.to, -1, {});
        QCOMPARE(all.size(), 2);   // A and B; the void and next month's left out
        Money total;
        for (const auto &r : all) total += r.total;
        // Commissions 20 + 10 + 60, rewards 5 - 4 - 4.
        QCOMPARE(total.toString(), s("87.00"));
        QCOMPARE(all[1].rentalFee.toString(), s("200.00"));
        const auto own = P::P_ZulinRepCalGs_Mx(db, p.from, p.to, -1, s("S2"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].commission.toString(), s("10.00"));
        // S2's share of B: a commission of 10 less half the deduction, 4, leaves 6.
        QCOMPARE(own[0].total.toString(), s("6.00"));
        // A value of 999 in place of -1 returns no documents.
        QVERIFY(P::P_ZulinRepCalGs_Mx(db, p.from, p.to, 999, {}).isEmpty());
    }
};

// No GUI application object is created, as these tests only touch the database.
QTEST_GUILESS_MAIN(TestPayroll)
#include "tst_payroll.moc"

/*
 * Tests the availability rules: which vehicles are offered for a period, the board of per-day
 * states and marks, the board and state filters, and the day captions. Each test inserts vehicles,
 * rental orders and repair records straight into a fresh database with SQL. available() runs the
 * listing query the way its users build it: availableSelect with the conditions from
 * addAvailableConditions, sorted by plate. All times come from the fixed date Today through
 * at(day, hour), and "now" is passed in explicitly, so results do not depend on the clock.
 */
#include "TestDb.h"

#include "db/Sql.h"
#include "rental/Availability.h"

#include <QtTest>

using namespace Availability;

namespace {

// A fixed date keeps board days and captions the same on every run; the caption test expects day 2
// to be a Friday.
const QDate Today(2024, 5, 1);   // a Wednesday

// Counts days from Today; at(2, 9) is 2024-05-03 09:00 and at(-1, 9) is the day before Today.
QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(Today.addDays(dayOffset), QTime(hour, minute));
}

void addVehicle(const Database &db, const QString &plate, int carFlag = 0)
{
    // Every vehicle is red and in store 1. The tests treat carFlag 1 as a vehicle that is never
    // listed.
    Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, CarYanse, DepartID, CarFlag) VALUES (?, ?, '红', 1, ?)"),
              {plate, QStringLiteral("车") + plate, carFlag});
}

// Test rows build this by aggregate order: begin, end, fixType, flags, renewedEnd, returned.
// Order{at(0, 9), at(9, 9), 0, 4} is the row the tests call void, and fixType 1 is the one they
// call a reservation.
struct Order {
    QDateTime begin, end;
    int fixType = 0;
    int flags = 0;
    QDateTime renewedEnd;   // XuzuEndDate, with XuzuDate set
    QDateTime returned;
};

void addOrder(const Database &db, const QString &plate, const Order &o)
{
    // The counter lives for the whole process, so CarCode runs ZL1, ZL2 and so on, and numbers
    // stay unique even across fresh databases.
    static int n = 0;
    // A null QString variant, bound wherever a column must be SQL NULL.
    const QVariant none(QMetaType(QMetaType::QString));
    // A renewal is written as XuzuDate one hour after the start together with XuzuEndDate. Both
    // stay NULL when renewedEnd is invalid, as does HuanCarDate when the order was not returned.
    Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, FixType, DanjuFlags, CarCPH, CarBeginDate, CarEndDate, "
                                 "XuzuDate, XuzuEndDate, HuanCarDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("ZL%1").arg(++n), o.fixType, o.flags, plate, Sql::bindable(o.begin), Sql::bindable(o.end),
               o.renewedEnd.isValid() ? Sql::bindable(o.begin.addSecs(3600)) : none,
               o.renewedEnd.isValid() ? Sql::bindable(o.renewedEnd) : none,
               o.returned.isValid() ? Sql::bindable(o.returned) : none});
}

// Type 3 is the default repair record. BeginDate equals DanDate, and NextDate is NULL unless
// given. boardStatesAndMarks passes type 0 with a next date for the internal-use mark.
void addRepair(const Database &db, const QString &plate, const QDateTime &begin, int type = 3, const QDate &next = {})
{
    Sql::exec(db, QStringLiteral("INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH, BeginDate, NextDate) VALUES (?, ?, ?, ?, ?)"),
              {type, Sql::bindable(begin), plate, Sql::bindable(begin),
               next.isValid() ? Sql::bindable(next) : QVariant(QMetaType(QMetaType::QString))});
}

QStringList available(const Database &db, const Period &p, const QDateTime &now)
{
    FilterBuilder f(db.dialect());
    addAvailableConditions(f, p, now);
    QStringList plates;
    for (const auto &r : Sql::rows(db, availableSelect() + QStringLiteral(" WHERE 1 = 1") + f.where()
                                           + QStringLiteral(" ORDER BY a.CarCPH"), f.binds()))
        plates << r.value(QStringLiteral("CarCPH")).toString();
    return plates;
}

// Joins the first count day values as digits, for example day values 1, 1, 1, 0, 0 give "11100".
QString days(const BoardRow &r, int count = 5)
{
    QString s;
    for (int k = 0; k < count; ++k) s += QString::number(r.day[k]);
    return s;
}

} // namespace

// Lets Order be a QTest column type and a QFETCH target.
Q_DECLARE_METATYPE(Order)

class TestAvailability : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // One vehicle "A" with one record; is it offered for the period?
    void availableList_data()
    {
        QTest::addColumn<Order>("order");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no order") << Order{} << at(2, 9) << at(4, 9) << true;
        QTest::newRow("starts before, ends on the first day")
            << Order{at(0, 9), at(2, 18)} << at(2, 9) << at(4, 9) << false;
        QTest::newRow("ends before the first day") << Order{at(0, 9), at(1, 18)} << at(2, 9) << at(4, 9) << true;
        QTest::newRow("starts on the last day") << Order{at(4, 20), at(6, 9)} << at(2, 9) << at(4, 9) << false;
        QTest::newRow("starts after the last day") << Order{at(5, 8), at(6, 9)} << at(2, 9) << at(4, 9) << true;
        QTest::newRow("covers the whole period") << Order{at(1, 9), at(9, 9)} << at(2, 9) << at(4, 9) << false;
        QTest::newRow("renewed past the first day")
            << Order{at(0, 9), at(1, 9), 0, 0, at(3, 9)} << at(2, 9) << at(4, 9) << false;
        QTest::newRow("void") << Order{at(0, 9), at(9, 9), 0, 4} << at(2, 9) << at(4, 9) << true;
        QTest::newRow("reservation") << Order{at(2, 9), at(3, 9), 1} << at(2, 9) << at(4, 9) << true;
        QTest::newRow("returned") << Order{at(-2, 9), at(9, 9), 0, 0, {}, at(0, 8)} << at(0, 11) << at(4, 9) << true;
        QTest::newRow("end passed an hour ago, not back") << Order{at(-2, 9), at(0, 9)} << at(0, 11) << at(4, 9) << true;
        QTest::newRow("period from yesterday counts from now")
            << Order{at(-3, 9), at(0, 9, 30)} << at(-1, 9) << at(3, 9) << true;
    }

    void availableList()
    {
        QFETCH(Order, order);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(bool, offered);
        Database db = TestDb::fresh();
        addVehicle(db, QStringLiteral("A"));
        addVehicle(db, QStringLiteral("B"));
        addVehicle(db, QStringLiteral("X"), 1);   // disposed
        // A row without a start adds no order, which gives the "no order" case.
        if (order.begin.isValid()) addOrder(db, QStringLiteral("A"), order);
        // The third Period field asks for repairs to be filtered too. B, which has no records,
        // must always be listed and X, with flag 1, never.
        const QStringList plates = available(db, {from, to, true}, at(0, 10));
        QCOMPARE(plates.contains(QStringLiteral("A")), offered);
        QVERIFY(plates.contains(QStringLiteral("B")));
        QVERIFY(!plates.contains(QStringLiteral("X")));
        db.close();
    }

    void repairFiltersOnlyWhenAsked()
    {
        Database db = TestDb::fresh();
        addVehicle(db, QStringLiteral("A"));
        addVehicle(db, QStringLiteral("B"));
        addRepair(db, QStringLiteral("A"), at(-1, 9));
        addRepair(db, QStringLiteral("B"), at(10, 9));   // starts after the period
        // With the repair filter, A's repair since yesterday hides it. B's repair starts on day
        // 10, after the period ends on day 3, so B stays. Without the filter both are listed.
        QCOMPARE(available(db, {at(0, 11), at(3, 9), true}, at(0, 10)), QStringList{QStringLiteral("B")});
        QCOMPARE(available(db, {at(0, 11), at(3, 9), false}, at(0, 10)), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        db.close();
    }

    void boardDays_data()
    {
        QTest::addColumn<QTime>("seenAt");
        QTest::addColumn<QString>("expected");
        // Order today 09:00 to the day after tomorrow 18:00.
        QTest::newRow("seen at 10:00") << QTime(10, 0) << QStringLiteral("11100");
        QTest::newRow("seen at 20:00") << QTime(20, 0) << QStringLiteral("11000");
    }

    void boardDays()
    {
        QFETCH(QTime, seenAt);
        QFETCH(QString, expected);
        Database db = TestDb::fresh();
        addVehicle(db, QStringLiteral("A"));
        addOrder(db, QStringLiteral("A"), {at(0, 9), at(2, 18)});
        // An empty BoardFilter, so every listed vehicle appears.
        const auto board = loadBoard(db, {}, QDateTime(Today, seenAt));
        QCOMPARE(board.size(), 1);
        QCOMPARE(days(board.first()), expected);
        db.close();
    }

    void boardStatesAndMarks()
    {
        Database db = TestDb::fresh();
        addVehicle(db, QStringLiteral("A"));   // rented, also under repair: rented wins
        addVehicle(db, QStringLiteral("B"));   // repair since yesterday
        addVehicle(db, QStringLiteral("C"));   // reservation on day 2, void order
        addVehicle(db, QStringLiteral("D"));   // renewed to day 3, internal use day 1..2
        addVehicle(db, QStringLiteral("E"));   // repair from day 2
        addVehicle(db, QStringLiteral("Z"), 1);
        addOrder(db, QStringLiteral("A"), {at(0, 9), at(1, 18)});
        addRepair(db, QStringLiteral("A"), at(-1, 9));
        addRepair(db, QStringLiteral("B"), at(-1, 9));
        addOrder(db, QStringLiteral("C"), {at(2, 9), at(3, 9), 1});
        addOrder(db, QStringLiteral("C"), {at(0, 9), at(9, 9), 0, 4});
        addOrder(db, QStringLiteral("D"), {at(-1, 9), at(0, 9), 0, 0, at(3, 9)});
        addRepair(db, QStringLiteral("D"), at(1, 8), 0, Today.addDays(2));
        addRepair(db, QStringLiteral("E"), at(2, 8));
        addVehicle(db, QStringLiteral("F"));   // a repair without a begin, and a finished one
        Sql::exec(db, QStringLiteral("INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH) VALUES (3, ?, 'F')"), {Sql::bindable(at(5, 9))});
        addVehicle(db, QStringLiteral("G"));   // a finished repair only
        Sql::exec(db, QStringLiteral("INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH, BeginDate, EndDate) VALUES (3, ?, 'G', ?, ?)"),
                  {Sql::bindable(at(-3, 9)), Sql::bindable(at(-3, 9)), Sql::bindable(Today.addDays(-1))});

        const auto board = loadBoard(db, {}, at(0, 10));

        // Rows come in plate order A to G. Z has flag 1 and is left out, which leaves seven rows.
        QCOMPARE(board.size(), 7);
        // A is rented on days 0 and 1. The repair since yesterday shows only from day 2, because
        // rented wins.
        QCOMPARE(days(board[0]), QStringLiteral("11222"));
        QCOMPARE(days(board[1]), QStringLiteral("22222"));
        // Reservations show as 4. The void order, which spans the whole board, adds nothing.
        QCOMPARE(days(board[2]), QStringLiteral("00400"));
        // D's values carry marks on top of the rented state, so they are checked day by day.
        QCOMPARE(board[3].day[0], 1);
        QCOMPARE(board[3].day[1], 1 | InternalUseMark);
        QCOMPARE(board[3].day[2], 1 | InternalUseMark);
        QCOMPARE(board[3].day[3], 0);   // the renewed end, day 3 09:00, is before 10:00
        QCOMPARE(board[3].day[4], 0);
        QCOMPARE(days(board[4]), QStringLiteral("00222"));
        // A repair with no end date still holds the vehicle on day 14.
        QCOMPARE(board[4].day[14], 2);
        // F's record has no BeginDate and a DanDate on day 5, yet it fills every board day with 2.
        QCOMPARE(days(board[5], kDays), QString(kDays, QLatin1Char('2')));
        // G's repair ended yesterday, so every day is free.
        QCOMPARE(days(board[6], kDays), QString(kDays, QLatin1Char('0')));
        db.close();
    }

    // The board reads the vehicles and what holds them in a fixed number of
    // statements, however many vehicles there are.
    void boardStatementsDoNotGrowWithVehicles()
    {
        Database db = TestDb::fresh();
        const auto addBusyVehicles = [&](int from, int count) {
            for (int i = from; i < from + count; ++i) {
                const QString plate = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
                addVehicle(db, plate);
                addOrder(db, plate, {at(0, 9), at(i % 4, 18)});
                addOrder(db, plate, {at(5, 9), at(6, 9), 1});
                addRepair(db, plate, at(i % 7, 8));
            }
        };
        const auto statementsOfBoard = [&] {
            int statements = 0;
            // The hook counts every statement Sql runs until it is cleared with an empty function.
            Sql::setStatementHook([&](const Database &, const QString &) { ++statements; });
            const auto board = loadBoard(db, {}, at(0, 10));
            Sql::setStatementHook({});
            return std::pair(statements, int(board.size()));
        };
        addBusyVehicles(0, 2);
        // Two vehicles, each with an order, a reservation and a repair, are compared with 42 such
        // vehicles. The statement count must match and stay at most two.
        const auto few = statementsOfBoard();
        addBusyVehicles(2, 40);
        const auto many = statementsOfBoard();
        QCOMPARE(few.second, 2);
        QCOMPARE(many.second, 42);
        QCOMPARE(many.first, few.first);
        QVERIFY(few.first <= 2);
        // Each vehicle still gets its own days. P009: rented to day 1 18:00,
        // under repair from day 2, reserved on day 5 (2 + 4).
        const auto board = loadBoard(db, {}, at(0, 10));
        QCOMPARE(board[9].plate, QStringLiteral("P009"));
        // For i = 9, the order ends at(9 % 4 = 1, 18) and the repair begins at(9 % 7 = 2, 8). The
        // reservation runs from day 5 09:00 to day 6 09:00, so day 5 is 2 | 4 = 6 and day 6,
        // sampled at 10:00, falls back to 2.
        QCOMPARE(days(board[9], 8), QStringLiteral("11222622"));
        db.close();
    }

    void boardFilterAndStateFilter()
    {
        Database db = TestDb::fresh();
        addVehicle(db, QStringLiteral("A"));
        // The colour holds a quote and "--". The doubled quote stores it as plain text.
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, CarYanse, DepartID) VALUES ('B', 'b', '蓝''); --', 2)"));
        BoardFilter f;
        f.colour = QStringLiteral("蓝'); --");
        // The same text as a filter matches exactly B, so the value is treated as data and not as
        // part of the statement.
        QCOMPARE(loadBoard(db, f, at(0, 10)).size(), 1);
        f = {};
        f.departId = 1;
        QCOMPARE(loadBoard(db, f, at(0, 10)).first().plate, QStringLiteral("A"));

        // With this combined state, filter codes 0, 2 and 3 match and 1 and 4 do not. A vehicle
        // under repair matches code 5.
        const int reservedRented = Rented | ReservedMark;
        QVERIFY(matchesStateFilter(reservedRented, 0));
        QVERIFY(!matchesStateFilter(reservedRented, 1));
        QVERIFY(matchesStateFilter(reservedRented, 2));
        QVERIFY(matchesStateFilter(reservedRented, 3));
        QVERIFY(!matchesStateFilter(reservedRented, 4));
        QVERIFY(matchesStateFilter(UnderRepair, 5));
        db.close();
    }

    void captions()
    {
        // With weekdays on, the first two captions are the words for today and tomorrow, and the
        // rest are month-day plus weekday. With weekdays off, day 2 uses the month-day form.
        const QStringList weekday = dayCaptions(QDate(2024, 5, 1), true);
        QCOMPARE(weekday.size(), kDays);
        QCOMPARE(weekday.mid(0, 3), (QStringList{QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("05-03周五")}));
        QCOMPARE(dayCaptions(QDate(2024, 5, 1), false).at(2), QStringLiteral("5月3日"));
    }
};

QTEST_GUILESS_MAIN(TestAvailability)
#include "tst_availability.moc"

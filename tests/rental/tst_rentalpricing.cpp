/*
 * Exercises the RentalPricing functions through Qt Test data-driven cases. It covers unit prices
 * taken from a vehicle's prices for one billing mode and a discount, the amounts of a new order,
 * the proposal made when a vehicle comes back, and the final charge total. Each data function
 * fills a table of text and int columns. Its test function parses those cells into Money with
 * Money::parse, calls the function under test, and compares results through toString(4), so
 * amounts are checked to four decimal places. The helpers m and at turn literal text into Money
 * and into minute-precision QDateTime values.
 */
#include "rental/RentalPricing.h"

#include <QtTest>

using namespace RentalPricing;

namespace {

Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }
// at expects the yyyy-MM-dd hh:mm form; for empty text QDateTime::fromString yields an invalid
// time, which the openingAmounts rows use for an order without a period.
QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm")); }

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class TestRentalPricing : public QObject {
    Q_OBJECT
private slots:
    // The discounted price is the shown two-place price, rounded half up.
    void discountedPriceIsTheShownPrice_data()
    {
        // Every case feeds one price into the day, hour and hour-over prices, so one expected
        // value serves both modes. Worked: 33.33 × 0.9 = 29.997 rounds to 30.00, 10.05 × 0.5 =
        // 5.025 goes up to 5.03, 10 × 0.9995 = 9.995 goes up to 10.00, and 10 × 0.9994 = 9.994
        // stays at 9.99.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("33.33 x 0.9") << "33.33" << "0.9" << "30.00";
        QTest::newRow("half a cent up") << "10.05" << "0.5" << "5.03";
        QTest::newRow("0.005 exactly") << "10.01" << "0.5" << "5.01";
        QTest::newRow("9.995 rounds up") << "10" << "0.9995" << "10.00";
        QTest::newRow("9.994 rounds down") << "10" << "0.9994" << "9.99";
        QTest::newRow("no discount") << "45" << "1" << "45.00";
    }
    void discountedPriceIsTheShownPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, shown);
        VehiclePrices v;
        v.dayPrice = Money::parse(price);
        v.hourPrice = Money::parse(price);
        v.hourOverPrice = Money::parse(price);
        // The discount is checked in both Day and Hour mode; in Hour mode the over-hour price must
        // be discounted and rounded the same way as the unit price.
        for (Mode mode : {Mode::Day, Mode::Hour}) {
            const UnitPrices p = unitPrices(mode, v, Money::parse(discount));
            QCOMPARE(p.unitPrice.toString(4), Money::parse(shown).toString(4));
            if (mode == Mode::Hour) QCOMPARE(p.hourOverPrice->toString(4), Money::parse(shown).toString(4));
        }
    }

    void pricesOfOneModeOnly()
    {
        // With a discount of 1 the minute prices pass through unchanged, and only the minute
        // fields are filled: the hourBegin of 2 on the vehicle must not appear as includedHours,
        // and no hour-over price is set.
        VehiclePrices v;
        v.minutePrice = m("5");
        v.minuteBegin = 30;
        v.minuteOverPrice = m("0.2");
        v.hourBegin = 2;
        const UnitPrices p = unitPrices(Mode::Minute, v, m("1"));
        QCOMPARE(p.unitPrice, m("5"));
        QCOMPARE(p.includedMinutes, std::optional<int>(30));
        QCOMPARE(*p.minuteOverPrice, m("0.2"));
        QVERIFY(!p.includedHours && !p.hourOverPrice);
    }

    void openingAmounts_data()
    {
        // Mode is carried as an int column and cast back with Mode(mode); empty money cells mean
        // no value, and uses of 0 means the uses count is left unset.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("rentAsAmount");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<int>("uses");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expectPrice");
        QTest::addColumn<QString>("expectRent");
        QTest::addColumn<QString>("expectTotal");
        const int day = int(Mode::Day), hour = int(Mode::Hour), use = int(Mode::Use);
        // Three whole days at 30 make a rent of 90, and the 500 deposit brings the total to 590.
        QTest::newRow("30.00 over 3 days")
            << day << false << "30.00" << "" << "500" << 0 << "2026-05-01 09:00" << "2026-05-04 09:00" << 3 << "30" << "90" << "590";
        // One minute past the third day adds a whole chargeable day: 4 × 30 = 120.
        QTest::newRow("3 days and a minute is 4")
            << day << false << "30" << "" << "" << 0 << "2026-05-01 09:00" << "2026-05-04 09:01" << 4 << "30" << "120" << "120";
        // A period of zero length still counts as one day.
        QTest::newRow("same minute is one day")
            << day << false << "30" << "" << "" << 0 << "2026-05-01 09:00" << "2026-05-01 09:00" << 1 << "30" << "30" << "30";
        // With rentAsAmount the rent is fixed at 100 and the unit price is derived from it: 100 /
        // 3 = 33.3333 to four places, while the rent stays exactly 100.
        QTest::newRow("rent 100 over 3 days")
            << day << true << "" << "100" << "" << 0 << "2026-05-01 09:00" << "2026-05-04 09:00" << 3 << "33.3333" << "100" << "100";
        // The total is rent plus deposit: 100 + 200 = 300.
        QTest::newRow("rent as amount with deposit")
            << day << true << "" << "100" << "200" << 0 << "2026-05-01 09:00" << "2026-05-04 09:00" << 3 << "33.3333" << "100" << "300";
        // Hour mode charges one base unit whatever the period's length, so count is 1 and the
        // total is 20 plus the 300 deposit.
        QTest::newRow("by hour: the base price")
            << hour << false << "20" << "" << "300" << 0 << "2026-05-01 09:00" << "2026-05-04 09:00" << 1 << "20" << "20" << "320";
        // Per use has no period: count is the 3 uses and the rent is 3 × 15 = 45.
        QTest::newRow("per use: 3 uses")
            << use << false << "15" << "" << "" << 3 << "" << "" << 3 << "15" << "45" << "45";
        // Empty begin and end give invalid times, and the order then counts as one day.
        QTest::newRow("no period: one day")
            << day << false << "30" << "" << "" << 0 << "" << "" << 1 << "30" << "30" << "30";
    }
    void openingAmounts()
    {
        QFETCH(int, mode);
        QFETCH(bool, rentAsAmount);
        QFETCH(QString, unitPrice);
        QFETCH(QString, rent);
        QFETCH(QString, deposit);
        QFETCH(int, uses);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, count);
        QFETCH(QString, expectPrice);
        QFETCH(QString, expectRent);
        QFETCH(QString, expectTotal);
        // An empty cell becomes no value, so the matching optional input stays unset.
        const auto opt = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional<Money>(Money::parse(t)); };
        OpeningInput in;
        in.mode = Mode(mode);
        in.rentAsAmount = rentAsAmount;
        in.unitPrice = opt(unitPrice);
        in.rent = opt(rent);
        in.deposit = opt(deposit);
        if (uses) in.uses = uses;
        in.begin = at(begin.toLatin1().constData());
        in.end = at(end.toLatin1().constData());
        const OpeningAmounts out = RentalPricing::openingAmounts(in);
        QCOMPARE(out.count, count);
        // unitPrice and rent are dereferenced directly, so every row here must expect both to be
        // set.
        QCOMPARE(out.unitPrice->toString(4), Money::parse(expectPrice).toString(4));
        QCOMPARE(out.rent->toString(4), Money::parse(expectRent).toString(4));
        QCOMPARE(out.total.toString(4), Money::parse(expectTotal).toString(4));
    }

    void rentAsAmountOverNoDaysClearsThePrice()
    {
        // A fixed rent over an end that lies before its begin gives 0 chargeable days, and no unit
        // price is derived. The total is still the fixed rent of 100, since no deposit is set.
        OpeningInput in;
        in.rentAsAmount = true;
        in.rent = m("100");
        in.begin = at("2026-05-02 09:00");
        in.end = at("2026-05-01 09:00");   // before the begin: no chargeable day
        const OpeningAmounts out = RentalPricing::openingAmounts(in);
        QCOMPARE(out.count, 0);
        QVERIFY(!out.unitPrice);
        QCOMPARE(out.total, m("100"));
    }

    // The proposal when the return time is entered or corrected.
    void proposalOnReturn_data()
    {
        // All rows share the begin 2026-05-01 09:00 that proposalOnReturn sets. An included value
        // of -1 leaves the included hours and minutes unset. overPrice feeds both the hour and the
        // minute over price.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("rentDue");
        QTest::addColumn<int>("included");
        QTest::addColumn<QString>("overPrice");
        QTest::addColumn<int>("uses");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<int>("measure");
        const int day = int(Mode::Day), hour = int(Mode::Hour), minute = int(Mode::Minute), use = int(Mode::Use);
        // The period begins 2026-05-01 09:00.
        QTest::newRow("day: 5 days of 3") << day << "50" << "150" << 0 << "" << 0 << "2026-05-06 09:00" << "250" << "100" << 5;
        // The day rows' rent due is 3 days × 50 = 150. Back after 2 days, the actual rent drops to
        // 100 and the overdue is -50, so an early return gives a negative overdue.
        QTest::newRow("day: back after 2") << day << "50" << "150" << 0 << "" << 0 << "2026-05-03 09:00" << "100" << "-50" << 2;
        // 09:01 on the fourth day measures 4 days: 4 × 50 = 200, which is 50 over the rent due.
        QTest::newRow("day: a minute late is a day") << day << "50" << "150" << 0 << "" << 0 << "2026-05-04 09:01" << "200" << "50" << 4;
        QTest::newRow("day: on time") << day << "50" << "150" << 0 << "" << 0 << "2026-05-04 09:00" << "150" << "0" << 3;
        // A return before the begin measures 0 days, yet the actual rent stays at the 150 due and
        // nothing is overdue.
        QTest::newRow("day: before the begin") << day << "50" << "150" << 0 << "" << 0 << "2026-05-01 08:00" << "150" << "0" << 0;
        // The base price of 20 covers the 2 included hours, and each further started hour costs 8.
        // 09:00 to 14:00 is 5 hours, so 20 + 3 × 8 = 44 and the overdue is 24.
        QTest::newRow("hour: 5 of 2") << hour << "20" << "20" << 2 << "8" << 0 << "2026-05-01 14:00" << "44" << "24" << 5;
        // Two hours and one minute are measured as 3 hours: 20 + 8 = 28.
        QTest::newRow("hour: a minute over 2") << hour << "20" << "20" << 2 << "8" << 0 << "2026-05-01 11:01" << "28" << "8" << 3;
        // An hour and a half is measured as 2 hours, still within the included hours, so only the
        // base price is due.
        QTest::newRow("hour: within, corrected") << hour << "20" << "20" << 2 << "8" << 0 << "2026-05-01 10:30" << "20" << "0" << 2;
        // With no included hours, 3 hours cost 36 = 20 + 2 × 8, as if the base price covered the
        // first hour.
        QTest::newRow("hour: no included hours") << hour << "20" << "20" << -1 << "8" << 0 << "2026-05-01 12:00" << "36" << "16" << 3;
        // 45 minutes with 30 included and 0.2 per minute over: 5 + 15 × 0.2 = 8, so the overdue is
        // 3.
        QTest::newRow("minute: 45 of 30") << minute << "5" << "5" << 30 << "0.2" << 0 << "2026-05-01 09:45" << "8" << "3" << 45;
        QTest::newRow("minute: exactly 30") << minute << "5" << "5" << 30 << "0.2" << 0 << "2026-05-01 09:30" << "5" << "0" << 30;
        // Per use ignores the return time: the actual rent is the 45 due and nothing is overdue.
        QTest::newRow("per use: the rent due") << use << "15" << "45" << 0 << "" << 3 << "2026-05-03 09:00" << "45" << "0" << 0;
    }
    void proposalOnReturn()
    {
        QFETCH(int, mode);
        QFETCH(QString, unitPrice);
        QFETCH(QString, rentDue);
        QFETCH(int, included);
        QFETCH(QString, overPrice);
        QFETCH(int, uses);
        QFETCH(QString, returned);
        QFETCH(QString, actual);
        QFETCH(QString, overdue);
        QFETCH(int, measure);
        Terms t;
        t.mode = Mode(mode);
        t.unitPrice = Money::parse(unitPrice);
        t.rentDue = Money::parse(rentDue);
        // Only a non-negative included value is stored, so -1 leaves both optionals empty.
        if (included >= 0) {
            t.includedHours = included;
            t.includedMinutes = included;
        }
        t.hourOverPrice = t.minuteOverPrice = Money::parse(overPrice);
        if (uses) t.uses = uses;
        t.begin = at("2026-05-01 09:00");
        const Proposal p = proposeOnReturn(t, at(returned.toLatin1().constData()));
        QCOMPARE(p.actualRent.toString(4), Money::parse(actual).toString(4));
        QCOMPARE(p.overdue.toString(4), Money::parse(overdue).toString(4));
        // The used measure is picked to match the mode; Use mode has no measure to compare.
        const int used = t.mode == Mode::Hour ? p.used.hours : t.mode == Mode::Minute ? p.used.minutes : p.used.days;
        if (t.mode != Mode::Use) QCOMPARE(used, measure);
    }

    void typedOverdueMakesTheActualRent()
    {
        // In Hour mode a typed overdue is added to the rent due (20 + 30 = 50), and no overdue
        // keeps the 20. In Use mode the overdue is not added, and the actual rent stays at the 45
        // due.
        Terms t;
        t.mode = Mode::Hour;
        t.unitPrice = t.rentDue = m("20");
        QCOMPARE(actualRentForOverdue(t, m("30")), m("50"));
        QCOMPARE(actualRentForOverdue(t, std::nullopt), m("20"));
        t.mode = Mode::Use;
        t.rentDue = m("45");
        QCOMPARE(actualRentForOverdue(t, m("30")), m("45"));
    }

    void totalMayGoNegative()
    {
        // The seven amounts fill Charges' fields in declaration order. With these values the
        // expected total is -35.5, so total() keeps a negative result instead of stopping at zero.
        Charges c{m("44"), m("100"), m("3.5"), m("10"), m("5"), m("2"), m("200")};
        QCOMPARE(c.total(), m("-35.5"));
    }

    void modeTexts()
    {
        // Each mode's text must read back as the same mode. Empty text falls back to Day, and the
        // per-use text is still recognized with spaces around it.
        for (Mode mode : {Mode::Day, Mode::Hour, Mode::Minute, Mode::Use}) QCOMPARE(modeFromText(modeText(mode)), mode);
        QCOMPARE(modeFromText(QString()), Mode::Day);
        QCOMPARE(modeFromText(QStringLiteral(" 按次 ")), Mode::Use);
    }
};

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, as these checks use no widgets.
QTEST_GUILESS_MAIN(TestRentalPricing)
#include "tst_rentalpricing.moc"

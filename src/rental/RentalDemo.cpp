/*
 * Fills a database with sample rental orders, one in each state and billing mode, inside one
 * transaction that commits only after every step has run. fillRentalDemo first makes sure each
 * sample vehicle has a row and prices. It then drives a Demo object through the same service calls
 * the screens use: open prices and saves an order, takeDeposit and takeRent write a cash-journal
 * row and apply the collection together, settle records the return and, optionally, the
 * settlement, and refund pays deposit back. Demo reads the hour-aligned server time, the store and
 * the cash and bank accounts once at construction, and counts the journal rows it writes.
 */
#include "rental/RentalDemo.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/RentalService.h"

using namespace RentalService;
using RentalPricing::Mode;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

// One sample vehicle: plate and name, then its prices as decimal text, bound in order to the
// deposit, day, per-use, hour, hour-over, minute and minute-over price columns.
struct DemoVehicle {
    const char *plate, *name;
    const char *deposit, *day, *use, *hour, *hourOver, *minute, *minuteOver;
};

// The vehicle with its prices in every mode; prices the vehicle lacks are
// filled in, the others kept.
void ensureVehicle(const Database &db, qint64 store, const DemoVehicle &v)
{
    // A vehicle row is added only when no row has this plate; an existing row keeps its name, type
    // and store.
    const QString plate = QString::fromUtf8(v.plate);
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo WHERE CarCPH = ?"), {plate}).toInt() == 0)
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, CarType, DepartID, CarFlag, InputMan) VALUES (?, ?, 1, ?, 0, 'ADMIN')"),
                  {plate, QString::fromUtf8(v.name), store});
    const auto money = [](const char *t) { return QVariant::fromValue(Money::parse(QString::fromLatin1(t))); };
    // COALESCE keeps every price already set and writes the sample price only where the column is
    // NULL; the included hours default to 2 and the included minutes to 30 in the same way.
    Sql::exec(db, QStringLiteral("UPDATE CarListInfo SET YajinMoneys = COALESCE(YajinMoneys, ?), DuanzuMoneys = COALESCE(DuanzuMoneys, ?), "
                                 "CarNumPrice = COALESCE(CarNumPrice, ?), CarHourPrice = COALESCE(CarHourPrice, ?), HourBegin = COALESCE(HourBegin, 2), "
                                 "HourCaoPrice = COALESCE(HourCaoPrice, ?), CarMinPrice = COALESCE(CarMinPrice, ?), MinBegin = COALESCE(MinBegin, 30), "
                                 "MinCaoPrice = COALESCE(MinCaoPrice, ?) WHERE CarCPH = ?"),
              {money(v.deposit), money(v.day), money(v.use), money(v.hour), money(v.hourOver), money(v.minute), money(v.minuteOver), plate});
}

struct Customer {
    QString code, name, phone;
};

// An unknown code gives an empty customer code with the walk-in name and a fixed phone, so orders
// still open when the demo customers are missing.
Customer customer(const Database &db, const char *code)
{
    const auto rows = Sql::rows(db, QStringLiteral("SELECT CustomCode, CustomName, CustomTel FROM CustomInfo WHERE CustomCode = ?"),
                                {QString::fromLatin1(code)});
    if (rows.isEmpty()) return {QString(), QStringLiteral("散客"), QStringLiteral("13800000000")};
    return {rows.first().value(0).toString(), rows.first().value(1).toString(), rows.first().value(2).toString()};
}

class Demo {
public:
    explicit Demo(const Database &db) : m_db(db), m_now(db.serverNow())
    {
        // Minutes and seconds are dropped, e.g. 14:37:12 becomes 14:00, so every time from at()
        // falls on a whole hour.
        m_now = QDateTime(m_now.date(), QTime(m_now.time().hour(), 0));
        // The store is the lowest DepartID with DepartFlag 0; when there is none, the NULL minimum
        // reads as 0.
        m_store = Sql::scalar(db, QStringLiteral("SELECT MIN(DepartID) FROM Department WHERE DepartFlag = 0")).toLongLong();
        // The cash and bank accounts are the lowest KemuID with KemuFlag 2 and 3; either stays a
        // null QVariant when no such row exists, and a null bank turns off the split in journal().
        m_cash = Sql::scalar(db, QStringLiteral("SELECT MIN(KemuID) FROM CanshuInit WHERE KemuFlag = 2"));
        m_bank = Sql::scalar(db, QStringLiteral("SELECT MIN(KemuID) FROM CanshuInit WHERE KemuFlag = 3"));
    }

    qint64 store() const { return m_store; }
    // Offsets in hours from the aligned now, e.g. at(-24) is yesterday at the same whole hour.
    QDateTime at(int hoursFromNow) const { return m_now.addSecs(qint64(hoursFromNow) * 3600); }

    // Opens an order priced from its vehicle (the customer's discount
    // applied) over [begin, begin + length).
    qint64 open(const char *plate, const char *customerCode, Mode mode, const QDateTime &begin, const QDateTime &end, int uses = 1)
    {
        const std::optional<VehicleInfo> v = lookupVehicle(m_db, QString::fromUtf8(plate));
        const Customer c = customer(m_db, customerCode);
        // Prices are looked up with the customer's code, so a customer discount changes the unit
        // price and with it the rent.
        const RentalPricing::UnitPrices prices = priceVehicle(m_db, *v, mode, c.code, true);
        RentalPricing::OpeningInput in;
        in.mode = mode;
        in.unitPrice = prices.unitPrice;
        in.deposit = v->deposit;
        in.uses = uses;
        in.begin = begin;
        in.end = end;
        const RentalPricing::OpeningAmounts amounts = RentalPricing::openingAmounts(in);

        Record r(&Rental::carRepInfo());
        r.setValue(QStringLiteral("DepartID"), m_store);
        // The order date comes before the rental start: a start already in the past dates the
        // order ten minutes before it, otherwise it is dated now.
        r.setValue(QStringLiteral("CarDate"), begin < m_now ? begin.addSecs(-600) : m_now);
        r.setValue(QStringLiteral("InfoCome"), QStringLiteral("门店"));
        r.setValue(QStringLiteral("CustomCode"), c.code);
        r.setValue(QStringLiteral("UserName"), c.name);
        r.setValue(QStringLiteral("MobilePhone"), c.phone);
        r.setValue(QStringLiteral("ZhengjianType"), QStringLiteral("身份证"));
        r.setValue(QStringLiteral("CarCPH"), v->plate);
        r.setValue(QStringLiteral("CarName"), v->name);
        r.setValue(QStringLiteral("CarPmtype"), v->typeName);
        r.setValue(QStringLiteral("QixianType"), RentalPricing::modeText(mode));
        r.setValue(QStringLiteral("CarBeginDate"), begin);
        r.setValue(QStringLiteral("CarEndDate"), end);
        r.setValue(QStringLiteral("CarDayPrice"), QVariant::fromValue(prices.unitPrice));
        if (prices.includedHours) r.setValue(QStringLiteral("UsHourBegin"), *prices.includedHours);
        if (prices.hourOverPrice) r.setValue(QStringLiteral("UsHourCaoPrice"), QVariant::fromValue(*prices.hourOverPrice));
        if (prices.includedMinutes) r.setValue(QStringLiteral("UsMinBegin"), *prices.includedMinutes);
        if (prices.minuteOverPrice) r.setValue(QStringLiteral("UsMinCaoPrice"), QVariant::fromValue(*prices.minuteOverPrice));
        // Only per-use orders store a use count.
        if (mode == Mode::Use) r.setValue(QStringLiteral("UsCarNumber"), uses);
        r.setValue(QStringLiteral("YajinMoneys"), QVariant::fromValue(v->deposit));
        r.setValue(QStringLiteral("ZujinMoneys"), QVariant::fromValue(*amounts.rent));
        r.setValue(QStringLiteral("KDSumMoney"), QVariant::fromValue(amounts.total));
        r.setValue(QStringLiteral("JSMan"), QStringLiteral("0001"));
        r.setValue(QStringLiteral("YewuMan"), QStringLiteral("0001"));
        // The record goes through the order save procedure, which returns the new order's id.
        return P_RepZulinInfoSave(m_db, {r, true}, kAdmin).id;
    }

    // The deposit and the rent as the receipt dialog takes them: the journal
    // row and the order's update in one transaction.
    void takeDeposit(qint64 id)
    {
        // The order is reloaded so that the journal row carries its stored number, customer and
        // store.
        const Record o = *load(m_db, id);
        // The journal row is written first because its number goes with the collection; both run
        // in one transaction, so neither is kept alone.
        inTransaction(m_db, [&] {
            const QString number = journal(o, QStringLiteral("租赁收押金"), o.money(QStringLiteral("YajinMoneys")), true);
            applyDepositCollection(m_db, id, o.money(QStringLiteral("YajinMoneys")), number, kAdmin);
        });
    }
    void takeRent(qint64 id, Money amount)
    {
        const Record o = *load(m_db, id);
        // Rent is taken entirely in cash: this journal row is never split.
        inTransaction(m_db, [&] { applyRentCollection(m_db, id, amount, journal(o, QStringLiteral("租赁收款"), amount, false), kAdmin); });
    }

    // Return and settlement with the proposed charges; a settlement time
    // settles it, collecting what is owed and refunding `refund`.
    void settle(qint64 id, const QDateTime &returned, bool settled, Money damage, Money refund)
    {
        const Record o = *load(m_db, id);
        // The proposal gives the rent actually due and the overdue amount for this return time,
        // from the order's own terms.
        const RentalPricing::Proposal p = RentalPricing::proposeOnReturn(termsOf(o), returned);

        SettlementRequest s;
        s.orderId = id;
        s.returnTime = returned;
        s.returnMan = QStringLiteral("0001");
        s.actualRent = p.actualRent;
        s.overdue = p.overdue;
        if (!damage.isZero()) {
            s.damage = damage;
            s.damageInfo = QStringLiteral("挡泥板划伤");
        }
        s.returnNote = QStringLiteral("车辆已检查");
        if (settled) {
            // The total here is only rent plus damage, and every other charge stays empty. What is
            // owed subtracts what was already collected, with NULL counting as zero: rent 180,
            // damage 30 and 135 collected leave 75 owed.
            const Money total = RentalPricing::Charges{p.actualRent, damage, {}, {}, {}, {}, {}}.total();
            const Money owed = total - (o.isNull(QStringLiteral("SumShoukMoney")) ? Money() : o.money(QStringLiteral("SumShoukMoney")));
            s.collectedNow = owed;
            s.refundedNow = refund;
            // Settled fifteen minutes after the return.
            s.settleTime = returned.addSecs(900);
            s.settler = QStringLiteral("0002");
            s.settleNote = QStringLiteral("结清");
            inTransaction(m_db, [&] {
                // One journal row carries the net of collection and refund. With 75 owed and 200
                // refunded, it is a row of -125. No row is written when the two cancel out.
                if (!(owed - refund).isZero()) journal(o, QStringLiteral("租赁结算收款"), owed - refund, false);
                P_RepZulinInfoSave_HCJiesuan(m_db, s, kAdmin);
            });
        } else {
            // Without settlement, only the return is recorded and no journal row is written.
            P_RepZulinInfoSave_HCJiesuan(m_db, s, kAdmin);
        }
    }

    void refund(qint64 id, Money amount, const QDate &day)
    {
        const Record o = *load(m_db, id);
        RefundRequest r;
        r.orderId = id;
        r.amount = amount;
        r.refundDate = day;
        r.refunder = QStringLiteral("0002");
        r.note = QStringLiteral("退还剩余押金");
        inTransaction(m_db, [&] {
            // The refund is journaled as a negative cash amount, in the same transaction as the
            // refund save.
            journal(o, QStringLiteral("租赁退押金"), -amount, false);
            P_RepZulinInfoSave_Tuiya(m_db, r, kAdmin);
        });
    }

private:
    // One journal row of the order, in cash (or split over cash and the bank
    // account) as the receipt dialog writes it.
    QString journal(const Record &o, const QString &title, Money amount, bool split)
    {
        // Numbers run SK-DEMO-0001, SK-DEMO-0002 and so on, counting the journal rows of this Demo
        // object.
        const QString number = QStringLiteral("SK-DEMO-%1").arg(++m_journal, 4, 10, QLatin1Char('0'));
        // A split puts 40% on the bank account, rounded to cents, and the rest in cash: 500 gives
        // 200.00 to the bank and 300.00 in cash. Without a bank account, everything is cash.
        const Money bank = split && !m_bank.isNull() ? (amount * Money::parse(QStringLiteral("0.4"))).rounded(2) : Money();
        const Money cash = amount - bank;
        // BankID and BankMoney stay NULL when there is no bank part; SyDate is the server time of
        // writing, not the order's times.
        Sql::exec(m_db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, FixNum, CarCode, CustomCode, UserName, DepartID, SyMan, InputMan, "
                                       "SyDate, SumMoneys, CashID, CashMoney, BankID, BankMoney, ComeNote, DanJucode) "
                                       "VALUES (0, 0, ?, ?, ?, ?, ?, 'ADMIN', 'ADMIN', ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {o.key(), o.text(QStringLiteral("CarCode")), o.value(QStringLiteral("CustomCode")), o.text(QStringLiteral("UserName")),
                   o.value(QStringLiteral("DepartID")), m_db.serverNow(), QVariant::fromValue(amount), m_cash, QVariant::fromValue(cash),
                   bank.isZero() ? QVariant() : m_bank, bank.isZero() ? QVariant() : QVariant::fromValue(bank), title, number});
        return number;
    }

    Database m_db;
    QDateTime m_now;
    qint64 m_store = 0;
    QVariant m_cash, m_bank;
    int m_journal = 0;
};

Money yuan(const char *t) { return Money::parse(QString::fromLatin1(t)); }

} // namespace

void fillRentalDemo(const Database &db)
{
    // Everything below is written in this one transaction and committed at the end.
    TransactionGuard tx(db);
    Demo d(db);
    const DemoVehicle vehicles[] = {
        {"浙A-E1001", "城市通勤电动自行车", "500", "45", "15", "20", "8", "5", "0.2"},
        {"浙A-E1002", "城市通勤电动自行车", "500", "45", "15", "20", "8", "5", "0.2"},
        {"浙A-E2001", "长续航电动自行车", "800", "60", "20", "25", "10", "6", "0.25"},
        {"PH-0001", "十寸平衡车", "300", "30", "10", "15", "6", "3", "0.1"},
        {"PH-0002", "十寸平衡车", "300", "30", "10", "15", "6", "3", "0.1"},
    };
    // Missing prices are filled on each vehicle before any order is priced from it.
    for (const DemoVehicle &v : vehicles) ensureVehicle(db, d.store(), v);

    // Open: by the day from tomorrow, nothing taken yet.
    d.open("浙A-E1001", "KH0001", Mode::Day, d.at(24), d.at(24 + 72));

    // Picked up and running: by the hour, deposit and rent taken.
    const qint64 running = d.open("PH-0001", "KH0002", Mode::Hour, d.at(-1), d.at(3));
    d.takeDeposit(running);
    // The rent collected equals the rent the order stored, so nothing remains owed.
    d.takeRent(running, load(db, running)->money(QStringLiteral("ZujinMoneys")));

    // Overdue: by the day, should have come back yesterday.
    const qint64 overdue = d.open("浙A-E2001", "KH0003", Mode::Day, d.at(-5 * 24), d.at(-24));
    d.takeDeposit(overdue);
    d.takeRent(overdue, load(db, overdue)->money(QStringLiteral("ZujinMoneys")));

    // Returned, not settled: by the minute, back an hour ago.
    const qint64 back = d.open("PH-0002", "KH0001", Mode::Minute, d.at(-3), d.at(-2));
    d.takeDeposit(back);
    // Returned 50 minutes after the start, ten minutes before the booked end, and not settled.
    d.settle(back, d.at(-3).addSecs(50 * 60), false, {}, {});

    // Settled a day late with damage; 200 of the deposit refunded, the rest kept for now.
    const qint64 partly = d.open("浙A-E1002", "KH0004", Mode::Day, d.at(-10 * 24), d.at(-7 * 24));
    d.takeDeposit(partly);
    d.takeRent(partly, load(db, partly)->money(QStringLiteral("ZujinMoneys")));
    // Returned one day after the booked end, with 30 of damage; 200 of the deposit goes back at
    // settlement.
    d.settle(partly, d.at(-6 * 24), true, yuan("30"), yuan("200"));

    // Settled per use; the deposit refunded in two parts, all of it.
    const qint64 full = d.open("浙A-E1001", "KH0005", Mode::Use, d.at(-8 * 24), d.at(-8 * 24 + 6), 2);
    d.takeDeposit(full);
    // Two uses, returned an hour before the booked end; 100 of the deposit goes back at
    // settlement.
    d.settle(full, d.at(-8 * 24 + 5), true, {}, yuan("100"));
    // The second refund, on the next day, pays back SyYajinMoney as it stands after the
    // settlement.
    d.refund(full, load(db, full)->money(QStringLiteral("SyYajinMoney")), d.at(-7 * 24).date());

    // Void: booked for next week and cancelled.
    const qint64 cancelled = d.open("浙A-E1002", "KH0002", Mode::Day, d.at(7 * 24), d.at(9 * 24));
    // Voided inside the same transaction, before the commit.
    changeState(db, cancelled, StateChange::Void, kAdmin);
    tx.commit();
}

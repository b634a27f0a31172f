/*
 * Fills a fresh database with a made-up shop, one module per area, run by order value: stores with
 * staff, accounts and warehouses (10), customers with top-ups (20), vehicles (30), rental orders
 * (40), vehicle documents (50), text messages (60), and goods with stock (70). Each generate()
 * reads what earlier modules left in the Context (stores, customers, vehicles), so the order
 * values must keep that sequence. Keys come from ctx.nextId, document numbers from ctx.number, and
 * money from ctx.journal, which also keeps the account totals and the customers' movements. Every
 * value comes from the Context's single random stream, so adding, removing or reordering a draw
 * shifts every later value for the same seed.
 */
#include "admin/GeneratorModules.h"
#include "db/Sql.h"
#include "rental/RentalPricing.h"

#include <algorithm>

namespace Generator {

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
const QVariant kNull;

QVariant money(const Money &m) { return QVariant::fromValue(m); }
// Zero amounts go in as NULL. This is used for columns such as overdue or damage money that stay
// empty when nothing was charged.
QVariant moneyOrNull(const Money &m) { return m.isZero() ? kNull : QVariant::fromValue(m); }
Money yuan(qint64 whole) { return Money::fromInt(whole); }
Money cents(qint64 c) { return Money::fromUnits(c * 100); }

// Draws a surname and one given character, and in 60% of cases a second one, so names are two or
// three characters long. The lists are static and built once.
QString personName(Context &ctx)
{
    static const QStringList surnames = QString::fromUtf8("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗").split(QLatin1Char(' '));
    static const QStringList given = QString::fromUtf8("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 华 鹏 婷").split(QLatin1Char(' '));
    QString n = ctx.pick(surnames) + ctx.pick(given);
    if (ctx.chance(0.6)) n += ctx.pick(given);
    return n;
}

// ---- stores, staff, accounts, warehouses

class StoresModule : public Module {
public:
    QString name() const override { return QStringLiteral("门店与员工"); }
    int order() const override { return 10; }
    void generate(Context &ctx) override
    {
        static const QStringList places = QString::fromUtf8("城北 城南 城东 城西 滨江 西湖 萧山 余杭 临平 钱塘").split(QLatin1Char(' '));
        BulkInsert staff(ctx.db, QStringLiteral("DepartPeson"),
                         {QStringLiteral("C_code"), QStringLiteral("C_name"), QStringLiteral("DepartID"), QStringLiteral("C_sex"),
                          QStringLiteral("C_addtel"), QStringLiteral("UserClass"), QStringLiteral("I_signed"), QStringLiteral("OnWorkDate"),
                          QStringLiteral("BasicSalary")});
        // Each store writes its Department row, its staff, a cash and a bank account, and a
        // warehouse. The Store with all four ids is appended to ctx.stores only at the end of the
        // iteration.
        for (int i = 0; i < ctx.sizes.stores; ++i) {
            Store s;
            // The first ten stores take a place name as it stands. Later ones reuse the list with
            // a round number appended: i = 12 gives places[2] followed by "2".
            const QString place = i < places.size() ? places.at(i) : places.at(i % places.size()) + QString::number(i / places.size() + 1);
            const QString name = place + QStringLiteral("门店");
            // Stores are written one by one with Sql::exec rather than BulkInsert. Their ids come
            // from nextId, and the Paths value ",id," is built from that id.
            s.id = ctx.nextId(QStringLiteral("Department"), QStringLiteral("DepartID"));
            Sql::exec(ctx.db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, PersonFZR, Telephone, DepartFlag, Paths) "
                                             "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                      {s.id, QStringLiteral("MD%1").arg(i + 1, 2, 10, QLatin1Char('0')), name, personName(ctx),
                       QStringLiteral("0571-8800%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral(",%1,").arg(s.id)});
            for (int k = 0; k < ctx.sizes.staffPerStore; ++k) {
                const QString code = QStringLiteral("Y%1%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(k + 1, 2, 10, QLatin1Char('0'));
                // Codes are Y, a two-digit store and a two-digit staff number, so store 1's second
                // staff is Y0102. In the class rule below, the k == 0 test comes first. With one
                // staff per store that person is a manager (7). With two staff the second is a
                // mechanic (8) and there are no clerks.
                s.staff << code;
                // The first of a store is its manager, then counter clerks, the last a mechanic.
                const int userClass = k == 0 ? (1 | 2 | 4) : k + 1 == ctx.sizes.staffPerStore ? 8 : (1 | 2);
                // The hire date falls 30 to 900 days before the period starts. The basic salary is
                // 3000 to 5000 in steps of 500.
                staff.add({code, personName(ctx), s.id, ctx.chance(0.5) ? QStringLiteral("男") : QStringLiteral("女"),
                           QStringLiteral("1370%1%2").arg(i + 1, 3, 10, QLatin1Char('0')).arg(k + 1, 4, 10, QLatin1Char('0')), userClass, 1,
                           ctx.first.addDays(-ctx.between(30, 900)), money(yuan(3000 + 500 * ctx.below(5)))});
            }
            // The two consecutive nextId calls give the cash and bank accounts adjacent keys. Both
            // rows are written in the single statement below.
            s.cashAccount = ctx.nextId(QStringLiteral("CanshuInit"), QStringLiteral("KemuID"));
            s.bankAccount = ctx.nextId(QStringLiteral("CanshuInit"), QStringLiteral("KemuID"));
            const Money cashInit = yuan(2000), bankInit = yuan(50000);
            Sql::exec(ctx.db, QStringLiteral("INSERT INTO CanshuInit (KemuID, KemuCode, KemuName, KemuFlag, TypeID, InitMoney) VALUES "
                                             "(?, ?, ?, 2, 1, ?), (?, ?, ?, 3, 2, ?)"),
                      {s.cashAccount, QStringLiteral("XJ%1").arg(i + 1, 2, 10, QLatin1Char('0')), name + QStringLiteral("现金"), money(cashInit),
                       s.bankAccount, QStringLiteral("YH%1").arg(i + 1, 2, 10, QLatin1Char('0')), name + QStringLiteral("银行基本户"),
                       money(bankInit)});
            // The opening amounts are kept in the Context. The header's account balances are the
            // opening plus receipts minus payments, and the journal rows then move these accounts.
            ctx.accountInit[s.cashAccount] = cashInit;
            ctx.accountInit[s.bankAccount] = bankInit;
            // Each store's warehouse id is kept in its Store. Stock documents and the stock
            // balances later point at it.
            s.warehouse = ctx.nextId(QStringLiteral("YansecimaKf"), QStringLiteral("StoreID"));
            Sql::exec(ctx.db, QStringLiteral("INSERT INTO YansecimaKf (StoreID, TypeCode, TypeName, ZTFlags, TypeFlags) VALUES (?, ?, ?, 0, 2)"),
                      {s.warehouse, QStringLiteral("K%1").arg(i + 1, 2, 10, QLatin1Char('0')), name + QStringLiteral("仓库")});
            ctx.stores << s;
        }
        // Staff rows may still be pending in the batch, so finish() must run before the module
        // ends.
        staff.finish();
    }
};

// ---- customers with their top-ups and points exchanges

class CustomersModule : public Module {
public:
    QString name() const override { return QStringLiteral("客户"); }
    int order() const override { return 20; }
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("CustomInfo"),
                        {QStringLiteral("CustomID"), QStringLiteral("CustomCode"), QStringLiteral("CustomName"), QStringLiteral("CustomSex"),
                         QStringLiteral("DepartID"), QStringLiteral("CustomTel"), QStringLiteral("Zhengjian"), QStringLiteral("ZhengjianCode"),
                         QStringLiteral("BirthDate"), QStringLiteral("InitJifen"), QStringLiteral("DanJifen"), QStringLiteral("InitMoneys"),
                         QStringLiteral("DanMoneys"), QStringLiteral("CustomFlag"), QStringLiteral("InputMan"), QStringLiteral("InPutDate")});
        const int n = ctx.sizes.customers;
        // The Customer entries pushed into ctx.customers hold the balance and points as the
        // top-ups leave them. The rental module later reads and changes them through the journal.
        ctx.customers.reserve(n);
        for (int i = 0; i < n; ++i) {
            Customer c;
            c.id = ctx.nextId(QStringLiteral("CustomInfo"), QStringLiteral("CustomID"));
            c.code = QStringLiteral("KH%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            c.name = personName(ctx);
            // 37 is prime to 10^8: every customer has a telephone of their own.
            c.tel = QStringLiteral("139%1").arg((qint64(i + 1) * 37) % 100000000, 8, 10, QLatin1Char('0'));
            // The telephone above gives customer i+1 the prefix 139 and eight digits of (i+1)×37,
            // so the first is 13900000037. The home store is drawn uniformly over all stores.
            c.store = ctx.below(int(ctx.stores.size()));
            // One in ten customers starts with an opening balance of 50 to 500 in steps of 50. One
            // in five starts with 10 to 300 opening points. These opening values are also the
            // starting point of c.balance and c.points.
            const Money init = ctx.chance(0.1) ? yuan(50 * ctx.between(1, 10)) : Money();
            const Money initPoints = ctx.chance(0.2) ? yuan(ctx.between(10, 300)) : Money();
            c.balance = init;
            c.points = initPoints;
            // The registration day lies between a third of the period before its start and the
            // period's last day. With 90 days the offset from the first day runs from −30 to +59.
            const QDate since = ctx.first.addDays(ctx.below(ctx.sizes.days) - ctx.sizes.days / 3);
            const Store &s = ctx.stores.at(c.store);
            // Top-ups: the money into the stored value, a tenth of it as points.
            if (ctx.chance(0.2)) {
                // One in five customers tops up, one to three times, each on a busy day. The days
                // are not in time order, so lastTopUp keeps the latest of them rather than the
                // last drawn.
                const int k = ctx.between(1, 3);
                for (int t = 0; t < k; ++t) {
                    const QDate day = ctx.busyDay();
                    const QDateTime when = ctx.openingTime(day);
                    const int whole = QVector<int>{100, 200, 300, 500, 1000}.at(ctx.below(5));
                    // The points are a tenth of the money in whole units: a top-up of 500 gives 50
                    // points. Every listed amount divides by ten, so the integer division loses
                    // nothing.
                    const Money amount = yuan(whole), pts = yuan(whole / 10);
                    const QString man = ctx.pick(s.staff);
                    const qint64 xf = ctx.nextId(QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFRecnum"));
                    const QString code = ctx.number(15, day);
                    // The movement row carries the points and balance before the top-up, then the
                    // added points and money. That is why c.balance and c.points are raised only
                    // after the row is added.
                    ctx.movements().add({xf, 1, code, when, c.id, s.id, money(c.points), money(pts), money(c.balance), money(amount), man,
                                         man, when, QStringLiteral("充值")});
                    c.balance += amount;
                    c.points += pts;
                    if (!c.lastTopUp.isValid() || day > c.lastTopUp) c.lastTopUp = day;
                    JournalRow j;
                    j.syType = 1;
                    j.fixNum = xf;
                    j.carCode = code;
                    j.customCode = c.code;
                    j.userName = c.name;
                    j.store = c.store;
                    j.man = man;
                    j.date = when;
                    j.amount = amount;
                    // Four in ten top-ups go entirely through the bank account, the rest in cash.
                    // There is no offset and no customer index, because the movement row was
                    // already written here by hand.
                    if (ctx.chance(0.4)) j.bank = amount;
                    j.comeNote = QStringLiteral("客户充值");
                    ctx.journal(j);
                }
                // Some spend points on a gift.
                if (ctx.chance(0.15) && c.points >= yuan(50)) {
                    // A gift costs 50 points, taken on the day of the latest top-up. The movement
                    // row has the points before and −50, with NULL in the money columns. The
                    // c.points >= 50 test keeps points from going below zero.
                    const QDateTime when = ctx.openingTime(c.lastTopUp);
                    const qint64 xf = ctx.nextId(QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFRecnum"));
                    ctx.movements().add({xf, 2, ctx.number(16, c.lastTopUp), when, c.id, s.id, money(c.points), money(-yuan(50)), kNull,
                                         kNull, ctx.pick(s.staff), kAdmin, when, QStringLiteral("积分兑换 雨衣")});
                    c.points -= yuan(50);
                }
            }
            // The customer row is added after the top-ups, so the current columns carry the final
            // balance and points next to the opening ones. For customer 1 the certificate number
            // is 3301, a year, and 7919 padded to ten digits. The birth date draws its year
            // separately.
            rows.add({c.id, c.code, c.name, ctx.chance(0.55) ? QStringLiteral("男") : QStringLiteral("女"), s.id, c.tel,
                      QStringLiteral("身份证"),
                      QStringLiteral("3301%1%2").arg(1960 + ctx.below(45)).arg(qint64(i + 1) * 7919 % 100000000, 10, 10, QLatin1Char('0')),
                      QDate(1960 + ctx.below(45), 1 + ctx.below(12), 1 + ctx.below(28)), money(initPoints), money(c.points), money(init),
                      money(c.balance), 0, kAdmin, QDateTime(since, QTime(9, 0))});
            ctx.customers << c;
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }
};

// ---- vehicles

class VehiclesModule : public Module {
public:
    QString name() const override { return QStringLiteral("车辆"); }
    int order() const override { return 30; }
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("CarListInfo"),
                        {QStringLiteral("Recnum"), QStringLiteral("CarCPH"), QStringLiteral("CarName"), QStringLiteral("CarType"),
                         QStringLiteral("CarYanse"), QStringLiteral("RanyouType"), QStringLiteral("DepartID"), QStringLiteral("YajinMoneys"),
                         QStringLiteral("DuanzuMoneys"), QStringLiteral("CarHourPrice"), QStringLiteral("HourBegin"),
                         QStringLiteral("HourCaoPrice"), QStringLiteral("CarMinPrice"), QStringLiteral("MinBegin"),
                         QStringLiteral("MinCaoPrice"), QStringLiteral("CarNumPrice"), QStringLiteral("BuyPrice"), QStringLiteral("BuyDate"),
                         QStringLiteral("InPutDate"), QStringLiteral("CarFlag"), QStringLiteral("InputMan")});
        static const QStringList colours = QString::fromUtf8("白色 黑色 红色 蓝色 灰色").split(QLatin1Char(' '));
        for (int i = 0; i < ctx.sizes.vehicles; ++i) {
            Vehicle v;
            // Vehicles go to stores in turn: six vehicles over two stores land in stores 0, 1, 0,
            // 1, 0, 1. The store's vehicle list gets the index the vehicle is about to take in
            // ctx.vehicles.
            v.store = i % int(ctx.stores.size());
            // Three quarters are electric bicycles, three in ten of them the dearer long-range
            // kind. The rest are balance boards, with their own plates and prices.
            v.type = ctx.chance(0.75) ? 1 : 2;
            if (v.type == 1) {
                const bool longRange = ctx.chance(0.3);
                v.plate = QStringLiteral("浙A-E%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                v.name = longRange ? QStringLiteral("长续航电动自行车") : QStringLiteral("城市通勤电动自行车");
                v.deposit = yuan(longRange ? 800 : 500);
                v.dayPrice = yuan(longRange ? 60 : 45);
                v.hourPrice = yuan(10);
                v.minutePrice = cents(50);
                v.usePrice = yuan(15);
            } else {
                v.plate = QStringLiteral("PH-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                v.name = QStringLiteral("十寸平衡车");
                v.deposit = yuan(300);
                v.dayPrice = yuan(30);
                v.hourPrice = yuan(8);
                v.minutePrice = cents(30);
                v.usePrice = yuan(10);
            }
            // The purchase day lies 10 to 400 days before the period. The entry date is the day
            // after.
            const QDate bought = ctx.first.addDays(-ctx.between(10, 400));
            rows.add({ctx.nextId(QStringLiteral("CarListInfo"), QStringLiteral("Recnum")), v.plate, v.name, v.type, ctx.pick(colours), 1,
                      ctx.stores.at(v.store).id, money(v.deposit), money(v.dayPrice), money(v.hourPrice), 2, money(v.hourPrice),
                      money(v.minutePrice), 30, money(v.minutePrice), money(v.usePrice), money(v.type == 1 ? yuan(2600) : yuan(1200)), bought,
                      bought.addDays(1), 0, kAdmin});
            // The index is taken before the append, so it equals the vehicle's position in
            // ctx.vehicles.
            ctx.stores[v.store].vehicles << int(ctx.vehicles.size());
            ctx.vehicles << v;
        }
        rows.finish();
    }
};

// ---- rental orders

class RentalModule : public Module {
public:
    QString name() const override { return QStringLiteral("租赁单"); }
    int order() const override { return 40; }
    void generate(Context &ctx) override
    {
        const QStringList columns = QString::fromLatin1(
            "FixNum CarCode FixType CarDate DepartID InputMan InfoCome DanjuFlags CustomCode UserName MobilePhone ZhengjianType "
            "CarCPH CarName QixianType CarBeginDate CarEndDate CarDayPrice UsCarNumber YajinMoneys ZujinMoneys KDSumMoney YewuMan "
            "JSMan QucheDate HuanCarDate HuanCarMan UsCarDay UsCarHour UsCarMinute ChaoqiMoney ZujinSJMoneys CheshunMoney SumMoneys "
            "SumShoukMoney SumQKMoney LastShouMoney JiesuanDate JiesuanMan YTYajinMoney SyYajinMoney LastYajinMoney TuiyaDate "
            "TuiyaMan YjYajinMoneys PrintNum PrintMan PrintDate CheckMan CheckDate RowVer").split(QLatin1Char(' '));
        BulkInsert rows(ctx.db, QStringLiteral("CarRepInfo"), columns);
        const QDateTime now = ctx.db.serverNow();
        const int n = ctx.sizes.orders;
        QVector<QDateTime> starts;
        starts.reserve(n);
        // All creation times are drawn first and sorted. Order numbers and ids then rise with
        // time, and the per-vehicle freeFrom check sees orders in time order.
        for (int i = 0; i < n; ++i) starts << ctx.openingTime(ctx.busyDay());
        std::sort(starts.begin(), starts.end());
        // Every vehicle starts free from midnight of the day before the period.
        QVector<QDateTime> freeFrom(ctx.vehicles.size(), QDateTime(ctx.first.addDays(-1), QTime(0, 0)));

        for (int i = 0; i < n; ++i) {
            const QDateTime created = starts.at(i);
            const int store = ctx.below(int(ctx.stores.size()));
            const Store &s = ctx.stores.at(store);
            const int ci = ctx.below(int(ctx.customers.size()));
            Customer &c = ctx.customers[ci];
            const QString clerk = ctx.pick(s.staff);
            // Orders of the last days are partly booked ahead.
            QDateTime begin = created;
            // Orders created less than three days before the server's current time are booked one
            // to five days ahead in 20% of cases.
            if (created.daysTo(now) < 3 && ctx.chance(0.2)) begin = created.addDays(ctx.between(1, 5));

            const double m = ctx.unit();
            // The rental mode is split 70% day, 15% hour, 8% minute and 7% use. The use mode
            // always spans one day, with count as the number of uses.
            const RentalPricing::Mode mode = m < 0.7 ? RentalPricing::Mode::Day
                                             : m < 0.85 ? RentalPricing::Mode::Hour
                                             : m < 0.93 ? RentalPricing::Mode::Minute
                                                        : RentalPricing::Mode::Use;
            int count = 1;
            qint64 lengthSecs = 0;
            switch (mode) {
            case RentalPricing::Mode::Day: count = ctx.chance(0.1) ? ctx.between(5, 10) : ctx.between(1, 4); lengthSecs = count * 86400LL; break;
            case RentalPricing::Mode::Hour: count = ctx.between(1, 6); lengthSecs = count * 3600LL; break;
            case RentalPricing::Mode::Minute: count = ctx.between(20, 120); lengthSecs = count * 60LL; break;
            default: count = ctx.between(1, 3); lengthSecs = 86400; break;
            }
            const QDateTime end = begin.addSecs(lengthSecs);

            // A free vehicle of the store; none free: the customer books ahead.
            int vi = -1;
            // At most six random vehicles of the store are tried. A vehicle is free when its
            // freeFrom is at or before the rental's begin. With no hit, the order becomes a
            // reservation on some vehicle of the store. Another 2% become reservations anyway.
            for (int t = 0; t < 6 && !s.vehicles.isEmpty(); ++t) {
                const int cand = ctx.pick(s.vehicles);
                if (freeFrom.at(cand) <= begin) { vi = cand; break; }
            }
            const bool reservation = vi < 0 || ctx.chance(0.02);
            if (vi < 0) vi = ctx.pick(s.vehicles);
            const Vehicle &v = ctx.vehicles.at(vi);
            // The rent is the mode's unit price times the count. A long-range bicycle rented for 3
            // days costs 60 × 3 = 180.
            const Money unit = mode == RentalPricing::Mode::Day ? v.dayPrice
                               : mode == RentalPricing::Mode::Hour ? v.hourPrice
                               : mode == RentalPricing::Mode::Minute ? v.minutePrice
                                                                      : v.usePrice;
            const Money rent = unit * qint64(count);
            const QString number = ctx.number(1, created.date());
            const qint64 id = ctx.nextId(QStringLiteral("CarRepInfo"), QStringLiteral("FixNum"));

            Order o;
            o.flags = 0;
            o.deposit = v.deposit;
            o.sumMoneys = rent;
            if (reservation) {
                // Reservations hold no vehicle and no money here: taken up
                // (sealed) or given up (void) once their day has passed.
                if (begin < now) o.flags = ctx.chance(0.6) ? 64 : 4;
                o.sumMoneys = Money();
            } else if (ctx.chance(0.02)) {
                // 2% of ordinary orders are voided at once. They hold no vehicle and take no
                // money.
                o.flags = 4;
            } else {
                // The vehicle is first held until four hours past the planned end. settle() then
                // replaces that through the reference, with the actual return plus half an hour,
                // or far in the future while the vehicle is still out.
                freeFrom[vi] = end.addSecs(4 * 3600);
                settle(ctx, o, store, ci, id, number, created, begin, end, now, mode, unit, rent, count, clerk, freeFrom[vi]);
            }
            // Only orders that were neither reservations nor voided, and whose begin has arrived,
            // get a pickup time.
            const bool picked = !reservation && o.flags != 4 && begin <= now;
            const Money debt = o.sumMoneys - o.collected;
            // KDSumMoney is rent plus deposit. Refunded and remaining deposit come from
            // o.refunded. Print columns follow flag 1 and audit columns follow flag 2; audit is
            // set only on settled orders, so settled.addDays(1) always has a valid date. Only
            // reservations carry the 100 deposit in YjYajinMoneys.
            rows.add({id, number, reservation ? 1 : 0, created, s.id, clerk, ctx.chance(0.7) ? QStringLiteral("门店") : QStringLiteral("电话"),
                      o.flags, c.code, c.name, c.tel, QStringLiteral("身份证"), v.plate, v.name, RentalPricing::modeText(mode), begin, end,
                      money(unit), mode == RentalPricing::Mode::Use ? QVariant(count) : kNull, money(v.deposit), money(rent),
                      money(rent + v.deposit), clerk, clerk, picked ? QVariant(begin) : kNull, o.returned.isValid() ? QVariant(o.returned) : kNull,
                      o.returned.isValid() ? QVariant(clerk) : kNull, o.days, o.hours, o.minutes, moneyOrNull(o.overdue),
                      o.returned.isValid() ? money(o.actualRent) : kNull, moneyOrNull(o.damage), money(o.sumMoneys), money(o.collected),
                      money(debt), moneyOrNull(o.lastCollected), o.settled.isValid() ? QVariant(o.settled) : kNull,
                      o.settled.isValid() ? QVariant(o.settler) : kNull, money(o.refunded), money(v.deposit - o.refunded),
                      moneyOrNull(o.refunded), o.refundedAt.isValid() ? QVariant(o.refundedAt) : kNull,
                      o.refundedAt.isValid() ? QVariant(o.settler) : kNull, reservation ? money(yuan(100)) : kNull,
                      (o.flags & 1) ? 1 : 0, (o.flags & 1) ? QVariant(clerk) : kNull,
                      (o.flags & 1) ? QVariant(o.settled.isValid() ? o.settled : created) : kNull,
                      (o.flags & 2) ? QVariant(s.staff.first()) : kNull, (o.flags & 2) ? QVariant(o.settled.addDays(1)) : kNull, 1});
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }

private:
    // One order's state as settle() leaves it. Flag bits 1, 2, 4, 8 and 64 are printed, audited,
    // void, deposit taken and sealed, as the code and its comments use them. The days, hours and
    // minutes fields are QVariants so that they stay NULL until the vehicle is back.
    struct Order {
        int flags = 0;
        Money deposit, sumMoneys, collected, lastCollected, refunded, actualRent, overdue, damage;
        QDateTime returned, settled, refundedAt;
        QString settler;
        QVariant days, hours, minutes;
    };

    // The money of an order that holds its vehicle: deposit, rent at
    // opening, return and settlement with the deposit refund, each with its
    // journal row; the consumption row once settled.
    void settle(Context &ctx, Order &o, int store, int ci, qint64 id, const QString &number, const QDateTime &created,
               const QDateTime &begin, const QDateTime &end, const QDateTime &now, RentalPricing::Mode mode, const Money &unit,
               const Money &rent, int count, const QString &clerk, QDateTime &freeFrom)
    {
        // One JournalRow is reused for every money step of the order. Fields set for an earlier
        // row carry over unless reset: bank is cleared for the rent row, and offset is cleared
        // right after it.
        Customer &c = ctx.customers[ci];
        const Store &s = ctx.stores.at(store);
        JournalRow j;
        j.fixNum = id;
        j.carCode = number;
        j.customCode = c.code;
        j.userName = c.name;
        j.store = store;
        j.man = clerk;
        j.date = created;
        // Nine in ten orders take the deposit at opening and set flag 8. Settlement refunds the
        // deposit only when that flag is set. Four in ten of these deposits go through the bank.
        if (ctx.chance(0.9)) {
            o.flags |= 8;
            j.amount = o.deposit;
            j.bank = ctx.chance(0.4) ? o.deposit : Money();
            j.comeNote = QStringLiteral("租赁收押金");
            ctx.journal(j);
        }
        if (ctx.chance(0.6)) {
            j.amount = rent;
            j.bank = Money();
            // Customers with stored value sometimes pay from it.
            const bool offset = c.lastTopUp.isValid() && created.date() > c.lastTopUp && c.balance >= rent && ctx.chance(0.5);
            // The rent is paid from stored value only if the customer's latest top-up came before
            // the order's day and the balance covers the rent. Passing the customer index lets
            // journal() write the balance movement.
            j.offset = offset ? rent : Money();
            j.comeNote = QStringLiteral("租赁收款");
            ctx.journal(j, ci);
            j.offset = Money();
            o.collected = rent;
            o.lastCollected = rent;
        }

        // Back around the end: a little early or late, sometimes a day late.
        const bool late = ctx.chance(0.05);
        // Five percent come back a day plus up to three hours late. The rest come back between an
        // hour early and two hours late around the planned end.
        const QDateTime returned = end.addSecs(late ? 86400 + ctx.between(0, 180) * 60 : ctx.between(-60, 120) * 60);
        // A return that lies after the server's current time has not happened yet. The order stays
        // open and its vehicle stays held for ten years past the end.
        if (returned > now) {
            freeFrom = QDateTime(end.date().addDays(365 * 10), QTime(0, 0));
            return;
        }
        freeFrom = returned.addSecs(1800);
        o.returned = returned;
        // The minutes used split into days, hours and minutes. For example, 09:00 to 10:30 the
        // next day is 1530 minutes: 1 day, 1 hour and 30 minutes.
        const qint64 used = std::max<qint64>(0, begin.secsTo(returned) / 60);
        o.days = int(used / 1440);
        o.hours = int(used % 1440 / 60);
        o.minutes = int(used % 60);
        o.actualRent = rent;
        if (late) {
            // A late return adds a day's worth of the unit. For day mode that is one more unit,
            // for hour mode 24 units (10 an hour gives 240), for minute mode 1440 units, and for
            // use mode nothing.
            o.overdue = mode == RentalPricing::Mode::Day ? unit
                        : mode == RentalPricing::Mode::Use ? Money()
                        : mode == RentalPricing::Mode::Hour ? unit * qint64(24)
                                                           : unit * qint64(24 * 60);
            o.actualRent = rent + o.overdue;
        }
        Q_UNUSED(count);
        // Three percent pay damage of 20 to 200 in steps of 10. The sum due becomes actual rent
        // plus damage.
        if (ctx.chance(0.03)) o.damage = yuan(ctx.between(2, 20) * 10);
        o.sumMoneys = o.actualRent + o.damage;
        // Returned lately and not yet settled.
        if (returned.daysTo(now) < 10 && ctx.chance(0.2)) return;

        // One in five orders returned less than ten days ago stays unsettled, keeping only the
        // opening rent as collected. The rest are settled 5 to 30 minutes after return by a random
        // staff member of the store.
        o.settled = returned.addSecs(ctx.between(5, 30) * 60);
        o.settler = ctx.pick(s.staff);
        // A few leave a small debt.
        const Money debt = ctx.chance(0.02) ? std::min(o.sumMoneys - o.collected, yuan(20)) : Money();
        // Two percent leave up to 20 unpaid. Settlement nets what is still due against the deposit
        // refund in one journal row. With 180 due, nothing collected yet and a 500 deposit, the
        // row is −320. With the rent already collected, it is −500. A zero net writes no row.
        const Money collectNow = o.sumMoneys - o.collected - debt;
        const bool depositTaken = (o.flags & 8) != 0;
        const bool refundLater = depositTaken && ctx.chance(0.05);
        const Money refundNow = depositTaken && !refundLater ? o.deposit : Money();
        if (!(collectNow - refundNow).isZero()) {
            j.date = o.settled;
            j.man = o.settler;
            j.amount = collectNow - refundNow;
            j.bank = Money();
            j.comeNote = QStringLiteral("租赁结算收款");
            ctx.journal(j);
        }
        o.collected += collectNow;
        if (!collectNow.isZero()) o.lastCollected = collectNow;
        if (!refundNow.isZero()) {
            o.refunded = refundNow;
            o.refundedAt = o.settled;
        } else if (refundLater) {
            // One in twenty taken deposits is refunded one to ten days after settlement, as its
            // own negative row. If that day is still ahead of the current time, the deposit stays
            // unrefunded.
            const QDateTime when = o.settled.addDays(ctx.between(1, 10));
            if (when <= now) {
                j.date = when;
                j.man = o.settler;
                j.amount = -o.deposit;
                j.comeNote = QStringLiteral("租赁退押金");
                ctx.journal(j);
                o.refunded = o.deposit;
                o.refundedAt = when;
            }
        }
        // The customer's consumption row of the settlement.
        const qint64 xf = ctx.nextId(QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFRecnum"));
        // The settlement's consumption movement carries no points or balance values, only the
        // order's sum and its number.
        ctx.movements().add({xf, 0, number, o.settled, c.id, s.id, kNull, kNull, kNull, money(o.sumMoneys), o.settler, o.settler,
                             o.settled, QStringLiteral("租车消费")});
        // Older settled orders are printed, many audited, some sealed.
        const qint64 age = o.settled.daysTo(now);
        // Eight in ten settled orders are printed. Those settled more than 30 days ago are audited
        // in 60% of cases, and of those over 90 days old, 40% are also sealed.
        if (ctx.chance(0.8)) o.flags |= 1;
        if (age > 30 && ctx.chance(0.6)) {
            o.flags |= 2;
            if (age > 90 && ctx.chance(0.4)) o.flags |= 64;
        }
    }
};

// ---- maintenance and charging documents

class VehicleDocumentsModule : public Module {
public:
    QString name() const override { return QStringLiteral("维修保养与充电"); }
    int order() const override { return 50; }
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("CarFuzhuInfo"),
                        {QStringLiteral("Recnum"), QStringLiteral("DanjuType"), QStringLiteral("Danhao"), QStringLiteral("DanDate"),
                         QStringLiteral("CarCPH"), QStringLiteral("DanjuName"), QStringLiteral("BeginDate"), QStringLiteral("DanPrice"),
                         QStringLiteral("DanNumber"), QStringLiteral("DanMoney"), QStringLiteral("DepartID"), QStringLiteral("JsMan"),
                         QStringLiteral("InputMan"), QStringLiteral("InPutDate"), QStringLiteral("DanjuFlag"), QStringLiteral("PrintNum"),
                         QStringLiteral("CheckMan"), QStringLiteral("CheckDate"), QStringLiteral("EndDate")});
        static const QStringList jobs = QString::fromUtf8("常规保养 更换刹车片 电池检测 更换轮胎 控制器维修").split(QLatin1Char(' '));
        const QDateTime now = ctx.db.serverNow();
        const int n = ctx.sizes.vehicleDocuments;
        for (int i = 0; i < n; ++i) {
            // Six in ten documents are charging, at 1.20 per unit for one to three units. Repairs
            // are a single item costing 10 to 150 in steps of 5. The two kinds take separate
            // document types and number kinds.
            const bool charging = ctx.chance(0.6);
            const QDate day = ctx.busyDay();
            const QDateTime when = ctx.openingTime(day);
            const Vehicle &v = ctx.pick(ctx.vehicles);
            const Store &s = ctx.stores.at(v.store);
            const Money price = charging ? cents(120) : yuan(ctx.between(2, 30) * 5);
            const int quantity = charging ? ctx.between(1, 3) : 1;
            // Documents more than a week old are printed and audited (1 | 2) in 80% of cases. Only
            // such documents get a print count, a checker (the store's first staff) and a check
            // date one day later.
            const int flags = when.daysTo(now) > 7 && ctx.chance(0.8) ? (1 | 2) : 0;
            // A repair is finished within a few days; only some of the last
            // days' repairs are still under way.
            const QDateTime finished = when.addSecs(qint64(ctx.between(2, 72)) * 3600);
            // The end date is NULL for charging and for repairs still under way. A repair is under
            // way when its finish would lie after the current time, or in half the cases when it
            // began less than three days ago.
            const bool underWay = !charging && (finished > now || (when.daysTo(now) < 3 && ctx.chance(0.5)));
            rows.add({ctx.nextId(QStringLiteral("CarFuzhuInfo"), QStringLiteral("Recnum")), charging ? 4 : 3,
                      ctx.number(charging ? 7 : 6, day), when, v.plate, charging ? QStringLiteral("充电") : ctx.pick(jobs), when,
                      money(price), quantity, money(price * qint64(quantity)), s.id, ctx.pick(s.staff), kAdmin, when, flags,
                      flags ? 1 : 0, flags ? QVariant(s.staff.first()) : kNull, flags ? QVariant(when.addDays(1)) : kNull,
                      charging || underWay ? kNull : QVariant(finished)});
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }
};

// ---- text messages

class MessagesModule : public Module {
public:
    QString name() const override { return QStringLiteral("短信"); }
    int order() const override { return 60; }
    void generate(Context &ctx) override
    {
        BulkInsert rows(ctx.db, QStringLiteral("dx"),
                        {QStringLiteral("DxRecnum"), QStringLiteral("czy"), QStringLiteral("tjrq"), QStringLiteral("haoma"),
                         QStringLiteral("nr"), QStringLiteral("dxlx"), QStringLiteral("fsrq"), QStringLiteral("FsFlag")});
        static const int kinds[] = {3, 5, 6, 8, 10};
        const QDateTime now = ctx.db.serverNow();
        const int n = ctx.sizes.messages;
        for (int i = 0; i < n; ++i) {
            const QDateTime when = ctx.openingTime(ctx.busyDay());
            const Customer &c = ctx.pick(ctx.customers);
            // The kind is one of five values, drawn uniformly. Kinds 5 and 8 have their own text;
            // the other three share the promotion text.
            const int kind = kinds[ctx.below(5)];
            // Messages from the last three days stay queued in 30% of cases, with no send time and
            // FsFlag 0. The others are sent 5 to 600 seconds after they were written.
            const bool queued = when.daysTo(now) < 3 && ctx.chance(0.3);
            const QString text = kind == 5 ? QStringLiteral("尊敬的%1，您的租赁单已结算，感谢惠顾。").arg(c.name)
                                 : kind == 8 ? QStringLiteral("尊敬的%1，您的会员充值已到账。").arg(c.name)
                                             : QStringLiteral("尊敬的%1，本周末电动车租赁八折优惠。").arg(c.name);
            rows.add({ctx.nextId(QStringLiteral("dx"), QStringLiteral("DxRecnum")), kAdmin, when, c.tel, text, kind,
                      queued ? kNull : QVariant(when.addSecs(ctx.between(5, 600))), queued ? 0 : 1});
            ctx.progress(name(), i + 1, n);
        }
        rows.finish();
    }
};

// ---- goods, purchases and sales, stock balances

class StockModule : public Module {
public:
    QString name() const override { return QStringLiteral("商品与进销存"); }
    int order() const override { return 70; }
    void generate(Context &ctx) override
    {
        const QDateTime now = ctx.db.serverNow();
        static const QStringList nodes = QString::fromUtf8("配件 电池 头盔 雨具 饮品").split(QLatin1Char(' '));
        QVector<qint64> nodeIds;
        // Five category nodes, each at the root with the path ",id,". Every good hangs under one
        // of them.
        for (const QString &node : nodes) {
            const qint64 id = ctx.nextId(QStringLiteral("GoodsMulu"), QStringLiteral("MuluID"));
            Sql::exec(ctx.db, QStringLiteral("INSERT INTO GoodsMulu (MuluID, MuluName, ParentID, Paths) VALUES (?, ?, 0, ?)"),
                      {id, node, QStringLiteral(",%1,").arg(id)});
            nodeIds << id;
        }
        struct Goods {
            qint64 code;
            Money buy, sale;
        };
        QVector<Goods> goods;
        BulkInsert goodsRows(ctx.db, QStringLiteral("GoodsInfoList"),
                             {QStringLiteral("GoodsCode"), QStringLiteral("MuluID"), QStringLiteral("InsertDate"), QStringLiteral("SPType"),
                              QStringLiteral("SelfCode"), QStringLiteral("GoodsName"), QStringLiteral("Unit"), QStringLiteral("BuyPrice"),
                              QStringLiteral("SalePrice"), QStringLiteral("GoodsFlag")});
        for (int i = 0; i < ctx.sizes.goods; ++i) {
            const int node = ctx.below(int(nodes.size()));
            // The purchase price is 2 to 200 whole units. The stored entry adds the buy price
            // times cents(40) to it for the sale price.
            const Goods g{ctx.nextId(QStringLiteral("GoodsInfoList"), QStringLiteral("GoodsCode")), yuan(ctx.between(2, 200)), Money()};
            goods << Goods{g.code, g.buy, g.buy + g.buy * cents(40)};
            goodsRows.add({g.code, nodeIds.at(node), QDateTime(ctx.first, QTime(8, 0)), 1,
                           QStringLiteral("SP%1").arg(i + 1, 5, 10, QLatin1Char('0')), nodes.at(node) + QString::number(i + 1),
                           QStringLiteral("个"), money(goods.last().buy), money(goods.last().sale), 0});
        }
        goodsRows.finish();

        BulkInsert heads(ctx.db, QStringLiteral("StoreGoodsInOut"),
                         {QStringLiteral("InOutRecnum"), QStringLiteral("InOutType"), QStringLiteral("InOutNo"), QStringLiteral("InOutDate"),
                          QStringLiteral("StoreID"), QStringLiteral("DepartID"), QStringLiteral("SellMan"), QStringLiteral("ZDMan"),
                          QStringLiteral("UserName"), QStringLiteral("CustomCode"), QStringLiteral("CustomID"), QStringLiteral("DJMoneys"),
                          QStringLiteral("SKMoneys"), QStringLiteral("YewuFlag"), QStringLiteral("PrintMan"), QStringLiteral("PrintDate"),
                          QStringLiteral("PrintNum"), QStringLiteral("CheckMan"), QStringLiteral("CheckDate"), QStringLiteral("InOutFlags")});
        BulkInsert lines(ctx.db, QStringLiteral("StoreGoodsInOutDetail"),
                         {QStringLiteral("MXRecNum"), QStringLiteral("InOutRecnum"), QStringLiteral("GoodsCode"), QStringLiteral("GoodsState"),
                          QStringLiteral("Amount"), QStringLiteral("SalePrice"), QStringLiteral("CBPrice")});
        struct Balance {
            qint64 qty = 0;
            Money value;
        };
        // The running stock per store and good: quantity and value at cost. Purchases raise it and
        // sales lower it as documents are written in time order, and the balance rows at the end
        // are written from it.
        QHash<QPair<int, int>, Balance> balances;   // (store, goods index)
        const QString intact = QStringLiteral("完好");

        const int targetLines = ctx.sizes.goodsLines;
        QVector<QDateTime> times;
        // About 3.2 lines a document (a quarter purchases of 3 to 8 lines, sales of
        // 1 to 5 lines less those out of stock), spread over the whole period.
        for (int i = 0; i < targetLines * 10 / 32 + 1; ++i) times << ctx.openingTime(ctx.busyDay());
        // The document count is targetLines × 10 / 32 + 1, so 80 lines give 26 documents. Sorting
        // puts them in time order, so a sale only finds stock bought earlier.
        std::sort(times.begin(), times.end());
        for (int d = 0; d < times.size(); ++d) {
            const QDateTime when = times.at(d);
            const int store = ctx.below(int(ctx.stores.size()));
            const Store &s = ctx.stores.at(store);
            const qint64 key = ctx.nextId(QStringLiteral("StoreGoodsInOut"), QStringLiteral("InOutRecnum"));
            struct L { int g; qint64 qty; Money price, cost; };
            QVector<L> ls;
            bool purchase = ctx.chance(0.25);
            if (!purchase) {
                // Each sale tries one to five goods. The wanted quantity is drawn before the stock
                // check, so every attempt takes the same draws whether it sells or not. Goods
                // without stock in that store are skipped.
                for (int k = ctx.between(1, 5); k > 0; --k) {
                    const int gi = ctx.below(int(goods.size()));
                    const auto found = balances.find({store, gi});
                    const int wanted = ctx.between(1, 3);
                    if (found == balances.end() || found->qty <= 0) continue;
                    Balance &b = found.value();
                    const qint64 qty = std::min<qint64>(wanted, b.qty);
                    // Leaving at the moving average; the last units take what is left.
                    const Money avg = b.value.dividedBy(Money::fromInt(b.qty));
                    const Money out = qty == b.qty ? b.value : avg * qty;
                    b.qty -= qty;
                    b.value -= out;
                    ls << L{gi, qty, goods.at(gi).sale, avg};
                }
                // A sale that found nothing in stock turns into a purchase, so every document has
                // at least one line.
                purchase = ls.isEmpty();
            }
            if (purchase) {
                for (int k = ctx.between(3, 8); k > 0; --k) {
                    const int gi = ctx.below(int(goods.size()));
                    const qint64 qty = ctx.between(10, 40);
                    // The subscript creates a zero balance on first use. Purchases add 10 to 40
                    // units valued at the buy price.
                    Balance &b = balances[{store, gi}];
                    b.qty += qty;
                    b.value += goods.at(gi).buy * qty;
                    ls << L{gi, qty, goods.at(gi).buy, Money()};
                }
            }
            Money total;
            // The document total is the sum of price times quantity at sale or buy price. Only
            // sale lines carry the moving-average cost.
            for (const L &l : std::as_const(ls)) {
                total += l.price * l.qty;
                lines.add({ctx.nextId(QStringLiteral("StoreGoodsInOutDetail"), QStringLiteral("MXRecNum")), key, goods.at(l.g).code, intact,
                           l.qty, money(l.price), purchase ? kNull : money(l.cost)});
            }
            const int type = purchase ? 0 : 2;
            const QString number = ctx.number(purchase ? 2 : 4, when.date());
            const QString man = ctx.pick(s.staff);
            const bool withCustomer = !purchase && ctx.chance(0.5);
            const Customer *c = withCustomer ? &ctx.pick(ctx.customers) : nullptr;
            // Half of the sales name a customer. Every document is checked by the store's first
            // staff ten minutes after it is made. Purchases are flagged 2 | 4 and sales 1 | 2 | 4.
            heads.add({key, type, number, when, s.warehouse, s.id, man, man, c ? QVariant(c->name) : kNull, c ? QVariant(c->code) : kNull,
                       c ? QVariant(c->id) : kNull, money(total), money(total), 0, man, when, 1, s.staff.first(), when.addSecs(600),
                       purchase ? (2 | 4) : (1 | 2 | 4)});
            JournalRow j;
            // A purchase is a payment (direction 1) made in full through the bank. A sale is a
            // cash receipt. Each takes its own journal type and number kind, and both move the
            // store's accounts.
            j.direction = purchase ? 1 : 0;
            j.syType = purchase ? 11 : 12;
            j.fixNum = key;
            j.carCode = number;
            j.customCode = c ? c->code : QString();
            j.userName = c ? c->name : QString();
            j.store = store;
            j.man = man;
            j.date = when;
            j.amount = total;
            j.bank = purchase ? total : Money();
            j.comeNote = purchase ? QStringLiteral("采购付款") : QStringLiteral("销售收款");
            j.numberKind = purchase ? 27 : 26;
            ctx.journal(j);
            ctx.progress(name(), d + 1, times.size());
        }
        Q_UNUSED(now);
        heads.finish();
        lines.finish();
        BulkInsert shu(ctx.db, QStringLiteral("StoreGoodsShu"),
                       {QStringLiteral("StoreID"), QStringLiteral("GoodsCode"), QStringLiteral("GoodsState"), QStringLiteral("CurrNumber"),
                        QStringLiteral("AvePrice"), QStringLiteral("SPMoney")});
        // In a fixed order, so two runs write the same rows.
        QList<QPair<int, int>> keys = balances.keys();
        // Zero-quantity balances are written as well. Their average price falls back to the good's
        // buy price, because there is nothing to divide by.
        std::sort(keys.begin(), keys.end());
        for (const auto &k : std::as_const(keys)) {
            const Balance &b = balances.value(k);
            const Goods &g = goods.at(k.second);
            shu.add({ctx.stores.at(k.first).warehouse, g.code, intact, b.qty,
                     money(b.qty > 0 ? b.value.dividedBy(Money::fromInt(b.qty)) : g.buy), money(b.value)});
        }
        shu.finish();
    }
};

} // namespace

// Each maker returns a new module of this file. Their order values (10 to 70) must keep stores,
// customers and vehicles ahead of the modules that pick from them.
std::unique_ptr<Module> makeStoresModule() { return std::make_unique<StoresModule>(); }
std::unique_ptr<Module> makeCustomersModule() { return std::make_unique<CustomersModule>(); }
std::unique_ptr<Module> makeVehiclesModule() { return std::make_unique<VehiclesModule>(); }
std::unique_ptr<Module> makeRentalModule() { return std::make_unique<RentalModule>(); }
std::unique_ptr<Module> makeVehicleDocumentsModule() { return std::make_unique<VehicleDocumentsModule>(); }
std::unique_ptr<Module> makeMessagesModule() { return std::make_unique<MessagesModule>(); }
std::unique_ptr<Module> makeStockModule() { return std::make_unique<StockModule>(); }

} // namespace Generator

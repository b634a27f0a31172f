// The program on a generated shop, measure by measure against the least the
// database engine itself needs for the same result, in the same run:
//
//   <measure>: vandrel <ms> ms, bare <ms> ms, ratio <r>, peak <kB> kB, statements <n>
//
//   bench_scale [--engine sqlite|postgresql] [--scale tiny|small|large] [--seed N]
//
// SQLite keeps the shop in $VANDREL_BENCH_DIR (default /tmp) as
// vandrel-bench-<scale>.db; PostgreSQL uses the database
// vandrel_bench_<scale> on the server PGHOST/PGPORT/PGUSER name. A database
// that already holds the generated shop is reused. Asserts nothing.
//
// A later area adds its measures to the table in main().
#include "BenchMemory.h"
#include "admin/Generator.h"
#include "cash/CashJournal.h"
#include "core/PagedQueryModel.h"
#include "customers/CustomerQueries.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/Availability.h"
#include "rental/RentalAnalysis.h"
#include "rental/RentalQueries.h"
#include "rental/RentalService.h"
#include "reports/ReportQueries.h"
#include "stock/StockTables.h"
#include "trade/LineDocumentService.h"
#include "rental/RentalTable.h"
#include "stock/StockQueries.h"
#include "vehicles/VehicleQueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Measure {
    QString name;
    std::function<void()> vandrel;   // through the program's own code
    std::function<void()> bare;      // the same result with the least work
    int repeat = 1;
};

// Statements the program sent, counted through the statement hook; with
// VANDREL_BENCH_TRACE set, also printed to stderr.
qint64 g_statements = 0;

qint64 timed(const std::function<void()> &fn, int repeat)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repeat; ++i) fn();
    return t.nsecsElapsed();
}

void run(const Measure &m)
{
    using namespace BenchMemory;
    // One warm-up each, so both sides find the same pages in the cache.
    m.bare();
    const qint64 once = timed(m.vandrel, 1);
    // A quick read is run often enough to rise above the noise of a busy
    // machine; what writes runs as often as its measure says.
    const int repeat = m.repeat > 1 ? m.repeat : int(std::clamp<qint64>(300'000'000 / std::max<qint64>(once, 1), 1, 50));
    resetPeak();
    const long before = rssKb();
    g_statements = 0;
    const double v = timed(m.vandrel, repeat) / 1e6 / repeat;
    const long peak = peakKb() - before;
    const double statements = double(g_statements) / repeat;
    const double b = timed(m.bare, repeat) / 1e6 / repeat;
    std::printf("%s: vandrel %.2f ms, bare %.2f ms, ratio %.2f, peak +%ld kB, statements %.1f\n", m.name.toUtf8().constData(), v, b,
                b > 0 ? v / b : 0.0, peak, statements);
    std::fflush(stdout);
}

// The rows of one window: the model's page, which the first view of a list
// fills and which scrolling to the end reads once more at the last page.
constexpr int kWindow = 128;

// The bare side of a list: the same select, ordered as the list orders it,
// one window of rows read with every value of every column, as the grid
// shows them (and money as exact text, as the program reads it).
void bareWindow(const Database &db, const QString &sql, const QVariantList &binds, const QString &order, qint64 offset = 0)
{
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") t ORDER BY ") + order
              + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kWindow).arg(offset));
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, Sql::bindable(binds.at(i)));
    if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
    const int columns = q.record().count();
    while (q.next())
        for (int i = 0; i < columns; ++i) q.value(i);
}

qint64 bareCount(const Database &db, const QString &sql, const QVariantList &binds)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") t"), binds).toLongLong();
}

Database openShop(bool postgres, const QString &scale)
{
    DbConfig c;
    if (postgres) {
        c.engine = Dialect::Engine::Postgres;
        c.host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
        c.port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
        c.user = qEnvironmentVariable("PGUSER");
        c.name = QStringLiteral("postgres");
        const QString name = QStringLiteral("vandrel_bench_") + scale;
        {
            Database admin = Database::open(c, QStringLiteral("bench_admin"));
            if (Sql::scalar(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isNull())
                Sql::exec(admin, QStringLiteral("CREATE DATABASE ") + name);   // a fixed name of our own
            admin.close();
        }
        c.name = name;
    } else {
        const QString dir = qEnvironmentVariable("VANDREL_BENCH_DIR", QStringLiteral("/tmp"));
        c.sqliteFile = QDir(dir).filePath(QStringLiteral("vandrel-bench-%1.db").arg(scale));
    }
    return Database::open(c, QStringLiteral("bench_scale"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool postgres = false;
    Generator::Scale scale = Generator::Scale::Small;
    quint64 seed = 1;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--engine")) postgres = args.at(i + 1) == QLatin1String("postgresql");
        else if (args.at(i) == QLatin1String("--scale")) scale = Generator::scaleFromName(args.at(i + 1)).value_or(scale);
        else if (args.at(i) == QLatin1String("--seed")) seed = args.at(i + 1).toULongLong();
    }
    try {
        Database db = openShop(postgres, Generator::scaleName(scale));
        if (Schema::check(db).state == Schema::State::Empty) Schema::create(db, QString());
        if (!Generator::holdsBusinessData(db)) {
            const Generator::Summary sum = Generator::generate(db, scale, seed, [](const QString &stage, qint64 done, qint64 total) {
                std::fprintf(stderr, "\r%s %lld/%lld   ", stage.toUtf8().constData(), done, total);
                if (done == total) std::fprintf(stderr, "\n");
            });
            std::printf("generated the %s shop on %s in %.1f s\n", Generator::scaleName(scale).toUtf8().constData(),
                        db.dialect().name().toUtf8().constData(), sum.ms / 1000.0);
        } else {
            std::printf("reusing the %s shop on %s\n", Generator::scaleName(scale).toUtf8().constData(),
                        db.dialect().name().toUtf8().constData());
        }
        const bool trace = qEnvironmentVariableIsSet("VANDREL_BENCH_TRACE");
        QElapsedTimer sinceLast;
        sinceLast.start();
        Sql::setStatementHook([trace, &sinceLast](const Database &, const QString &sql) {
            ++g_statements;
            // the time since the previous statement: that one's run and what the program did after it
            if (trace) std::fprintf(stderr, "  [+%.2f ms] %s\n", sinceLast.nsecsElapsed() / 1e6, sql.toUtf8().constData());
            sinceLast.restart();
        });
        const QDate today = db.serverNow().date();
        const QString admin = QStringLiteral("ADMIN");

        // The lists as their screens open them.
        const CustomerQueries::Built customers = CustomerQueries::customerSelect(db, today);
        const QString vehicles = VehicleQueries::vehicleSelect();
        const QString journal = CashJournal::querySelect() + QStringLiteral(" WHERE a.SyDate >= ? AND a.SyDate < ?");
        const QVariantList journalBinds = {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))};
        const QString orders = QStringLiteral("SELECT * FROM CarRepInfo");
        const auto openList = [&](const QString &sql, const QVariantList &binds, const QString &key, const QString &sortField,
                                  Qt::SortOrder order, bool toEnd) {
            PagedQueryModel m(db);
            m.setPageSize(kWindow);
            m.setColumns({{key, key}, {sortField, sortField}});
            m.setQuery(sql, binds, key, {{sortField, order}});
            m.data(m.index(0, 0));
            if (toEnd && m.rowCount() > 0) m.data(m.index(m.rowCount() - 1, 0));
        };
        const auto bareList = [&](const QString &sql, const QVariantList &binds, const QString &order, bool toEnd) {
            const qint64 n = bareCount(db, sql, binds);
            bareWindow(db, sql, binds, order);
            if (toEnd && n > kWindow) bareWindow(db, sql, binds, order, (n - 1) / kWindow * kWindow);
        };
        const qint64 custCount = bareCount(db, customers.sql, customers.binds);
        const QString somePhone = Sql::scalar(db, QStringLiteral("SELECT CustomTel FROM CustomInfo WHERE CustomID = ?"),
                                              {Sql::scalar(db, QStringLiteral("SELECT MIN(CustomID) FROM CustomInfo")).toLongLong() + custCount * 2 / 3})
                                      .toString();
        const QString someOrder = Sql::scalar(db, QStringLiteral("SELECT CarCode FROM CarRepInfo WHERE FixNum = ?"),
                                              {Sql::scalar(db, QStringLiteral("SELECT (MIN(FixNum) + MAX(FixNum)) / 2 FROM CarRepInfo"))})
                                      .toString();

        // The lists quick-locate searches, open as the user has them.
        PagedQueryModel orderList(db), customerList(db);
        orderList.setColumns({{QStringLiteral("FixNum"), QString()}, {QStringLiteral("CarCode"), QString()}});
        orderList.setQuery(orders, {}, QStringLiteral("FixNum"), {{QStringLiteral("CarCode"), Qt::AscendingOrder}});
        customerList.setColumns({{QStringLiteral("CustomID"), QString()}, {QStringLiteral("CustomTel"), QString()}});
        customerList.setQuery(customers.sql, customers.binds, QStringLiteral("CustomID"), {{QStringLiteral("CustomCode"), Qt::AscendingOrder}});

        // Orders saved through the service far ahead, one vehicle slot each,
        // so no two clash.
        const auto vehicleRows = Sql::rows(db, QStringLiteral("SELECT CarCPH, CarName, YajinMoneys, DuanzuMoneys FROM CarListInfo ORDER BY Recnum"));
        const qint64 firstStore = Sql::scalar(db, QStringLiteral("SELECT MIN(DepartID) FROM Department")).toLongLong();
        int saved = 0;
        QVector<qint64> savedIds;
        const auto newOrder = [&]() {
            const QSqlRecord &v = vehicleRows.at(saved % vehicleRows.size());
            const QDateTime begin(today.addDays(400 + 2 * (saved / int(vehicleRows.size()))), QTime(9, 0));
            ++saved;
            Record r(&Rental::carRepInfo());
            r.setValue(QStringLiteral("DepartID"), firstStore);
            r.setValue(QStringLiteral("UserName"), QStringLiteral("测速客户"));
            r.setValue(QStringLiteral("MobilePhone"), QStringLiteral("13000000000"));
            r.setValue(QStringLiteral("CarCPH"), v.value(0));
            r.setValue(QStringLiteral("CarName"), v.value(1));
            r.setValue(QStringLiteral("QixianType"), QStringLiteral("按天"));
            r.setValue(QStringLiteral("CarBeginDate"), begin);
            r.setValue(QStringLiteral("CarEndDate"), begin.addDays(1));
            r.setValue(QStringLiteral("CarDayPrice"), v.value(3));
            r.setValue(QStringLiteral("YajinMoneys"), v.value(2));
            r.setValue(QStringLiteral("ZujinMoneys"), v.value(3));
            return r;
        };
        int bareSaved = 0;

        const int saves = 50;
        const QVector<Measure> measures = {
            {QStringLiteral("customer list, first rows"), [&] { openList(customers.sql, customers.binds, QStringLiteral("CustomID"), QStringLiteral("CustomCode"), Qt::AscendingOrder, false); },
             [&] { bareList(customers.sql, customers.binds, QStringLiteral("CustomCode, CustomID"), false); }},
            {QStringLiteral("customer list, scrolled to the end"), [&] { openList(customers.sql, customers.binds, QStringLiteral("CustomID"), QStringLiteral("CustomCode"), Qt::AscendingOrder, true); },
             [&] { bareList(customers.sql, customers.binds, QStringLiteral("CustomCode, CustomID"), true); }},
            {QStringLiteral("vehicle list, first rows"), [&] { openList(vehicles, {}, QStringLiteral("Recnum"), QStringLiteral("CarCPH"), Qt::AscendingOrder, false); },
             [&] { bareList(vehicles, {}, QStringLiteral("CarCPH, Recnum"), false); }},
            {QStringLiteral("vehicle list, scrolled to the end"), [&] { openList(vehicles, {}, QStringLiteral("Recnum"), QStringLiteral("CarCPH"), Qt::AscendingOrder, true); },
             [&] { bareList(vehicles, {}, QStringLiteral("CarCPH, Recnum"), true); }},
            {QStringLiteral("journal query (this month), first rows"), [&] { openList(journal, journalBinds, QStringLiteral("SyRecnum"), QStringLiteral("SyDate"), Qt::DescendingOrder, false); },
             [&] { bareList(journal, journalBinds, QStringLiteral("SyDate DESC, SyRecnum DESC"), false); }},
            {QStringLiteral("journal query (this month), scrolled to the end"), [&] { openList(journal, journalBinds, QStringLiteral("SyRecnum"), QStringLiteral("SyDate"), Qt::DescendingOrder, true); },
             [&] { bareList(journal, journalBinds, QStringLiteral("SyDate DESC, SyRecnum DESC"), true); }},
            {QStringLiteral("quick-locate of an order by number"),
             // On the open list, as the user types into it (so is the bare side).
             [&] { orderList.locate(1, someOrder, false); },
             // The same result: the order's key and its row in the list (by
             // number: the orders without a number first, then the smaller
             // numbers; numbers are unique).
             [&] {
                 Sql::exec(db, QStringLiteral("SELECT x.FixNum, (SELECT COUNT(*) FROM CarRepInfo WHERE CarCode IS NULL) "
                                              "+ (SELECT COUNT(*) FROM CarRepInfo WHERE CarCode < x.CarCode) FROM CarRepInfo x WHERE x.CarCode = ?"),
                           {someOrder}).next();
             }},
            {QStringLiteral("quick-locate of a customer by phone"),
             [&] { customerList.locate(1, somePhone, false); },
             // The same result: the first customer with the phone in the
             // list's order and its row (codes are unique and never empty).
             [&] {
                 Sql::exec(db, QStringLiteral("WITH x AS (SELECT CustomID, CustomCode FROM CustomInfo WHERE CustomTel = ? ORDER BY CustomCode LIMIT 1) "
                                              "SELECT x.CustomID, (SELECT COUNT(*) FROM CustomInfo WHERE CustomCode < x.CustomCode) FROM x"),
                           {somePhone}).next();
             }},
            {QStringLiteral("rental order save (per order)"),
             [&] {
                 const auto res = RentalService::P_RepZulinInfoSave(db, {newOrder(), false}, admin);
                 if (!res.saved) throw DbError(QStringLiteral("order not saved: the vehicle is booked"));
                 savedIds << res.id;
             },
             [&] {
                 TransactionGuard tx(db);
                 Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, DepartID, UserName, CarCPH, CarBeginDate, CarEndDate, "
                                              "YajinMoneys, ZujinMoneys) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("BARE-%1").arg(++bareSaved), firstStore, QStringLiteral("测速客户"), vehicleRows.first().value(0),
                            QDateTime(today.addDays(800), QTime(9, 0)), QDateTime(today.addDays(801), QTime(9, 0)), 100, 45});
                 tx.commit();
             },
             saves},
            {QStringLiteral("settlement with its receipt (per order)"),
             [&] {
                 const qint64 id = savedIds.takeFirst();
                 const Record o = *RentalService::load(db, id);
                 CashJournal::JournalEntry e;
                 e.syType = CashJournal::RentKind;
                 e.fixNum = id;
                 e.carCode = o.text(QStringLiteral("CarCode"));
                 e.departId = firstStore;
                 e.syMan = e.inputMan = admin;
                 e.amount = o.money(QStringLiteral("ZujinMoneys"));
                 e.cash.accountId = Sql::scalar(db, QStringLiteral("SELECT MIN(KemuID) FROM CanshuInit WHERE KemuFlag = 2")).toLongLong();
                 e.cash.amount = e.amount;
                 e.comeNote = QStringLiteral("租赁结算收款");
                 CashJournal::BusinessChange change;
                 change.after = [&](const Database &d, const CashJournal::JournalEntry &) {
                     RentalService::SettlementRequest s;
                     s.orderId = id;
                     s.returnTime = d.serverNow();
                     s.actualRent = o.money(QStringLiteral("ZujinMoneys"));
                     s.collectedNow = s.actualRent;
                     s.settleTime = s.returnTime;
                     s.settler = admin;
                     RentalService::P_RepZulinInfoSave_HCJiesuan(d, s, admin);
                 };
                 CashJournal::post(db, e, CashJournal::ReceiptNumber, change);
             },
             [&] {
                 TransactionGuard tx(db);
                 Sql::exec(db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, CarCode, DepartID, SyDate, SumMoneys, CashMoney) "
                                              "VALUES (0, 0, 'BARE', ?, ?, 45, 45)"), {firstStore, QDateTime(today, QTime(9, 0))});
                 Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET SumShoukMoney = COALESCE(SumShoukMoney, 0) + 45, JiesuanDate = ? "
                                              "WHERE CarCode = ?"), {QDateTime(today, QTime(9, 0)), QStringLiteral("BARE-1")});
                 tx.commit();
             },
             saves - 2},
            {QStringLiteral("account balances, one year"),
             [&] {
                 CashJournal::BalanceFilter f;
                 f.from = today.addYears(-1);
                 f.to = today;
                 CashJournal::balances(db, f);
             },
             [&] {
                 Sql::rows(db, QStringLiteral("SELECT CashID, SUM(CASE WHEN SyInout = 0 THEN CashMoney ELSE -CashMoney END) FROM FinSyInfo "
                                              "WHERE SyDate >= ? AND SyDate < ? GROUP BY CashID"),
                           {QDateTime(today.addYears(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
             }},
            {QStringLiteral("journal statistics by month, one year"),
             [&] {
                 CashJournal::StatFilter f;
                 f.from = today.addYears(-1);
                 f.to = today;
                 CashJournal::statistics(db, f);
             },
             [&] {
                 const QString month = QStringLiteral("SUBSTR(") + db.dialect().dateText(QStringLiteral("SyDate")) + QStringLiteral(", 1, 7)");
                 Sql::rows(db, QStringLiteral("SELECT ") + month + QStringLiteral(", COUNT(*), SUM(SumMoneys) FROM FinSyInfo "
                                                                                   "WHERE SyDate >= ? AND SyDate < ? GROUP BY ") + month,
                           {QDateTime(today.addYears(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
             }},
            {QStringLiteral("stock query, first rows"),
             [&] {
                 const StockQueries::Built s = StockQueries::stockQuery(db, {});
                 PagedQueryModel m(db);
                 m.setColumns({{QStringLiteral("SelfCode"), QString()}});
                 m.setQuery(s.sql, s.binds, QStringLiteral("RowKey"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
                 m.data(m.index(0, 0));
             },
             [&] {
                 const StockQueries::Built s = StockQueries::stockQuery(db, {});
                 bareList(s.sql, s.binds, QStringLiteral("SelfCode, RowKey"), false);
             }},
            {QStringLiteral("goods movement summary, one year"),
             [&] {
                 StockQueries::SummaryFilter f;
                 f.from = today.addYears(-1);
                 f.to = today;
                 const StockQueries::Built s = StockQueries::movementSummary(db, f);
                 Sql::rows(db, s.sql, s.binds);
             },
             [&] {
                 Sql::rows(db, QStringLiteral("SELECT d.GoodsCode, SUM(d.Amount) FROM StoreGoodsInOut h JOIN StoreGoodsInOutDetail d "
                                              "ON d.InOutRecnum = h.InOutRecnum WHERE (h.InOutFlags & 4) <> 0 AND h.CheckDate >= ? "
                                              "AND h.CheckDate < ? GROUP BY d.GoodsCode"),
                           {QDateTime(today.addYears(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
             }},
        };
        for (const Measure &m : measures) run(m);

        // ---- the newer areas
        const QDateTime now = db.serverNow();
        QVariantList rentalBinds;
        const QString rentalSql = RentalQueries::filterSql(db, RentalQueries::Screen::Query, {}, now, &rentalBinds);
        // The default filter's conditions (they bind nothing), for the bare quick-locate.
        const QString rentalWhere = rentalSql.mid(rentalSql.lastIndexOf(QStringLiteral(" FROM CarRepInfo a WHERE ")) + 25);
        if (rentalWhere.contains(QLatin1Char('?'))) throw DbError(QStringLiteral("the rental query's default filter binds values"));
        const QString somePhoneOrder = Sql::scalar(db, QStringLiteral("SELECT MobilePhone FROM CarRepInfo WHERE FixNum = ?"),
                                                   {Sql::scalar(db, QStringLiteral("SELECT (MIN(FixNum) + MAX(FixNum) * 2) / 3 FROM CarRepInfo"))})
                                           .toString();
        FilterBuilder avail(db.dialect());
        Availability::addAvailableConditions(avail, {now, now.addDays(3), true}, now);
        const QString availSql = Availability::availableSelect() + QStringLiteral(" WHERE 1 = 1") + avail.where();
        const QVariantList availBinds = avail.binds();
        const QDate yearAgo = today.addYears(-1);
        const QVariantList yearBinds = {QDateTime(yearAgo, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))};
        const QString dayOf = [&](const QString &col) { return db.dialect().dateText(col); }(QStringLiteral("CarDate"));
        // The bare side of a report: the sources it reads (rentals, the cash
        // journal, goods documents) grouped by the report's key for the year.
        const auto bareReport = [&](const QString &rentalKey, const QString &journalKey, const QString &goodsKey) {
            Sql::rows(db, QStringLiteral("SELECT ") + rentalKey + QStringLiteral(", COUNT(*), SUM(SumMoneys), SUM(YajinMoneys), SUM(SumShoukMoney) "
                                                                                "FROM CarRepInfo WHERE FixType IN (0, 2) AND CarDate >= ? AND CarDate < ? GROUP BY ") + rentalKey,
                      yearBinds);
            Sql::rows(db, QStringLiteral("SELECT ") + journalKey + QStringLiteral(", SyInout, COUNT(*), SUM(SumMoneys) FROM FinSyInfo "
                                                                                 "WHERE SyDate >= ? AND SyDate < ? GROUP BY ") + journalKey + QStringLiteral(", SyInout"),
                      yearBinds);
            if (!goodsKey.isEmpty())
                Sql::rows(db, QStringLiteral("SELECT ") + goodsKey + QStringLiteral(", InOutType, COUNT(*), SUM(DJMoneys) FROM StoreGoodsInOut "
                                                                                   "WHERE InOutDate >= ? AND InOutDate < ? GROUP BY ") + goodsKey + QStringLiteral(", InOutType"),
                          yearBinds);
        };
        const auto sub = [&](const QString &col, int len) {
            return QStringLiteral("SUBSTR(") + db.dialect().dateText(col) + QStringLiteral(", 1, %1)").arg(len);
        };
        RentalAnalysis::Filter analysis;
        analysis.from = yearAgo;
        analysis.to = today;

        // A sales document of 20 lines from the best-stocked goods of one warehouse.
        const auto stocked = Sql::rows(db, QStringLiteral("SELECT StoreID, GoodsCode, GoodsState FROM StoreGoodsShu WHERE CurrNumber >= 1 "
                                                          "ORDER BY CurrNumber DESC, GoodsCode"));
        const QVariant saleStore = stocked.isEmpty() ? QVariant() : stocked.first().value(0);
        QVector<Trade::GridLine> saleLines;
        for (const QSqlRecord &r : stocked) {
            if (r.value(0) != saleStore || saleLines.size() == 20) continue;
            Trade::GridLine g;
            g.line.goodsCode = r.value(1).toLongLong();
            g.line.goodsState = r.value(2).toString();
            g.line.amount = Money::parse(QStringLiteral("1"));
            g.line.salePrice = Money::parse(QStringLiteral("15"));
            g.inSalePrice = g.line.salePrice;
            saleLines << g;
        }
        const QVariant saleClient = Sql::scalar(db, QStringLiteral("SELECT MIN(ClientID) FROM ClientInfo"));
        const Money saleTotal = Money::parse(QStringLiteral("15")) * int64_t(saleLines.size());
        int bareSales = 0;

        PagedQueryModel rentalList(db);
        rentalList.setColumns({{QStringLiteral("FixNum"), QString()}, {QStringLiteral("MobilePhone"), QString()}});
        rentalList.setQuery(rentalSql, rentalBinds, QStringLiteral("FixNum"), {{QStringLiteral("CarDate"), Qt::DescendingOrder}});
        const QVector<Measure> newer = {
            {QStringLiteral("rental query (default filter), first rows"),
             [&] { openList(rentalSql, rentalBinds, QStringLiteral("FixNum"), QStringLiteral("CarDate"), Qt::DescendingOrder, false); },
             [&] { bareList(rentalSql, rentalBinds, QStringLiteral("CarDate DESC, FixNum DESC"), false); }},
            {QStringLiteral("rental query (default filter), scrolled to the end"),
             [&] { openList(rentalSql, rentalBinds, QStringLiteral("FixNum"), QStringLiteral("CarDate"), Qt::DescendingOrder, true); },
             [&] { bareList(rentalSql, rentalBinds, QStringLiteral("CarDate DESC, FixNum DESC"), true); }},
            {QStringLiteral("quick-locate of an order by customer phone"),
             [&] { rentalList.locate(1, somePhoneOrder, false); },
             // The same result: the first order with the phone in the list's
             // order (newest first) and its row among the orders the default
             // filter shows.
             [&] {
                 Sql::exec(db, QStringLiteral("WITH x AS (SELECT a.FixNum, a.CarDate FROM CarRepInfo a WHERE ") + rentalWhere
                                   + QStringLiteral(" AND a.MobilePhone = ? ORDER BY a.CarDate DESC, a.FixNum DESC LIMIT 1) "
                                                    "SELECT x.FixNum, (SELECT COUNT(*) FROM CarRepInfo a WHERE ") + rentalWhere
                                   + QStringLiteral(" AND a.CarDate > x.CarDate) + (SELECT COUNT(*) FROM CarRepInfo a WHERE ") + rentalWhere
                                   + QStringLiteral(" AND a.CarDate = x.CarDate AND a.FixNum > x.FixNum) FROM x"),
                           {somePhoneOrder}).next();
             }},
            {QStringLiteral("status board refresh (15 days)"),
             [&] { Availability::loadBoard(db, {}, now); },
             [&] {
                 Sql::rows(db, QStringLiteral("SELECT v.Recnum, v.CarCPH, o.CarBeginDate, o.CarEndDate, o.XuzuEndDate, o.FixType FROM CarListInfo v "
                                              "LEFT JOIN CarRepInfo o ON o.CarCPH = v.CarCPH AND o.HuanCarDate IS NULL AND o.CarBeginDate < ? "
                                              "AND COALESCE(o.XuzuEndDate, o.CarEndDate) > ? ORDER BY v.CarCPH"),
                           {now.addDays(Availability::kDays), now});
             }},
            {QStringLiteral("availability list (3 days), first rows"),
             [&] { openList(availSql, availBinds, QStringLiteral("Recnum"), QStringLiteral("CarCPH"), Qt::AscendingOrder, false); },
             [&] { bareList(availSql, availBinds, QStringLiteral("CarCPH, Recnum"), false); }},
            {QStringLiteral("rental analysis by month, one year"),
             [&] { RentalAnalysis::analyse(db, analysis); },
             [&] {
                 Sql::rows(db, QStringLiteral("SELECT ") + sub(QStringLiteral("CarDate"), 7) + QStringLiteral(", ") + dayOf
                                   + QStringLiteral(", COUNT(*), SUM(SumMoneys) FROM CarRepInfo WHERE FixType IN (0, 2) AND CarDate >= ? AND CarDate < ? GROUP BY 1, 2"),
                           yearBinds);
             }},
            {QStringLiteral("rental ranking by vehicle, one year"),
             [&] {
                 RentalAnalysis::Filter f = analysis;
                 f.dimension = RentalAnalysis::ByVehicle;
                 RentalAnalysis::rank(db, f, 0);
             },
             [&] {
                 Sql::rows(db, QStringLiteral("SELECT CarCPH, COUNT(*), SUM(SumMoneys), SUM(SumShoukMoney), SUM(YajinMoneys), SUM(CBSumMoney) "
                                              "FROM CarRepInfo WHERE FixType IN (0, 2) AND CarDate >= ? AND CarDate < ? GROUP BY CarCPH ORDER BY 3 DESC"),
                           yearBinds);
             }},
            {QStringLiteral("sales document of 20 lines with its collection"),
             [&] {
                 Record h(&Stock::storeGoodsInOut());
                 h.setValue(QStringLiteral("StoreID"), saleStore);
                 h.setValue(QStringLiteral("ClientID"), saleClient);
                 h.setValue(QStringLiteral("Note"), QStringLiteral("测速单据"));
                 const auto r = LineDocumentService::save(db, Trade::lineDocumentKind(Stock::Sale), std::nullopt, h, saleLines, admin);
                 TransactionGuard tx(db);
                 LineDocumentService::addCollected(db, r.key, saleTotal);
                 tx.commit();
             },
             [&] {
                 TransactionGuard tx(db);
                 const qint64 key = Sql::insertId(db, QStringLiteral("INSERT INTO StoreGoodsInOut (InOutType, InOutNo, InOutDate, StoreID, ClientID, DJMoneys, Note) "
                                                                     "VALUES (2, ?, ?, ?, ?, ?, '测速单据')"),
                                                  {QStringLiteral("BARE-%1").arg(++bareSales), now, saleStore, saleClient, saleTotal.toPlainString()},
                                                  QStringLiteral("InOutRecnum"));
                 for (const Trade::GridLine &g : saleLines)
                     Sql::exec(db, QStringLiteral("INSERT INTO StoreGoodsInOutDetail (InOutRecnum, GoodsCode, GoodsState, Amount, SalePrice) VALUES (?, ?, ?, ?, ?)"),
                               {key, g.line.goodsCode, g.line.goodsState, g.line.amount.toPlainString(), g.line.salePrice.toPlainString()});
                 Sql::exec(db, QStringLiteral("UPDATE StoreGoodsInOut SET SYmoneys = ? WHERE InOutRecnum = ?"), {saleTotal.toPlainString(), key});
                 tx.commit();
             },
             20},
            {QStringLiteral("daily overview"), [&] { ReportQueries::P_RepSearch_DaySum(db, today.addDays(-1), admin); },
             [&] {
                 const QVariantList day = {QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today, QTime(0, 0))};
                 Sql::rows(db, QStringLiteral("SELECT COUNT(*), SUM(SumMoneys) FROM CarRepInfo WHERE CarDate >= ? AND CarDate < ?"), day);
                 Sql::rows(db, QStringLiteral("SELECT SyInout, SUM(SumMoneys) FROM FinSyInfo WHERE SyDate >= ? AND SyDate < ? GROUP BY SyInout"), day);
                 Sql::rows(db, QStringLiteral("SELECT InOutType, SUM(DJMoneys) FROM StoreGoodsInOut WHERE InOutDate >= ? AND InOutDate < ? GROUP BY InOutType"), day);
             }},
        };
        for (const Measure &m : newer) run(m);
        using RQ = ReportQueries::ReportTable (*)(const Database &, const QDate &, const QDate &, qint64, const QString &);
        const struct {
            const char *name;
            RQ fn;
            int len;   // date text length of the bare key; 0 by store
        } totals[] = {{"business by day", ReportQueries::P_RepSearch_YingyeDaySum, 10},
                      {"business by month", ReportQueries::P_RepSearch_YingyeMonthSum, 7},
                      {"business by year", ReportQueries::P_RepSearch_YingyeYearSum, 4},
                      {"business by store", ReportQueries::P_RepSearch_YingyeDepartIDSum, 0},
                      {"profit by day", ReportQueries::P_RepSearch_LirunDaySum, 10},
                      {"profit by month", ReportQueries::P_RepSearch_LirunMonthSum, 7},
                      {"profit by year", ReportQueries::P_RepSearch_LirunYearSum, 4},
                      {"profit by store", ReportQueries::P_RepSearch_LirunDepartIDSum, 0}};
        for (const auto &t : totals) {
            const QString r = t.len ? sub(QStringLiteral("CarDate"), t.len) : QStringLiteral("DepartID");
            const QString j = t.len ? sub(QStringLiteral("SyDate"), t.len) : QStringLiteral("DepartID");
            const QString g = t.len ? sub(QStringLiteral("InOutDate"), t.len) : QStringLiteral("DepartID");
            run({QString::fromLatin1(t.name) + QStringLiteral(", one year"), [&] { t.fn(db, yearAgo, today, -1, admin); },
                 [&] { bareReport(r, j, g); }});
        }
        const QVector<Measure> stats = {
            {QStringLiteral("store statistics, one year"),
             [&] { ReportQueries::P_RepSearch_DepartIDSum(db, {0, yearAgo, today, -1, {}, 9}, admin); },
             [&] { bareReport(QStringLiteral("DepartID"), QStringLiteral("DepartID"), QStringLiteral("DepartID")); }},
            {QStringLiteral("vehicle statistics, one year"),
             [&] {
                 ReportQueries::VehicleFilter f;
                 f.from = yearAgo;
                 f.to = today;
                 ReportQueries::P_RepSearch_CarSum(db, f, admin);
             },
             [&] { bareReport(QStringLiteral("CarCPH"), QStringLiteral("CarCode"), QString()); }},
            {QStringLiteral("customer statistics, one year"),
             [&] {
                 ReportQueries::CustomerFilter f;
                 f.from = yearAgo;
                 f.to = today;
                 ReportQueries::P_RepSearch_CustomSum(db, f, admin);
             },
             [&] { bareReport(QStringLiteral("CustomCode"), QStringLiteral("CustomCode"), QStringLiteral("CustomCode")); }},
            {QStringLiteral("staff statistics, one year"),
             [&] { ReportQueries::P_RepSearch_Penson(db, {yearAgo, today, -1, {}}, admin); },
             [&] { bareReport(QStringLiteral("InputMan"), QStringLiteral("InputMan"), QStringLiteral("SellMan")); }},
            {QStringLiteral("salesperson statistics, one year"),
             [&] {
                 ReportQueries::SalespersonFilter f;
                 f.from = yearAgo;
                 f.to = today;
                 ReportQueries::P_RepSearch_YewunanSum(db, f, admin);
             },
             [&] { bareReport(QStringLiteral("YewuMan"), QStringLiteral("SyMan"), QStringLiteral("SellMan")); }},
            {QStringLiteral("follow-up statistics, one year"),
             [&] { ReportQueries::P_RepSearch_Huifang(db, {yearAgo, today, -1, {}}, admin); },
             [&] { bareReport(QStringLiteral("EndHuifangMan"), QStringLiteral("InputMan"), QString()); }},
        };
        for (const Measure &m : stats) run(m);
        Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsInOutDetail WHERE InOutRecnum IN (SELECT InOutRecnum FROM StoreGoodsInOut WHERE Note = ?)"),
                  {QStringLiteral("测速单据")});
        Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsInOut WHERE Note = ?"), {QStringLiteral("测速单据")});
        // What the save measures wrote is taken away again, so the shop can be reused.
        const QVariantList bench = {QStringLiteral("测速客户")};
        Sql::exec(db, QStringLiteral("DELETE FROM FinSyInfo WHERE CarCode = 'BARE' OR CarCode IN (SELECT CarCode FROM CarRepInfo WHERE UserName = ?)"), bench);
        Sql::exec(db, QStringLiteral("DELETE FROM CarRepInfo_Change WHERE FixNum IN (SELECT FixNum FROM CarRepInfo WHERE UserName = ?)"), bench);
        Sql::exec(db, QStringLiteral("DELETE FROM CarRepInfo WHERE UserName = ?"), bench);
        std::printf("orders per second: see \"rental order save\" (1000 / ms per order)\n");
        db.close();
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_scale: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

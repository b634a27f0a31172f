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
#include "db/DateKeys.h"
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

// One row of the table: the program's way and the least-work way to the same result, both driven
// by run(). A repeat of 1 lets run() choose the count from a timing. A larger value is a fixed
// count, used by the measures that write, because their side effects (saved orders, ids used up)
// must stay predictable.
struct Measure {
    QString name;
    std::function<void()> vandrel;   // through the program's own code
    std::function<void()> bare;      // the same result with the least work
    int repeat = 1;
};

// Statements the program sent, counted through the statement hook; with
// VANDREL_BENCH_TRACE set, also printed to stderr.
qint64 g_statements = 0;

// Runs `fn` `repeat` times back to back and returns the total in nanoseconds; callers divide by
// the repeat.
qint64 timed(const std::function<void()> &fn, int repeat)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repeat; ++i) fn();
    return t.nsecsElapsed();
}

// Order: one bare warm-up, one timed program run to size the repeat, the program side repeated
// with its peak memory and statement count recorded, then the bare side repeated. Both sides run
// the same number of times. What either side writes stays in the database between calls.
void run(const Measure &m)
{
    using namespace BenchMemory;
    // One warm-up each, so both sides find the same pages in the cache.
    m.bare();
    // This sizing run is a real call too, so a measure that writes runs its program side once more
    // than its repeat.
    const qint64 once = timed(m.vandrel, 1);
    // A quick read is run often enough to rise above the noise of a busy
    // machine; what writes runs as often as its measure says.
    const int repeat = m.repeat > 1 ? m.repeat : int(std::clamp<qint64>(300'000'000 / std::max<qint64>(once, 1), 1, 50));
    resetPeak();
    const long before = rssKb();
    // Zeroed here so that only the program side's repeated runs are counted; the bare side runs
    // after the figure is taken.
    g_statements = 0;
    // Nanoseconds become milliseconds per run.
    const double v = timed(m.vandrel, repeat) / 1e6 / repeat;
    // Only the program side's growth over the resident size before it; the bare side's memory is
    // not measured.
    const long peak = peakKb() - before;
    const double statements = double(g_statements) / repeat;
    const double b = timed(m.bare, repeat) / 1e6 / repeat;
    // A bare time of 0 prints a ratio of 0 instead of dividing by zero.
    std::printf("%s: vandrel %.2f ms, bare %.2f ms, ratio %.2f, peak +%ld kB, statements %.1f\n", m.name.toUtf8().constData(), v, b,
                b > 0 ? v / b : 0.0, peak, statements);
    // Flushed after each line, so every result shows at once when stdout is piped, before the
    // later and slower measures.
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
    // Reads one window the way the model's page holds it. Callers pass an order that ends in the
    // list's key, so the window holds the same rows.
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    // HighPrecision makes Qt return numeric values as text rather than double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // With offset 384 this appends " LIMIT 128 OFFSET 384".
    const QString limit = QStringLiteral(" LIMIT %1 OFFSET %2").arg(kWindow).arg(offset);
    QVariantList all = binds;
    if (db.isPostgres() && offset > 0) {
        // Far down the list PostgreSQL would make every skipped row: the
        // least work finds the window's keys (the order's last term) first.
        const QString key = order.section(QLatin1Char(','), -1).trimmed().section(QLatin1Char(' '), 0, 0);
        // The inner select picks the window's keys with LIMIT/OFFSET; the outer select reads the
        // full rows whose key is among them and orders them again. The source query appears twice,
        // so its binds are needed twice.
        q.prepare(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") t WHERE t.") + key + QStringLiteral(" IN (SELECT u.") + key
                  + QStringLiteral(" FROM (") + sql + QStringLiteral(") u ORDER BY ") + order + limit + QStringLiteral(") ORDER BY ") + order);
        all += binds;
    } else {
        // In every other case the query is wrapped once and paged directly.
        q.prepare(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") t ORDER BY ") + order + limit);
    }
    // Values are bound by position, after conversion through Sql::bindable.
    for (int i = 0; i < all.size(); ++i) q.bindValue(i, Sql::bindable(all.at(i)));
    // A failed statement throws DbError, which ends the whole run in main's catch.
    if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
    // Every column of every row is read and discarded, so the driver does the conversion work the
    // grid would.
    const int columns = q.record().count();
    while (q.next())
        for (int i = 0; i < columns; ++i) q.value(i);
}

// The bare side of a read: one statement through a plain query, every
// value of every row read.
void bareRead(const Database &db, const QString &sql, const QVariantList &binds)
{
    // Forward-only, since a full read never goes back.
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, Sql::bindable(binds.at(i)));
    if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c) q.value(c);
}

qint64 bareCount(const Database &db, const QString &sql, const QVariantList &binds)
{
    // Counts by wrapping the statement as a subquery, with the same binds.
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") t"), binds).toLongLong();
}

// What the save measures wrote is taken away again, so the shop can be
// reused; also at the start, after a run that was stopped half-way.
void removeBenchRows(const Database &db)
{
    // Details are deleted before their headers because they are found through the header's note.
    // Orders with the bench customer name go last, because the journal and change deletions find
    // their rows through those orders. The bare save's orders carry the same name, and the bare
    // settlement's journal rows are matched by CarCode 'BARE'.
    Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsInOutDetail WHERE InOutRecnum IN (SELECT InOutRecnum FROM StoreGoodsInOut WHERE Note = ?)"),
              {QStringLiteral("测速单据")});
    Sql::exec(db, QStringLiteral("DELETE FROM StoreGoodsInOut WHERE Note = ?"), {QStringLiteral("测速单据")});
    const QVariantList bench = {QStringLiteral("测速客户")};
    Sql::exec(db, QStringLiteral("DELETE FROM FinSyInfo WHERE CarCode = 'BARE' OR CarCode IN (SELECT CarCode FROM CarRepInfo WHERE UserName = ?)"), bench);
    Sql::exec(db, QStringLiteral("DELETE FROM CarRepInfo_Change WHERE FixNum IN (SELECT FixNum FROM CarRepInfo WHERE UserName = ?)"), bench);
    Sql::exec(db, QStringLiteral("DELETE FROM CarRepInfo WHERE UserName = ?"), bench);
}

// Opens the shop for the chosen engine and scale; on PostgreSQL the bench database is created
// first when it does not exist.
Database openShop(bool postgres, const QString &scale)
{
    DbConfig c;
    if (postgres) {
        c.engine = Dialect::Engine::Postgres;
        c.host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
        // An unset or non-numeric PGPORT reads as 0, which falls back to 5432.
        c.port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
        c.user = qEnvironmentVariable("PGUSER");
        // The first connection goes to the postgres database, since the bench database may not
        // exist yet.
        c.name = QStringLiteral("postgres");
        const QString name = QStringLiteral("vandrel_bench_") + scale;
        {
            Database admin = Database::open(c, QStringLiteral("bench_admin"));
            // When pg_database has no such row the scalar is null, which triggers the creation.
            if (Sql::scalar(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isNull())
                Sql::exec(admin, QStringLiteral("CREATE DATABASE ") + name);   // a fixed name of our own
            admin.close();
        }
        // The connection opened at the end uses the bench database.
        c.name = name;
    } else {
        const QString dir = qEnvironmentVariable("VANDREL_BENCH_DIR", QStringLiteral("/tmp"));
        // One file per scale in that folder, so the scales never share a shop.
        c.sqliteFile = QDir(dir).filePath(QStringLiteral("vandrel-bench-%1.db").arg(scale));
    }
    return Database::open(c, QStringLiteral("bench_scale"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The arguments after the program name.
    const QStringList args = app.arguments().mid(1);
    bool postgres = false;
    Generator::Scale scale = Generator::Scale::Small;
    quint64 seed = 1;
    // Read in pairs; an odd trailing argument and unknown flags are ignored. Any engine but
    // "postgresql" means SQLite, and an unknown scale name keeps Small.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--engine")) postgres = args.at(i + 1) == QLatin1String("postgresql");
        else if (args.at(i) == QLatin1String("--scale")) scale = Generator::scaleFromName(args.at(i + 1)).value_or(scale);
        else if (args.at(i) == QLatin1String("--seed")) seed = args.at(i + 1).toULongLong();
    }
    try {
        Database db = openShop(postgres, Generator::scaleName(scale));
        // Only an empty database gets the schema; any other state goes on as it is.
        if (Schema::check(db).state == Schema::State::Empty) Schema::create(db, QString());
        // A shop that already holds business data is reused as it is, so the seed only matters on
        // the first run against a database.
        if (!Generator::holdsBusinessData(db)) {
            // Progress goes to stderr on one line, overwritten with carriage returns, and the line
            // ends when a stage completes.
            const Generator::Summary sum = Generator::generate(db, scale, seed, [](const QString &stage, qint64 done, qint64 total) {
                std::fprintf(stderr, "\r%s %lld/%lld   ", stage.toUtf8().constData(), done, total);
                if (done == total) std::fprintf(stderr, "\n");
            });
            std::printf("generated the %s shop on %s in %.1f s\n", Generator::scaleName(scale).toUtf8().constData(),
                        db.dialect().name().toUtf8().constData(), sum.ms / 1000.0);
        } else {
            std::printf("reusing the %s shop on %s\n", Generator::scaleName(scale).toUtf8().constData(),
                        db.dialect().name().toUtf8().constData());
            // A shop generated by an earlier build gets the indexes added since.
            if (const int created = Schema::createMissingIndexes(db)) std::printf("created %d indexes the shop lacked\n", created);
            // A freshly generated shop holds no bench rows, so the clean-up runs only on reuse.
            removeBenchRows(db);
        }
        const bool trace = qEnvironmentVariableIsSet("VANDREL_BENCH_TRACE");
        QElapsedTimer sinceLast;
        sinceLast.start();
        // Installed after generation and schema work, so those statements are not traced. Every
        // statement sent through Sql from here on increments the counter, which run() zeroes for
        // each measure.
        Sql::setStatementHook([trace, &sinceLast](const Database &, const QString &sql) {
            ++g_statements;
            // the time since the previous statement: that one's run and what the program did after it
            if (trace) std::fprintf(stderr, "  [+%.2f ms] %s\n", sinceLast.nsecsElapsed() / 1e6, sql.toUtf8().constData());
            sinceLast.restart();
        });
        // Date ranges follow the server's clock, so the windows match the dates the database
        // stores.
        const QDate today = db.serverNow().date();
        const QString admin = QStringLiteral("ADMIN");

        // The lists as their screens open them.
        const CustomerQueries::Built customers = CustomerQueries::customerSelect(db, today);
        const QString vehicles = VehicleQueries::vehicleSelect();
        // The journal list narrowed to this month: from the first of the month at midnight up to,
        // but not including, tomorrow at midnight. On the 15th that covers fifteen whole days.
        const QString journal = CashJournal::querySelect() + QStringLiteral(" WHERE a.SyDate >= ? AND a.SyDate < ?");
        const QVariantList journalBinds = {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))};
        const QString orders = QStringLiteral("SELECT * FROM CarRepInfo");
        // A new model on every call, so no page read by an earlier call is reused; its page size
        // equals the bare window. Reading row 0 fills the first page, and with toEnd, reading the
        // last row fetches the last page as well.
        const auto openList = [&](const QString &sql, const QVariantList &binds, const QString &key, const QString &sortField,
                                  Qt::SortOrder order, bool toEnd) {
            PagedQueryModel m(db);
            m.setPageSize(kWindow);
            m.setColumns({{key, key}, {sortField, sortField}});
            m.setQuery(sql, binds, key, {{sortField, order}});
            m.data(m.index(0, 0));
            if (toEnd && m.rowCount() > 0) m.data(m.index(m.rowCount() - 1, 0));
        };
        // The bare list counts the rows (the model also learns its size), reads the first window,
        // then the window holding the last row. With 1,000 rows the last window starts at 999 /
        // 128 × 128 = 896 and holds 104 rows. With 128 rows or fewer the first window already
        // holds them all.
        const auto bareList = [&](const QString &sql, const QVariantList &binds, const QString &order, bool toEnd) {
            const qint64 n = bareCount(db, sql, binds);
            bareWindow(db, sql, binds, order);
            if (toEnd && n > kWindow) bareWindow(db, sql, binds, order, (n - 1) / kWindow * kWindow);
        };
        // The customer count sets how far past the smallest id the phone below is taken.
        const qint64 custCount = bareCount(db, customers.sql, customers.binds);
        // Takes the phone of the customer whose id lies two thirds of the customer count past the
        // smallest id; this is the value typed into the quick-locate.
        const QString somePhone = Sql::scalar(db, QStringLiteral("SELECT CustomTel FROM CustomInfo WHERE CustomID = ?"),
                                              {Sql::scalar(db, QStringLiteral("SELECT MIN(CustomID) FROM CustomInfo")).toLongLong() + custCount * 2 / 3})
                                      .toString();
        // An order number from the middle of the FixNum range; integer division rounds down.
        const QString someOrder = Sql::scalar(db, QStringLiteral("SELECT CarCode FROM CarRepInfo WHERE FixNum = ?"),
                                              {Sql::scalar(db, QStringLiteral("SELECT (MIN(FixNum) + MAX(FixNum)) / 2 FROM CarRepInfo"))})
                                      .toString();

        // The lists quick-locate searches, open as the user has them.
        PagedQueryModel orderList(db), customerList(db);
        // Opened once, outside the measures, so each locate runs on a list that is already open.
        // It is sorted by CarCode with FixNum as the key, and column 1 is the one searched.
        orderList.setColumns({{QStringLiteral("FixNum"), QString()}, {QStringLiteral("CarCode"), QString()}});
        orderList.setQuery(orders, {}, QStringLiteral("FixNum"), {{QStringLiteral("CarCode"), Qt::AscendingOrder}});
        customerList.setColumns({{QStringLiteral("CustomID"), QString()}, {QStringLiteral("CustomTel"), QString()}});
        // Customers ordered by CustomCode; the search goes through column 1, the phone.
        customerList.setQuery(customers.sql, customers.binds, QStringLiteral("CustomID"), {{QStringLiteral("CustomCode"), Qt::AscendingOrder}});

        // Orders saved through the service far ahead, one vehicle slot each,
        // so no two clash.
        const auto vehicleRows = Sql::rows(db, QStringLiteral("SELECT CarCPH, CarName, YajinMoneys, DuanzuMoneys FROM CarListInfo ORDER BY Recnum"));
        const qint64 firstStore = Sql::scalar(db, QStringLiteral("SELECT MIN(DepartID) FROM Department")).toLongLong();
        int saved = 0;
        QVector<qint64> savedIds;
        // Each call takes the next vehicle, and once every vehicle has been used the start moves
        // two days later. With 30 vehicles, orders 0–29 start 400 days ahead at 09:00 and order 30
        // starts 402 days ahead. Each order lasts one day, so one vehicle's orders never overlap.
        const auto newOrder = [&]() {
            const QSqlRecord &v = vehicleRows.at(saved % vehicleRows.size());
            const QDateTime begin(today.addDays(400 + 2 * (saved / int(vehicleRows.size()))), QTime(9, 0));
            ++saved;
            // A record shaped by the rental table's description, filled with the fields the save
            // needs.
            Record r(&Rental::carRepInfo());
            r.setValue(QStringLiteral("DepartID"), firstStore);
            r.setValue(QStringLiteral("UserName"), QStringLiteral("测速客户"));
            r.setValue(QStringLiteral("MobilePhone"), QStringLiteral("13000000000"));
            r.setValue(QStringLiteral("CarCPH"), v.value(0));
            r.setValue(QStringLiteral("CarName"), v.value(1));
            r.setValue(QStringLiteral("QixianType"), QStringLiteral("按天"));
            r.setValue(QStringLiteral("CarBeginDate"), begin);
            r.setValue(QStringLiteral("CarEndDate"), begin.addDays(1));
            // The short-rental price serves as both the day price and the rent of the one-day
            // order.
            r.setValue(QStringLiteral("CarDayPrice"), v.value(3));
            r.setValue(QStringLiteral("YajinMoneys"), v.value(2));
            r.setValue(QStringLiteral("ZujinMoneys"), v.value(3));
            return r;
        };
        int bareSaved = 0;
        // The cash account the receipt is taken on, as the operator picked it.
        const qint64 cashAccount = Sql::scalar(db, QStringLiteral("SELECT MIN(KemuID) FROM CanshuInit WHERE KemuFlag = 2")).toLongLong();

        // Fifty orders are saved; the settlement measure settles 48 of them plus one more in its
        // sizing run.
        const int saves = 50;
        // The settlement measure takes the ids that the order save put in savedIds, so the two
        // must stay in this order. The save's program side runs 51 times (one sizing run plus 50)
        // and the settlement's runs 49 times (one plus 48), which leaves two saved orders
        // unsettled.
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
                 // The row position is the orders without a code plus the orders with a smaller
                 // code: 3 without and 120 smaller give row 123. next() fetches the single result
                 // row.
                 Sql::exec(db, QStringLiteral("SELECT x.FixNum, (SELECT COUNT(*) FROM CarRepInfo WHERE CarCode IS NULL) "
                                              "+ (SELECT COUNT(*) FROM CarRepInfo WHERE CarCode < x.CarCode) FROM CarRepInfo x WHERE x.CarCode = ?"),
                           {someOrder}).next();
             }},
            {QStringLiteral("quick-locate of a customer by phone"),
             [&] { customerList.locate(1, somePhone, false); },
             // The same result: the first customer with the phone in the
             // list's order and its row (codes are unique and never empty).
             [&] {
                 // The row position is the count of customers with a smaller code; the first match
                 // by code is the one the list shows first.
                 Sql::exec(db, QStringLiteral("WITH x AS (SELECT CustomID, CustomCode FROM CustomInfo WHERE CustomTel = ? ORDER BY CustomCode LIMIT 1) "
                                              "SELECT x.CustomID, (SELECT COUNT(*) FROM CustomInfo WHERE CustomCode < x.CustomCode) FROM x"),
                           {somePhone}).next();
             }},
            {QStringLiteral("rental order save (per order)"),
             [&] {
                 // A refused save throws DbError, which ends the whole run.
                 const auto res = RentalService::P_RepZulinInfoSave(db, {newOrder(), false}, admin);
                 if (!res.saved) throw DbError(QStringLiteral("order not saved: the vehicle is booked"));
                 // Saved ids feed the settlement measure.
                 savedIds << res.id;
             },
             [&] {
                 // The bare save is one insert in one transaction, with no availability check.
                 // Every bare order uses the first vehicle and the same day 800 days ahead. Its
                 // code BARE-n counts up from 1, the warm-up call included.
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
                 // takeFirst settles the oldest order not yet settled and removes it from the
                 // list.
                 const qint64 id = savedIds.takeFirst();
                 // The order is loaded once, for its code and its rent.
                 const Record o = *RentalService::load(db, id);
                 CashJournal::JournalEntry e;
                 e.syType = CashJournal::RentKind;
                 e.fixNum = id;
                 e.carCode = o.text(QStringLiteral("CarCode"));
                 e.departId = firstStore;
                 // The operator takes both journal roles.
                 e.syMan = e.inputMan = admin;
                 e.amount = o.money(QStringLiteral("ZujinMoneys"));
                 // The whole rent is received on the chosen cash account.
                 e.cash.accountId = cashAccount;
                 e.cash.amount = e.amount;
                 e.comeNote = QStringLiteral("租赁结算收款");
                 CashJournal::BusinessChange change;
                 // Runs with the connection that post passes in. It captures id and o by
                 // reference, and both stay alive until post returns.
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
                 // Posts the entry with a receipt number; the after step then settles the order,
                 // using the server's current time as both the return time and the settlement
                 // time.
                 CashJournal::post(db, e, CashJournal::ReceiptNumber, change);
             },
             [&] {
                 // Each bare run inserts one journal row and adds 45 to order BARE-1, which the
                 // bare save's first call created; repeated runs keep adding to that one order.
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
                 // The program's balance screen over one year, up to today.
                 CashJournal::BalanceFilter f;
                 f.from = today.addYears(-1);
                 f.to = today;
                 CashJournal::balances(db, f);
             },
             [&] {
                 // The same figures the screen shows (every account slot, the
                 // net before the year, received and paid in it, with the
                 // accounts' names and openings), each slot read through its
                 // own index in order.
                 QStringList parts;
                 QVariantList binds;
                 const QDateTime from(today.addYears(-1), QTime(0, 0)), to(today.addDays(1), QTime(0, 0));
                 // Each of the four account slots of a journal row adds one grouped select. Each
                 // select needs five binds, in the order of its placeholders (from; from, to;
                 // from, to), so the union carries 20.
                 const char *const journalSlots[][2] = {{"CashID", "CashMoney"}, {"BankID", "BankMoney"}, {"BankID2", "BankMoney2"}, {"BankID3", "BankMoney3"}};
                 for (const auto &sl : journalSlots) {
                     // sq is the net before the year: rows with SyInout 0 are added and the others
                     // subtracted. sk and fk sum the rows with SyInout 0 and 1 inside the year.
                     parts << QStringLiteral("SELECT %1 AS id, SUM(CASE WHEN SyDate < ? THEN (CASE WHEN SyInout = 0 THEN %2 ELSE -%2 END) ELSE 0 END) AS sq, "
                                             "SUM(CASE WHEN SyDate >= ? AND SyDate < ? AND SyInout = 0 THEN %2 ELSE 0 END) AS sk, "
                                             "SUM(CASE WHEN SyDate >= ? AND SyDate < ? AND SyInout = 1 THEN %2 ELSE 0 END) AS fk "
                                             "FROM FinSyInfo WHERE %1 IS NOT NULL GROUP BY %1")
                                  .arg(QString::fromLatin1(sl[0]), QString::fromLatin1(sl[1]));
                     binds << from << from << to << from << to;
                 }
                 // The accounts with KemuFlag 2 or 3 lead, left-joined so that an account with no
                 // movement still gets a row with null sums; the four slots are summed per
                 // account.
                 Sql::rows(db, QStringLiteral("SELECT k.KemuID, k.KemuCode, k.KemuName, k.KemuFlag, k.InitMoney, SUM(m.sq), SUM(m.sk), SUM(m.fk) "
                                              "FROM CanshuInit k LEFT JOIN (") + parts.join(QStringLiteral(" UNION ALL "))
                                   + QStringLiteral(") m ON m.id = k.KemuID WHERE k.KemuFlag IN (2, 3) "
                                                    "GROUP BY k.KemuID, k.KemuCode, k.KemuName, k.KemuFlag, k.InitMoney ORDER BY k.KemuCode"),
                           binds);
             }},
            {QStringLiteral("journal statistics by month, one year"),
             [&] {
                 // The program's statistics over the same year.
                 CashJournal::StatFilter f;
                 f.from = today.addYears(-1);
                 f.to = today;
                 CashJournal::statistics(db, f);
             },
             [&] {
                 // Every figure of the screen's rows (counts and amounts by
                 // direction, the means of payment), by month.
                 const QString month = DateKeys::month(db.dialect(), QStringLiteral("SyDate"));
                 // GROUP BY 1 and ORDER BY 1 refer to the first select item, the month key that
                 // DateKeys builds for the engine.
                 Sql::rows(db, QStringLiteral("SELECT ") + month + QStringLiteral(", COUNT(*), SUM(CASE WHEN SyInout = 0 THEN 1 ELSE 0 END), "
                                                                                   "SUM(CASE WHEN SyInout = 1 THEN 1 ELSE 0 END), SUM(SumMoneys), "
                                                                                   "SUM(CASE WHEN SyInout = 0 THEN SumMoneys ELSE 0 END), "
                                                                                   "SUM(CASE WHEN SyInout = 1 THEN SumMoneys ELSE 0 END), SUM(CashMoney), "
                                                                                   "SUM(COALESCE(BankMoney, 0) + COALESCE(BankMoney2, 0) + COALESCE(BankMoney3, 0)), "
                                                                                   "SUM(HYMoney), SUM(DJQMoney), SUM(OnthMoney) FROM FinSyInfo "
                                                                                   "WHERE SyDate >= ? AND SyDate < ? GROUP BY 1 ORDER BY 1"),
                           {QDateTime(today.addYears(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
             }},
            {QStringLiteral("stock query, first rows"),
             [&] {
                 // Built on each call with an empty filter; the model is keyed by RowKey and
                 // sorted by SelfCode.
                 const StockQueries::Built s = StockQueries::stockQuery(db, {});
                 PagedQueryModel m(db);
                 m.setColumns({{QStringLiteral("SelfCode"), QString()}});
                 m.setQuery(s.sql, s.binds, QStringLiteral("RowKey"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
                 m.data(m.index(0, 0));
             },
             [&] {
                 // The bare side builds the statement too, so building costs the same on both
                 // sides and only the model's work differs.
                 const StockQueries::Built s = StockQueries::stockQuery(db, {});
                 bareList(s.sql, s.binds, QStringLiteral("SelfCode, RowKey"), false);
             }},
            {QStringLiteral("goods movement summary, one year"),
             [&] {
                 StockQueries::SummaryFilter f;
                 f.from = today.addYears(-1);
                 f.to = today;
                 // The program's summary statement, with every row read.
                 const StockQueries::Built s = StockQueries::movementSummary(db, f);
                 Sql::rows(db, s.sql, s.binds);
             },
             [&] {
                 // The same rows the screen shows: in and out per warehouse and
                 // item with their money, cost and margin, the names and the
                 // intact stock.
                 Sql::rows(db, QStringLiteral("SELECT g.*, c.SelfCode, c.GoodsName, c.Model, c.Style, c.Unit, k.TypeName, m.MuluName, "
                                              "x.CurrNumber, x.AvePrice, x.SPMoney FROM (SELECT h.StoreID, d.GoodsCode, "
                                              "SUM(CASE WHEN (h.InOutFlags & 1) = 0 THEN d.Amount ELSE 0 END) AS ri, "
                                              "SUM(CASE WHEN (h.InOutFlags & 1) = 0 THEN d.Amount * d.SalePrice ELSE 0 END) AS rm, "
                                              "SUM(CASE WHEN (h.InOutFlags & 1) = 1 THEN d.Amount ELSE 0 END) AS co, "
                                              "SUM(CASE WHEN (h.InOutFlags & 1) = 1 THEN d.Amount * d.SalePrice ELSE 0 END) AS cm, "
                                              "SUM(CASE WHEN (h.InOutFlags & 1) = 1 THEN d.Amount * COALESCE(d.CBPrice, 0) ELSE 0 END) AS cc, "
                                              "SUM(CASE WHEN (h.InOutFlags & 1) = 1 THEN d.Amount * (d.SalePrice - COALESCE(d.CBPrice, 0)) ELSE 0 END) AS ml "
                                              "FROM StoreGoodsInOut h JOIN StoreGoodsInOutDetail d ON d.InOutRecnum = h.InOutRecnum "
                                              "WHERE h.InOutType IN (0,1,2,3,4,5) AND h.CheckDate >= ? AND h.CheckDate < ? GROUP BY h.StoreID, d.GoodsCode) g "
                                              "JOIN GoodsInfoList c ON c.GoodsCode = g.GoodsCode LEFT JOIN YansecimaKf k ON k.StoreID = g.StoreID "
                                              "LEFT JOIN GoodsMulu m ON m.MuluID = c.MuluID LEFT JOIN StoreGoodsShu x ON x.StoreID = g.StoreID "
                                              "AND x.GoodsCode = g.GoodsCode AND x.GoodsState = '完好'"),
                           {QDateTime(today.addYears(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
             }},
        };
        // The first table of measures, run in the listed order.
        for (const Measure &m : measures) run(m);

        // ---- the newer areas
        const QDateTime now = db.serverNow();
        QVariantList rentalBinds;
        // The rental query with the default filter as of now; its binds are returned through the
        // pointer.
        const QString rentalSql = RentalQueries::filterSql(db, RentalQueries::Screen::Query, {}, now, &rentalBinds);
        // The default filter's conditions (they bind nothing), for the bare quick-locate.
        const QString rentalWhere = rentalSql.mid(rentalSql.lastIndexOf(QStringLiteral(" FROM CarRepInfo a WHERE ")) + 25);
        // The bare quick-locate pastes these conditions three times with only its own phone bound,
        // so any placeholder in them would shift the binds.
        if (rentalWhere.contains(QLatin1Char('?'))) throw DbError(QStringLiteral("the rental query's default filter binds values"));
        // The phone of the order two thirds of the way from the smallest to the largest FixNum:
        // with 1 and 9001 that is (1 + 18002) / 3 = 6001.
        const QString somePhoneOrder = Sql::scalar(db, QStringLiteral("SELECT MobilePhone FROM CarRepInfo WHERE FixNum = ?"),
                                                   {Sql::scalar(db, QStringLiteral("SELECT (MIN(FixNum) + MAX(FixNum) * 2) / 3 FROM CarRepInfo"))})
                                           .toString();
        FilterBuilder avail(db.dialect());
        // Vehicles available for the three days from now; the conditions and their binds come from
        // the builder.
        Availability::addAvailableConditions(avail, {now, now.addDays(3), true}, now);
        // "WHERE 1 = 1" gives the builder's conditions a clause to follow.
        const QString availSql = Availability::availableSelect() + QStringLiteral(" WHERE 1 = 1") + avail.where();
        const QVariantList availBinds = avail.binds();
        const QDate yearAgo = today.addYears(-1);
        // One year up to the end of today, as half-open bounds.
        const QVariantList yearBinds = {QDateTime(yearAgo, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))};
        const auto sub = [&](const QString &col, int len) {
            return QStringLiteral("SUBSTR(") + db.dialect().dateText(col) + QStringLiteral(", 1, %1)").arg(len);
        };
        // The bare sides of the decision reports compute every figure the
        // report shows, each source read once: one grouped statement per
        // table and date column, with the same conditional sums, through a
        // plain query; what only the program does is merging the sources,
        // naming the rows and deriving the differences. A period key costs
        // the engine the least as a text head on SQLite and as a truncated
        // timestamp on PostgreSQL (its text written once per group).
        struct BareKey {
            QString select, group;
        };
        // Turns a date-text length into the bare report key: 0 means by store, and 10, 7 and 4
        // mean day, month and year. PostgreSQL groups by date_trunc of that unit and formats it
        // once per group with to_char. SQLite groups by the first len characters of the stored
        // text, so 7 keeps the year and the month.
        const auto periodOf = [&](const QString &col, int len) -> BareKey {
            if (len == 0) return {QStringLiteral("DepartID"), QStringLiteral("DepartID")};
            if (db.dialect().isPostgres()) {
                const char *unit = len == 10 ? "day" : len == 7 ? "month" : "year";
                const char *format = len == 10 ? "YYYY-MM-DD" : len == 7 ? "YYYY-MM" : "YYYY";
                const QString trunc = QStringLiteral("date_trunc('%1', %2)").arg(QLatin1String(unit), col);
                return {QStringLiteral("to_char(%1, '%2')").arg(trunc, QLatin1String(format)), trunc};
            }
            const QString head = QStringLiteral("substr(%1, 1, %2)").arg(col).arg(len);
            return {head, head};
        };
        // The order condition shared by the report sources below that read orders.
        const QString liveOrder = QStringLiteral("FixType <> 1 AND (DanjuFlags & 4) = 0");
        // One source: aggregates of `table` over [from, to) of `dateCol`, grouped by `key`.
        const auto bareSource = [&](const BareKey &key, const QString &table, const QString &dateCol, const QString &cond,
                                    const QString &aggregates, const QVariantList &range, const QVariantList &head = {}) {
            // An empty key gives neither a key column nor a GROUP BY, so the whole range is one
            // group. The head binds come first because they fill placeholders in the aggregates,
            // which precede the WHERE's range.
            const QString k = key.select.isEmpty() ? QString() : key.select + QStringLiteral(", ");
            Sql::rows(db, QStringLiteral("SELECT ") + k + aggregates + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + dateCol
                              + QStringLiteral(" >= ? AND ") + dateCol + QStringLiteral(" < ?") + (cond.isEmpty() ? QString() : QStringLiteral(" AND ") + cond)
                              + (key.group.isEmpty() ? QString() : QStringLiteral(" GROUP BY ") + key.group),
                      head + range);
        };
        // The orders, those with a customer code, those not yet settled, and their total.
        const QString rentalSums = QStringLiteral(
            "COUNT(*), SUM(CASE WHEN COALESCE(CustomCode, '') <> '' THEN 1 ELSE 0 END), SUM(CASE WHEN JiesuanDate IS NULL THEN 1 ELSE 0 END), SUM(SumMoneys)");
        // Every business figure of a range by a key (`len` as in periodOf;
        // -1: the range as one group), with the goods' cost for the profit and
        // `moreRental` read in the orders' pass.
        const auto bareBusiness = [&](int len, bool profit, const QVariantList &range, const QString &moreRental = {}) {
            // A len below 0 gives an empty key, so each source returns one row for the whole
            // range.
            const auto key = [&](const char *col) { return len < 0 ? BareKey{} : periodOf(QLatin1String(col), len); };
            // Orders are read twice, once by CarDate and once by JiesuanDate: one pass per date
            // column.
            bareSource(key("CarDate"), QStringLiteral("CarRepInfo"), QStringLiteral("CarDate"), liveOrder, rentalSums + moreRental, range);
            bareSource(key("JiesuanDate"), QStringLiteral("CarRepInfo"), QStringLiteral("JiesuanDate"), liveOrder, QStringLiteral("COUNT(*)"), range);
            // The only source with a head bind: its first sum compares ComeNote with the text
            // bound before the range.
            bareSource(key("SyDate"), QStringLiteral("FinSyInfo"), QStringLiteral("SyDate"), QStringLiteral("SyType <> 200"),
                       QStringLiteral("SUM(CASE WHEN SyType = 0 AND SyInout = 0 AND ComeNote = ? THEN SumMoneys END), "
                                      "SUM(CASE WHEN SyType = 0 AND SyInout = 0 THEN SumMoneys END), "
                                      "SUM(CASE WHEN SyType = 0 AND SyInout = 1 THEN SumMoneys END), SUM(CASE WHEN SyType = 12 AND SyInout = 0 THEN SumMoneys END), "
                                      "SUM(CASE WHEN SyType = 11 AND SyInout = 1 THEN SumMoneys END), SUM(CASE WHEN SyInout = 0 THEN HYMoney END), "
                                      "SUM(CASE WHEN SyInout = 0 THEN DJQMoney END), SUM(CASE WHEN SyInout = 0 THEN SumMoneys END), "
                                      "SUM(CASE WHEN SyInout = 1 THEN SumMoneys END)"),
                       range, {QStringLiteral("租赁收押金")});
            // A correlated subquery totals each document's goods cost; it is added only for the
            // profit reports.
            const QString cost = QStringLiteral("(SELECT SUM(ABS(d.Amount) * COALESCE(d.CBPrice, 0)) FROM StoreGoodsInOutDetail d WHERE d.InOutRecnum = a.InOutRecnum)");
            // The table is aliased a so that the cost subquery can reach the header's key.
            bareSource(key("InOutDate"), QStringLiteral("StoreGoodsInOut a"), QStringLiteral("InOutDate"), QStringLiteral("InOutType IN (0, 1, 2, 3)"),
                       QStringLiteral("SUM(CASE WHEN InOutType = 2 THEN 1 ELSE 0 END), SUM(CASE WHEN InOutType = 2 THEN ReceMoneys WHEN InOutType = 3 THEN -ReceMoneys END), "
                                      "SUM(CASE WHEN InOutType = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN InOutType = 0 THEN ReceMoneys WHEN InOutType = 1 THEN -ReceMoneys END)")
                           + (profit ? QStringLiteral(", SUM(CASE WHEN InOutType = 2 THEN %1 WHEN InOutType = 3 THEN -%1 END)").arg(cost) : QString()),
                       range);
            bareSource(key("XFDate"), QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFDate"), {},
                       QStringLiteral("SUM(CASE WHEN XFtype = 1 THEN CzMoneys END), SUM(CASE WHEN XFtype = 2 THEN DhNumber END)"), range);
            // New customers, counted by their input date.
            bareSource(key("InPutDate"), QStringLiteral("CustomInfo"), QStringLiteral("InPutDate"), {}, QStringLiteral("COUNT(*)"), range);
            bareSource(key("TsDate"), QStringLiteral("Tscl"), QStringLiteral("TsDate"), {}, QStringLiteral("COUNT(*)"), range);
            bareSource(key("DanDate"), QStringLiteral("CarFuzhuInfo"), QStringLiteral("DanDate"), {},
                       QStringLiteral("SUM(CASE WHEN DanjuType = 4 THEN 1 ELSE 0 END), SUM(CASE WHEN DanjuType = 4 THEN DanMoney END), "
                                      "SUM(CASE WHEN DanjuType = 3 THEN 1 ELSE 0 END), SUM(CASE WHEN DanjuType = 3 THEN DanMoney END), SUM(DanMoney)"),
                       range);
            bareSource(key("InOutDate"), QStringLiteral("qtsk"), QStringLiteral("InOutDate"), {},
                       QStringLiteral("SUM(CASE WHEN InOutType = 0 THEN SKMoneys END), SUM(CASE WHEN InOutType = 1 THEN SKMoneys END), "
                                      "SUM(CASE WHEN InOutType = 2 THEN SKMoneys END), SUM(CASE WHEN InOutType = 3 THEN SKMoneys END)"),
                       range);
        };
        // A salesperson's shares of the year's orders (1, or 0.5 each for two),
        // the given figures grouped by salesperson.
        const auto bareShares = [&](const QString &columns, const QString &aggregates) {
            // Both legs are limited to the year's orders that meet liveOrder; the range appears in
            // each leg, hence yearBinds twice.
            const QString range = QStringLiteral("CarDate >= ? AND CarDate < ? AND ") + liveOrder;
            // Each order counts once per distinct salesperson. YewuMan A with YewuMan2 B gives A
            // 0.5 and B 0.5; A with A gives A 1 only; an empty YewuMan with B gives B 1. `columns`
            // must list every column the aggregates use, since the outer select sees only those,
            // Ywy and Wt.
            Sql::rows(db, QStringLiteral("SELECT Ywy, ") + aggregates + QStringLiteral(" FROM (SELECT ") + columns
                              + QStringLiteral(", YewuMan AS Ywy, CASE WHEN COALESCE(YewuMan2, '') <> '' AND YewuMan2 <> YewuMan THEN 0.5 ELSE 1 END AS Wt "
                                               "FROM CarRepInfo WHERE COALESCE(YewuMan, '') <> '' AND ")
                              + range + QStringLiteral(" UNION ALL SELECT ") + columns
                              + QStringLiteral(", YewuMan2, CASE WHEN COALESCE(YewuMan, '') <> '' THEN 0.5 ELSE 1 END FROM CarRepInfo "
                                               "WHERE COALESCE(YewuMan2, '') <> '' AND YewuMan2 <> COALESCE(YewuMan, '') AND ")
                              + range + QStringLiteral(") a GROUP BY Ywy"),
                      yearBinds + yearBinds);
        };
        // The rental figures of a store or customer row.
        const QString rentalRow = QStringLiteral(
            ", SUM(CASE WHEN JiesuanDate IS NOT NULL THEN 1 ELSE 0 END), SUM(UsCarDay), SUM(UsCarHour), SUM(UsCarMinute), SUM(UsCarNumber), "
            "SUM(SumShoukMoney), SUM(SumQKMoney), SUM(YajinMoneys), SUM(YTYajinMoney), SUM(SyYajinMoney), MIN(CarDate), MAX(CarDate)");
        // One year up to today, shared by the analysis and ranking measures.
        RentalAnalysis::Filter analysis;
        analysis.from = yearAgo;
        analysis.to = today;
        // The statements of the board, the ranking and the customer statistics,
        // as the program builds them, for their bare sides.
        const std::array<Sql::Statement, 2> boardStatements = Availability::boardStatements(db, {}, now);
        // A copy of the filter grouped by vehicle, for the ranking.
        RentalAnalysis::Filter byVehicle = analysis;
        byVehicle.dimension = RentalAnalysis::ByVehicle;
        const Sql::Statement rankStatement = RentalAnalysis::rankStatement(db, byVehicle);
        ReportQueries::CustomerFilter customerFilter;
        customerFilter.from = yearAgo;
        customerFilter.to = today;
        // The report's statements are built once here; the bare side runs them without the
        // program's merging.
        const QVector<Sql::Statement> customerStatements = ReportQueries::customSumStatements(db, customerFilter, admin);

        // A sales document of 20 lines from the best-stocked goods of one warehouse.
        const auto stocked = Sql::rows(db, QStringLiteral("SELECT StoreID, GoodsCode, GoodsState FROM StoreGoodsShu WHERE CurrNumber >= 60 "
                                                          "ORDER BY CurrNumber DESC, GoodsCode"));
        // The warehouse of the single best-stocked row; with no stock rows it is a null value and
        // no line is collected.
        const QVariant saleStore = stocked.isEmpty() ? QVariant() : stocked.first().value(0);
        QVector<Trade::GridLine> saleLines;
        for (const QSqlRecord &r : stocked) {
            // Only rows of that warehouse, up to 20. The loop continues rather than breaking, so
            // it still walks every stocked row.
            if (r.value(0) != saleStore || saleLines.size() == 20) continue;
            Trade::GridLine g;
            g.line.goodsCode = r.value(1).toLongLong();
            g.line.goodsState = r.value(2).toString();
            // One unit per line at 15, so each saved document takes one unit of every listed
            // goods.
            g.line.amount = Money::parse(QStringLiteral("1"));
            g.line.salePrice = Money::parse(QStringLiteral("15"));
            g.inSalePrice = g.line.salePrice;
            saleLines << g;
        }
        const QVariant saleClient = Sql::scalar(db, QStringLiteral("SELECT MIN(ClientID) FROM ClientInfo"));
        // With 20 lines the total is 15 × 20 = 300, the amount collected after each save.
        const Money saleTotal = Money::parse(QStringLiteral("15")) * int64_t(saleLines.size());
        int bareSales = 0;

        // Opened once, newest first with FixNum as the key; column 1, the phone, is the one
        // searched.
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
                 // The row is the count of orders with a later CarDate plus those on the same
                 // CarDate with a higher FixNum: 5 later and 2 tied with higher numbers give row
                 // 7.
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
                 // The board's own two statements (the vehicles, then what
                 // holds them in the 15 days), every value read, without
                 // working out the days.
                 for (const Sql::Statement &st : boardStatements) bareRead(db, st.sql, st.binds);
             }},
            {QStringLiteral("availability list (3 days), first rows"),
             [&] { openList(availSql, availBinds, QStringLiteral("Recnum"), QStringLiteral("CarCPH"), Qt::AscendingOrder, false); },
             [&] { bareList(availSql, availBinds, QStringLiteral("CarCPH, Recnum"), false); }},
            {QStringLiteral("rental analysis by month, one year"),
             [&] { RentalAnalysis::analyse(db, analysis); },
             [&] {
                 // The screen's figures: orders of either kind that are not
                 // void, amounts of the short rentals, by day (the month and
                 // the day of the month follow from it).
                 Sql::rows(db, QStringLiteral("SELECT ") + DateKeys::day(db.dialect(), QStringLiteral("CarDate"))
                                   + QStringLiteral(", COUNT(*), SUM(CASE WHEN FixType = 0 THEN SumMoneys ELSE 0 END) FROM CarRepInfo "
                                                    "WHERE FixType IN (0, 2) AND DanjuFlags & 4 = 0 AND CarDate >= ? AND CarDate < ? GROUP BY 1"),
                           yearBinds);
             }},
            {QStringLiteral("rental ranking by vehicle, one year"),
             [&] { RentalAnalysis::rank(db, byVehicle, 0); },
             // The ranking's own grouped statement, every value read, without
             // merging or sorting the groups.
             [&] { bareRead(db, rankStatement.sql, rankStatement.binds); }},
            {QStringLiteral("sales document of 20 lines with its collection"),
             [&] {
                 // The note marks the document for removeBenchRows.
                 Record h(&Stock::storeGoodsInOut());
                 h.setValue(QStringLiteral("StoreID"), saleStore);
                 h.setValue(QStringLiteral("ClientID"), saleClient);
                 h.setValue(QStringLiteral("Note"), QStringLiteral("测速单据"));
                 // Saved as a new sale (nullopt key); the collection is then added in a
                 // transaction of its own.
                 const auto r = LineDocumentService::save(db, Trade::lineDocumentKind(Stock::Sale), std::nullopt, h, saleLines, admin);
                 TransactionGuard tx(db);
                 LineDocumentService::addCollected(db, r.key, saleTotal);
                 tx.commit();
             },
             [&] {
                 TransactionGuard tx(db);
                 // Inserts the header and returns its generated InOutRecnum. The codes BARE-n
                 // count per call, the warm-up included.
                 const qint64 key = Sql::insertId(db, QStringLiteral("INSERT INTO StoreGoodsInOut (InOutType, InOutNo, InOutDate, StoreID, ClientID, DJMoneys, Note) "
                                                                     "VALUES (2, ?, ?, ?, ?, ?, '测速单据')"),
                                                  {QStringLiteral("BARE-%1").arg(++bareSales), now, saleStore, saleClient, saleTotal.toPlainString()},
                                                  QStringLiteral("InOutRecnum"));
                 // The lines in one multi-row insert, as the program writes them.
                 QStringList rows;
                 QVariantList binds;
                 // One tuple of five placeholders per line, so 20 lines give 100 binds in one
                 // statement.
                 for (const Trade::GridLine &g : saleLines) {
                     rows << QStringLiteral("(?, ?, ?, ?, ?)");
                     binds << key << g.line.goodsCode << g.line.goodsState << g.line.amount.toPlainString() << g.line.salePrice.toPlainString();
                 }
                 Sql::exec(db, QStringLiteral("INSERT INTO StoreGoodsInOutDetail (InOutRecnum, GoodsCode, GoodsState, Amount, SalePrice) VALUES ")
                                   + rows.join(QStringLiteral(", ")),
                           binds);
                 // The total is written after the lines, inside the same transaction.
                 Sql::exec(db, QStringLiteral("UPDATE StoreGoodsInOut SET SYmoneys = ? WHERE InOutRecnum = ?"), {saleTotal.toPlainString(), key});
                 tx.commit();
             },
             20},
            {QStringLiteral("daily overview"), [&] { ReportQueries::P_RepSearch_DaySum(db, today.addDays(-1), admin); },
             [&] {
                 // Every figure of the overview: the day's business figures as
                 // one group, the orders out and due, the day's orders by store
                 // (leader and amount owed) and the leading salesperson.
                 const QVariantList day = {QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today, QTime(0, 0))};
                 // The day before today, as one group of business figures.
                 bareBusiness(-1, false, day);
                 // Orders begun before the day's end and not returned by then, and among them
                 // those due within the day. The binds are the day's end, the day's start and end,
                 // then the day's end again.
                 Sql::rows(db, QStringLiteral("SELECT SUM(CASE WHEN CarDate < ? THEN 1 ELSE 0 END), "
                                              "SUM(CASE WHEN HuanCarDate IS NULL AND CarEndDate >= ? AND CarEndDate < ? THEN 1 ELSE 0 END) FROM CarRepInfo "
                                              "WHERE ") + liveOrder + QStringLiteral(" AND (HuanCarDate IS NULL OR HuanCarDate >= ?)"),
                           {day[1], day[0], day[1], day[1]});
                 // The day's orders, grouped by store name, with their total and the amount owed.
                 Sql::rows(db, QStringLiteral("SELECT d.DepartName, SUM(a.SumMoneys), SUM(a.SumQKMoney) FROM CarRepInfo a LEFT JOIN Department d ON d.DepartID = a.DepartID "
                                              "WHERE a.CarDate >= ? AND a.CarDate < ? AND a.FixType <> 1 AND (a.DanjuFlags & 4) = 0 GROUP BY d.DepartName"),
                           day);
                 // Salesperson shares with the same weighting as bareShares, joined to the staff
                 // names. The highest total wins, and a tie goes to the name that sorts first.
                 Sql::rows(db, QStringLiteral("SELECT p.C_name, SUM(a.SumMoneys * a.Wt) AS v FROM (SELECT YewuMan AS Ywy, SumMoneys, "
                                              "CASE WHEN COALESCE(YewuMan2, '') <> '' AND YewuMan2 <> YewuMan THEN 0.5 ELSE 1 END AS Wt FROM CarRepInfo "
                                              "WHERE CarDate >= ? AND CarDate < ? AND COALESCE(YewuMan, '') <> '' AND ") + liveOrder
                                   + QStringLiteral(" UNION ALL SELECT YewuMan2, SumMoneys, CASE WHEN COALESCE(YewuMan, '') <> '' THEN 0.5 ELSE 1 END FROM CarRepInfo "
                                                    "WHERE CarDate >= ? AND CarDate < ? AND COALESCE(YewuMan2, '') <> '' AND YewuMan2 <> COALESCE(YewuMan, '') AND ")
                                   + liveOrder + QStringLiteral(") a JOIN DepartPeson p ON p.C_code = a.Ywy GROUP BY p.C_name ORDER BY v DESC, p.C_name LIMIT 1"),
                           day + day);
             }},
        };
        for (const Measure &m : newer) {
            // Every save of the measure holds one unit of each goods: a shop
            // too small for twenty well-stocked goods skips it.
            if (m.name.startsWith(QStringLiteral("sales document")) && saleLines.size() < 20) {
                // Every save needs one unit of each of 20 different goods, so a shorter line list
                // cannot be measured.
                std::printf("%s: skipped, the shop has fewer than 20 goods in stock\n", m.name.toUtf8().constData());
                continue;
            }
            run(m);
        }
        using RQ = ReportQueries::ReportTable (*)(const Database &, const QDate &, const QDate &, qint64, const QString &);
        // The business and profit reports share one signature, so one loop measures all eight;
        // `len` picks the bare key through periodOf.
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
            // Only the profit reports add the goods' cost to the bare side's pass over the
            // documents.
            const bool profit = QByteArray(t.name).startsWith("profit");
            // Each report runs over the year with -1 and the operator. t is captured by reference,
            // which holds because run() finishes within the iteration.
            run({QString::fromLatin1(t.name) + QStringLiteral(", one year"), [&] { t.fn(db, yearAgo, today, -1, admin); },
                 [&] { bareBusiness(t.len, profit, yearBinds); }});
        }
        const QVector<Measure> stats = {
            {QStringLiteral("store statistics, one year"),
             [&] { ReportQueries::P_RepSearch_DepartIDSum(db, {0, yearAgo, today, -1, {}, 9}, admin); },
             [&] {
                 // The business figures by store with the rental figures in
                 // the orders' pass, the members of each store and the store names.
                 bareBusiness(0, false, yearBinds, rentalRow);
                 // Members per store and the store names: the two extra reads the store statistics
                 // need.
                 Sql::rows(db, QStringLiteral("SELECT DepartID, COUNT(*) FROM CustomInfo GROUP BY DepartID"));
                 Sql::rows(db, QStringLiteral("SELECT DepartID, DepartName FROM Department"));
             }},
            {QStringLiteral("vehicle statistics, one year"),
             [&] {
                 ReportQueries::VehicleFilter f;
                 f.from = yearAgo;
                 f.to = today;
                 // The program's vehicle report over the year.
                 ReportQueries::P_RepSearch_CarSum(db, f, admin);
             },
             [&] {
                 // Rentals and vehicle documents by vehicle, and the vehicles with their store.
                 bareSource({QStringLiteral("CarCPH"), QStringLiteral("CarCPH")}, QStringLiteral("CarRepInfo"), QStringLiteral("CarDate"), liveOrder,
                            QStringLiteral("COUNT(*), SUM(UsCarDay), SUM(UsCarHour), SUM(UsCarMinute), SUM(UsCarNumber), SUM(SumMoneys)"), yearBinds);
                 // Vehicle documents, grouped by plate over the same year.
                 bareSource({QStringLiteral("CarCPH"), QStringLiteral("CarCPH")}, QStringLiteral("CarFuzhuInfo"), QStringLiteral("DanDate"), {},
                            QStringLiteral("SUM(CASE WHEN DanjuType = 3 THEN 1 ELSE 0 END), SUM(CASE WHEN DanjuType = 3 THEN DanMoney END), "
                                           "SUM(CASE WHEN DanjuType = 4 THEN 1 ELSE 0 END), SUM(CASE WHEN DanjuType = 4 THEN DanNumber END), "
                                           "SUM(CASE WHEN DanjuType = 4 THEN DanMoney END)"),
                            yearBinds);
                 // Every vehicle with its store name, whether it was rented or not.
                 Sql::rows(db, QStringLiteral("SELECT d.DepartName, v.CarType, v.CarCPH, v.CarName, v.CarYanse FROM CarListInfo v "
                                              "LEFT JOIN Department d ON d.DepartID = v.DepartID ORDER BY d.DepartName, v.CarCPH"));
             }},
            {QStringLiteral("customer statistics, one year"),
             [&] { ReportQueries::P_RepSearch_CustomSum(db, customerFilter, admin); },
             [&] {
                 // The report's own statements (rentals by customer, sales by
                 // member, account movements and balance offsets from the
                 // start of the range on, the members' details), every value
                 // read, without merging or ranking.
                 for (const Sql::Statement &st : customerStatements) bareRead(db, st.sql, st.binds);
             }},
            {QStringLiteral("staff statistics, one year"),
             [&] { ReportQueries::P_RepSearch_Penson(db, {yearAgo, today, -1, {}}, admin); },
             [&] {
                 // Each person's count of every role, one grouped pass per
                 // table and date column (the order's four roles read in one
                 // pass), the follow-ups and the staff list.
                 const QString orderRole = QStringLiteral("CASE r.n WHEN 0 THEN a.InputMan WHEN 1 THEN a.JSMan WHEN 2 THEN a.YewuMan "
                                                          "WHEN 3 THEN CASE WHEN a.YewuMan2 <> COALESCE(a.YewuMan, '') THEN a.YewuMan2 END END");
                 // Cross joining each order with four numbered rows yields one row per role from a
                 // single read of the order. Role 3 is the second salesperson only when that
                 // person differs from the first, otherwise null, and roles 2 and 3 are counted
                 // together.
                 bareSource({orderRole, orderRole},
                            QStringLiteral("CarRepInfo a CROSS JOIN (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3) r"),
                            QStringLiteral("a.CarDate"), QStringLiteral("a.FixType <> 1 AND (a.DanjuFlags & 4) = 0"),
                            QStringLiteral("SUM(CASE WHEN r.n = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN r.n = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN r.n >= 2 THEN 1 ELSE 0 END)"),
                            yearBinds);
                 // Tables with two people per row, each read once through a two-row cross join.
                 const struct { const char *table, *date, *a, *b; } pairs[] = {
                     {"CarFuzhuInfo", "DanDate", "InputMan", "JsMan"}, {"CustomInfo_Xf", "XFDate", "InputMan", "JsrMan"}, {"FinSyInfo", "SyDate", "InputMan", "SyMan"}};
                 for (const auto &p : pairs) {
                     // Row 0 takes the first person column and row 1 the second.
                     const QString role = QStringLiteral("CASE r.n WHEN 0 THEN a.%1 ELSE a.%2 END").arg(QLatin1String(p.a), QLatin1String(p.b));
                     bareSource({role, role},
                                QString::fromLatin1(p.table) + QStringLiteral(" a CROSS JOIN (SELECT 0 AS n UNION ALL SELECT 1) r"),
                                QStringLiteral("a.") + QLatin1String(p.date), {},
                                QStringLiteral("SUM(CASE WHEN r.n = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN r.n = 1 THEN 1 ELSE 0 END)"), yearBinds);
                 }
                 // Tables with one person column per date, each counted by that person. The order
                 // rows keep the (DanjuFlags & 4) = 0 condition; the other tables have none.
                 const struct { const char *table, *date, *man, *cond; } singles[] = {
                     {"CarRepInfo", "HuanCarDate", "HuanCarMan", "(DanjuFlags & 4) = 0"}, {"CarRepInfo", "JiesuanDate", "JiesuanMan", "(DanjuFlags & 4) = 0"},
                     {"CarRepInfo", "TuiyaDate", "TuiyaMan", "(DanjuFlags & 4) = 0"},     {"CarRepInfo", "PrintDate", "PrintMan", "(DanjuFlags & 4) = 0"},
                     {"CarFuzhuInfo", "PrintDate", "PrintMan", nullptr},                  {"CarRepInfo", "CheckDate", "CheckMan", "(DanjuFlags & 4) = 0"},
                     {"CarFuzhuInfo", "CheckDate", "CheckMan", nullptr},                  {"FinSyInfo", "DuizhangDate", "DuizhangMan", nullptr}};
                 for (const auto &p : singles)
                     bareSource({QLatin1String(p.man), QLatin1String(p.man)}, QLatin1String(p.table), QLatin1String(p.date),
                                p.cond ? QLatin1String(p.cond) : QLatin1String(), QStringLiteral("COUNT(*)"), yearBinds);
                 // Counts in qtsk per SellMan, kept apart for InOutType 2 and 3.
                 bareSource({QStringLiteral("SellMan"), QStringLiteral("SellMan")}, QStringLiteral("qtsk"), QStringLiteral("InOutDate"), QStringLiteral("InOutType IN (2, 3)"),
                            QStringLiteral("SUM(CASE WHEN InOutType = 2 THEN 1 ELSE 0 END), SUM(CASE WHEN InOutType = 3 THEN 1 ELSE 0 END)"), yearBinds);
                 // Follow-ups counted by the person who made them, over the year.
                 bareSource({QStringLiteral("HuifangMan"), QStringLiteral("HuifangMan")}, QStringLiteral("CustomInfo_Hf"), QStringLiteral("HuifangDate"), {},
                            QStringLiteral("COUNT(*)"), yearBinds);
                 // The staff with their store names, ordered by store and code.
                 Sql::rows(db, QStringLiteral("SELECT d.DepartName, p.C_code, p.C_name, p.UserClass FROM DepartPeson p LEFT JOIN Department d ON d.DepartID = p.DepartID "
                                              "ORDER BY p.DepartID, p.C_code"));
             }},
            {QStringLiteral("salesperson statistics, one year"),
             [&] {
                 ReportQueries::SalespersonFilter f;
                 f.from = yearAgo;
                 f.to = today;
                 // The program's salesperson report over the year.
                 ReportQueries::P_RepSearch_YewunanSum(db, f, admin);
             },
             [&] {
                 // Each salesperson's shares of the orders, the expense account
                 // up to the end of the range and the names.
                 bareShares(QStringLiteral("JiesuanDate, UsCarDay, UsCarHour, UsCarMinute, UsCarNumber, SumMoneys, SumShoukMoney, SumQKMoney, "
                                           "YajinMoneys, YTYajinMoney, SyYajinMoney"),
                            QStringLiteral("SUM(Wt), SUM(CASE WHEN JiesuanDate IS NOT NULL THEN Wt END), SUM(UsCarDay * Wt), SUM(UsCarHour * Wt), "
                                           "SUM(UsCarMinute * Wt), SUM(UsCarNumber * Wt), SUM(SumMoneys * Wt), SUM(SumShoukMoney * Wt), SUM(SumQKMoney * Wt), "
                                           "SUM(YajinMoneys * Wt), SUM(YTYajinMoney * Wt), SUM(SyYajinMoney * Wt)"));
                 // Per salesperson in qtsk: the net before the year (type 2 added, other types
                 // subtracted) and the year's type-2 and type-3 sums. The binds are the start
                 // three times, then the end.
                 Sql::rows(db, QStringLiteral("SELECT SellMan, SUM(CASE WHEN InOutDate < ? THEN CASE WHEN InOutType = 2 THEN SKMoneys ELSE -SKMoneys END END), "
                                              "SUM(CASE WHEN InOutType = 2 AND InOutDate >= ? THEN SKMoneys END), SUM(CASE WHEN InOutType = 3 AND InOutDate >= ? THEN SKMoneys END) "
                                              "FROM qtsk WHERE InOutType IN (2, 3) AND (InOutFlags & 4) = 0 AND InOutDate < ? GROUP BY SellMan"),
                           {yearBinds[0], yearBinds[0], yearBinds[0], yearBinds[1]});
                 // The salespeople's names and stores.
                 Sql::rows(db, QStringLiteral("SELECT p.C_code, p.C_name, d.DepartName FROM DepartPeson p LEFT JOIN Department d ON d.DepartID = p.DepartID"));
             }},
            {QStringLiteral("follow-up statistics, one year"),
             [&] { ReportQueries::P_RepSearch_Huifang(db, {yearAgo, today, -1, {}}, admin); },
             [&] {
                 // Each salesperson's shares of the orders followed up and of each grade, and the staff list.
                 bareShares(QStringLiteral("EndHuifangDate, DanjuFlags, YewuHuifangResult"),
                            QStringLiteral("SUM(Wt), SUM(CASE WHEN EndHuifangDate IS NOT NULL OR (DanjuFlags & 32) = 32 THEN Wt END), "
                                           "SUM(CASE WHEN YewuHuifangResult = '非常满意' THEN Wt END), SUM(CASE WHEN YewuHuifangResult = '满意' THEN Wt END), "
                                           "SUM(CASE WHEN YewuHuifangResult = '一般' THEN Wt END), SUM(CASE WHEN YewuHuifangResult = '不满意' THEN Wt END), "
                                           "SUM(CASE WHEN YewuHuifangResult = '非常不满意' THEN Wt END)"));
                 // The staff list that the follow-up report shows beside the shares.
                 Sql::rows(db, QStringLiteral("SELECT d.DepartName, p.C_code, p.C_name, p.UserClass FROM DepartPeson p LEFT JOIN Department d ON d.DepartID = p.DepartID "
                                              "ORDER BY p.DepartID, p.C_code"));
             }},
        };
        // The third table, run in its listed order.
        for (const Measure &m : stats) run(m);
        // Removes what the save measures wrote, so the next run finds the shop as it was
        // generated.
        removeBenchRows(db);
        std::printf("orders per second: see \"rental order save\" (1000 / ms per order)\n");
        db.close();
    } catch (const DbError &e) {
        // Any DbError from setup or from a measure ends the run here, with exit code 1.
        std::fprintf(stderr, "bench_scale: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

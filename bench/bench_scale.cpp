// The program on a generated shop, measure by measure against the least the
// database engine itself needs for the same result, in the same run:
//
//   <measure>: vandrel <ms> ms, bare <ms> ms, ratio <r>, peak <kB> kB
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
#include "rental/RentalService.h"
#include "rental/RentalTable.h"
#include "stock/StockQueries.h"
#include "vehicles/VehicleQueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <cstdio>
#include <functional>

namespace {

struct Measure {
    QString name;
    std::function<void()> vandrel;   // through the program's own code
    std::function<void()> bare;      // the same result with the least work
    int repeat = 1;
};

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
    m.vandrel();
    resetPeak();
    const long before = rssKb();
    const double v = timed(m.vandrel, m.repeat) / 1e6 / m.repeat;
    const long peak = peakKb() - before;
    const double b = timed(m.bare, m.repeat) / 1e6 / m.repeat;
    std::printf("%s: vandrel %.2f ms, bare %.2f ms, ratio %.2f, peak +%ld kB\n", m.name.toUtf8().constData(), v, b,
                b > 0 ? v / b : 0.0, peak);
    std::fflush(stdout);
}

// The bare side of a list: the same select, ordered as the list orders it,
// one window of rows read.
void bareWindow(const Database &db, const QString &sql, const QVariantList &binds, const QString &order, int offset = 0)
{
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") t ORDER BY ") + order
              + QStringLiteral(" LIMIT 200 OFFSET %1").arg(offset));
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, Sql::bindable(binds.at(i)));
    if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
    while (q.next()) q.value(0);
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
            m.setColumns({{key, key}, {sortField, sortField}});
            m.setQuery(sql, binds, key, {{sortField, order}});
            m.data(m.index(0, 0));
            if (toEnd && m.rowCount() > 0) m.data(m.index(m.rowCount() - 1, 0));
        };
        const auto bareList = [&](const QString &sql, const QVariantList &binds, const QString &order, bool toEnd) {
            const qint64 n = bareCount(db, sql, binds);
            bareWindow(db, sql, binds, order);
            if (toEnd) bareWindow(db, sql, binds, order, int(std::max<qint64>(0, n - 200)));
        };
        const qint64 custCount = bareCount(db, customers.sql, customers.binds);
        const QString somePhone = Sql::scalar(db, QStringLiteral("SELECT CustomTel FROM CustomInfo WHERE CustomID = ?"),
                                              {Sql::scalar(db, QStringLiteral("SELECT MIN(CustomID) FROM CustomInfo")).toLongLong() + custCount * 2 / 3})
                                      .toString();
        const QString someOrder = Sql::scalar(db, QStringLiteral("SELECT CarCode FROM CarRepInfo WHERE FixNum = ?"),
                                              {Sql::scalar(db, QStringLiteral("SELECT (MIN(FixNum) + MAX(FixNum)) / 2 FROM CarRepInfo"))})
                                      .toString();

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
             [&] {
                 PagedQueryModel m(db);
                 m.setColumns({{QStringLiteral("FixNum"), QString()}, {QStringLiteral("CarCode"), QString()}});
                 m.setQuery(orders, {}, QStringLiteral("FixNum"), {{QStringLiteral("CarCode"), Qt::AscendingOrder}});
                 m.locate(1, someOrder, false);
             },
             [&] { Sql::scalar(db, QStringLiteral("SELECT FixNum FROM CarRepInfo WHERE CarCode = ?"), {someOrder}); }},
            {QStringLiteral("quick-locate of a customer by phone"),
             [&] {
                 PagedQueryModel m(db);
                 m.setColumns({{QStringLiteral("CustomID"), QString()}, {QStringLiteral("CustomTel"), QString()}});
                 m.setQuery(customers.sql, customers.binds, QStringLiteral("CustomID"), {{QStringLiteral("CustomCode"), Qt::AscendingOrder}});
                 m.locate(1, somePhone, false);
             },
             [&] { Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomTel = ?"), {somePhone}); }},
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

/*
 * Runs the workload on one prepared shop from several threads, each with its own database
 * connection and its own seeded generator, for a bounded number of seconds. Threads spin on a
 * shared flag so they all start together. A fault ends only its own thread and is reported after
 * every thread has joined. After the run, the invariants and the double-booking count must match
 * what they were before. No voucher or message may appear twice across the merged tallies, and the
 * tallies must agree with the database's own counts.
 */
#include "TestDb.h"
#include "Workload.h"

#include "admin/Invariants.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

// Several workstations at once on one shop, each on its own connection,
// for a bounded time (VANDREL_CONCURRENCY_SECONDS, a few seconds by
// default; scripts/concurrency-long.sh runs it for longer), then the shop's
// promises are checked.
class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void workstationsAtOnceKeepTheShopsPromises();
};

namespace {

// Reads a positive integer from the environment; an unset, non-numeric, zero or negative value
// gives the fallback.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// SQLite busy handler that sleeps 5 ms per attempt and returns 0 after 4000 attempts (about 20 s),
// so the blocked call then fails as busy.
int waitOnBusy(void *, int attempts)
{
    if (attempts > 4000) return 0;
    sqlite3_sleep(5);
    return 1;
}

} // namespace

void TestConcurrency::workstationsAtOnceKeepTheShopsPromises()
{
    Database db = TestDb::fresh();
    const quint64 seed = quint64(envInt("VANDREL_CONCURRENCY_SEED", 19));
    const Workload::Shop shop = Workload::prepare(db, seed);
    // The checks below index up to three scarce goods, and the steps need at least four customers.
    QVERIFY2(shop.plates.size() >= 2 && shop.customers.size() >= 4 && !shop.vouchers.isEmpty() && !shop.incomeDocs.isEmpty()
                 && shop.scarceGoods.size() == 3,
             "the prepared shop lacks what the workload needs");
    QStringList before = Invariants::check(db);
    QVERIFY2(before.isEmpty(), qPrintable(before.join(QLatin1Char('\n'))));
    // Counted before the run, so overlaps already in the generated data are not charged to the
    // workload.
    const qint64 bookedTwiceBefore = Invariants::doubleBookings(db);

    // SQLite has one writer at a time: two workstations there show the
    // waiting, the server gets the crowd.
    const int stations = db.isPostgres() ? envInt("VANDREL_CONCURRENCY_THREADS", 6) : 2;
    const int seconds = envInt("VANDREL_CONCURRENCY_SECONDS", 4);
    // Gives each thread its own tally and fault slot, indexed by i, so no two threads write the
    // same element.
    std::vector<Workload::Tally> tallies(stations);
    std::vector<QString> faults(stations);
    std::atomic_bool go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < stations; ++i) {
        threads.emplace_back([&, i] {
            try {
                Database mine = Database::open(db.config(), QStringLiteral("conc_%1").arg(i));
                if (!mine.isPostgres()) {
                    const QVariant h = mine.qdb().driver()->handle();
                    // Sets the waiting handler on this connection's raw sqlite3 handle, so a
                    // station blocked by another's write waits instead of failing at once.
                    sqlite3_busy_handler(*static_cast<sqlite3 *const *>(h.data()), &waitOnBusy, nullptr);
                }
                const Workload::Shop own = Workload::load(mine);
                // Gives each station its own stream derived from the seed: seed 19 and station 2
                // give 19002.
                std::mt19937_64 rng(seed * 1000 + quint64(i));
                while (!go) std::this_thread::yield();
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < seconds * 1000) {
                    // Every step is equally likely here, including those saverStep leaves out.
                    const int step = int(rng() % Workload::StepCount);
                    try {
                        Workload::run(mine, own, step, rng, QStringLiteral("station%1").arg(i), tallies[i]);
                    } catch (const std::exception &e) {
                        faults[i] = Workload::stepName(step) + QStringLiteral(": ") + QString::fromUtf8(e.what());
                        break;
                    }
                }
                mine.close();
            } catch (const std::exception &e) {
                faults[i] = QString::fromUtf8(e.what());
            }
        });
    }
    go = true;
    for (auto &t : threads) t.join();

    Workload::Tally all;
    for (const auto &t : tallies) all.add(t);
    for (int s = 0; s < Workload::StepCount; ++s) {
        const QString name = Workload::stepName(s);
        qInfo("%-18s done %6lld  refused %6lld", qPrintable(name), all.done.value(name), all.refused.value(name));
    }
    // Checked after the counts are printed, so the counts show even when a station failed.
    for (const QString &f : faults) QVERIFY2(f.isEmpty(), qPrintable(f));

    // Every step kind ran and saved at least once.
    for (int s : {Workload::OpenOrder, Workload::CollectDeposit, Workload::TopUp, Workload::ClaimMessages, Workload::SellGoods,
                  Workload::CollectSale})
        QVERIFY2(all.done.value(Workload::stepName(s)) > 0, qPrintable(Workload::stepName(s)));

    const QStringList broken = Invariants::check(db);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    // The workload must add no double booking while the refusing mode is on.
    QCOMPARE(Invariants::doubleBookings(db), bookedTwiceBefore);

    QSet<QString> vouchers;
    for (const QString &v : all.vouchersUsed) {
        QVERIFY2(!vouchers.contains(v), qPrintable(QStringLiteral("voucher used twice: ") + v));
        vouchers.insert(v);
    }
    QSet<qint64> claimed;
    for (qint64 id : all.claimed) {
        QVERIFY2(!claimed.contains(id), qPrintable(QStringLiteral("message claimed twice: %1").arg(id)));
        claimed.insert(id);
    }
    // What the stations counted is what the database holds.
    QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM dx WHERE ClaimBy IS NOT NULL")).toLongLong(), qint64(claimed.size()));
    QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE DjCode LIKE 'CQ%' AND (DjFlag & 1) <> 0"))
                 .toLongLong(),
             qint64(vouchers.size()));
    qInfo("%d stations for %d s; %lld orders, %lld journal rows, %d messages claimed, %d vouchers used", stations, seconds,
          Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE CarBeginDate >= ?"), {shop.since}).toLongLong(),
          Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo")).toLongLong(), int(claimed.size()), int(vouchers.size()));
    const auto sales = Sql::rows(db, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(DJMoneys), 0), COALESCE(SUM(SYmoneys), 0) "
                                                    "FROM StoreGoodsInOut WHERE InOutType = 2 AND (InOutFlags & 4) <> 0 AND InOutDate >= ?"),
                                 {shop.since});
    qInfo("%lld sales audited (%.2f sold, %.2f collected), %lld units of the scarce goods left, %lld purchases audited",
          sales[0].value(0).toLongLong(), sales[0].value(1).toDouble(), sales[0].value(2).toDouble(),
          Sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(CurrNumber), 0) FROM StoreGoodsShu WHERE StoreID = ? AND GoodsCode IN (?, ?, ?)"),
                      {shop.store, shop.scarceGoods.value(0), shop.scarceGoods.value(1), shop.scarceGoods.value(2)})
              .toLongLong(),
          Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 0 AND (InOutFlags & 4) <> 0 AND InOutDate >= ?"),
                      {shop.since})
              .toLongLong());
    db.close();
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"

/*
 * Generates large volumes of made-up business history for a database that holds none yet. A Scale
 * picks a Sizes preset, which overDays can stretch to another period. A Context carries the random
 * source, weighted calendar, in-memory id and document-number counters, customers, stores, and
 * buffered inserters for the money journal and customer movements. generate runs each module in
 * order() against that Context inside one transaction, then flushes buffers, writes balances and
 * counters back, commits and counts rows. checkInvariants runs SQL consistency checks and lists
 * each one that fails.
 */
#include "admin/Generator.h"
#include "db/Placeholders.h"
#include "admin/GeneratorModules.h"
#include "admin/GeneratorMoreModules.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <algorithm>
#include <cmath>

namespace Generator {

// Matching is exact and case-sensitive; any other name gives no value.
std::optional<Scale> scaleFromName(const QString &name)
{
    if (name == QLatin1String("tiny")) return Scale::Tiny;
    if (name == QLatin1String("small")) return Scale::Small;
    if (name == QLatin1String("large")) return Scale::Large;
    return std::nullopt;
}

QString scaleName(Scale scale)
{
    switch (scale) {
    case Scale::Tiny: return QStringLiteral("tiny");
    case Scale::Small: return QStringLiteral("small");
    case Scale::Large: return QStringLiteral("large");
    }
    // Reached only for a value outside the three enumerators, which gives an empty name.
    return {};
}

Sizes sizesFor(Scale scale)
{
    // Tiny keeps the default member values of Sizes.
    Sizes s;
    switch (scale) {
    case Scale::Tiny:
        break;
    case Scale::Small:
        // These are positional aggregate values in the declaration order of Sizes' fields, so
        // adding or reordering a field shifts every value after it.
        s = {1, 5, 50, 2000, 365, 5000, 500, 2500, 200, 8000, 0, 600, 500, 250};
        break;
    case Scale::Large:
        s = {10, 8, 2000, 200000, 5 * 365, 1000000, 100000, 500000, 2000, 400000, 20000, 20000, 30000, 5000};
        break;
    }
    return s;
}

Sizes overDays(const Sizes &sizes, int days)
{
    Sizes s = sizes;
    // Integer scaling that truncates toward zero. The widening to qint64 keeps the product from
    // overflowing, and the max guards a preset with zero days. For example, 5000 over 365 days
    // stretched to 30 days gives 150000 / 365 = 410.
    const auto scaled = [&](int n) { return int(qint64(n) * days / std::max(1, sizes.days)); };
    s.days = days;
    // Only these eight volumes follow the length of the period; every other count is kept as
    // given.
    for (int *n : {&s.orders, &s.vehicleDocuments, &s.messages, &s.goodsLines, &s.transfers, &s.financeDocuments, &s.invoices, &s.workPlans})
        *n = scaled(*n);
    return s;
}

// ---- BulkInsert

BulkInsert::BulkInsert(const Database &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns)
{
    // Both engines take far more bound values per statement than this.
    m_batch = std::max(1, std::min(200, 8000 / int(columns.size())));
}

// Builds one INSERT with rowsInStatement copies of the row's placeholder group after VALUES. This
// is used both for the reusable full-batch statement and for the shorter final one.
QString BulkInsert::sql(int rowsInStatement) const
{
    const QString one = QLatin1Char('(') + Sql::placeholders(int(m_columns.size())) + QLatin1Char(')');
    QString s = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_columns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES ");
    for (int r = 0; r < rowsInStatement; ++r) {
        if (r) s += QStringLiteral(", ");
        s += one;
    }
    return s;
}

// Binds the first rowsInStatement rows of the flat pending list by position. Those rows are
// dropped only after exec succeeds, so on a throw they stay queued.
void BulkInsert::run(QSqlQuery &q, int rowsInStatement)
{
    const int n = rowsInStatement * int(m_columns.size());
    for (int i = 0; i < n; ++i) q.bindValue(i, Sql::bindable(m_pending.at(i)));
    if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
    m_pending.remove(0, n);
    m_rows += rowsInStatement;
}

// Rows queue until a full batch is waiting, then go out through a full-batch statement. That
// statement is prepared on the first full batch and reused afterwards. The batch size is 8000
// values divided by the column count, capped at 200 rows: 14 columns give 200 rows, 50 columns
// give 160.
void BulkInsert::add(const QVariantList &row)
{
    if (row.size() != m_columns.size())
        throw DbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(row.size()).arg(m_columns.size()));
    m_pending += row;
    // m_pending is flat, one value per column per row, so the batch is full at m_batch × columns
    // values.
    if (m_pending.size() < m_batch * m_columns.size()) return;
    if (!m_prepared) {
        m_full = QSqlQuery(m_db.qdb());
        if (!m_full.prepare(sql(m_batch))) throw DbError(m_full.lastError(), m_table);
        m_prepared = true;
    }
    run(m_full, m_batch);
}

// Sends the rows left over after the last full batch, with a statement sized to their count. Rows
// still queued are not written until this is called.
void BulkInsert::finish()
{
    const int rest = int(m_pending.size() / m_columns.size());
    if (rest == 0) return;
    QSqlQuery q(m_db.qdb());
    if (!q.prepare(sql(rest))) throw DbError(q.lastError(), m_table);
    run(q, rest);
}

// ---- Context

Context::Context(const Database &database, const Sizes &s, quint64 seed, const QDate &lastDay, Progress progress)
    : db(database), sizes(s), first(lastDay.addDays(1 - s.days)), last(lastDay), m_rng(seed), m_progress(std::move(progress))
{
    // Builds the cumulative weight of each day from first to last, where first is lastDay minus
    // (days − 1), for busyDay to search. The sine peaks around day 221 of the year, giving a
    // weight of 1.45, and weekends multiply by 1.5. A Saturday at the peak therefore weighs 2.175
    // against 1.0 for a weekday where the sine is zero.
    double sum = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // A yearly wave peaking in late summer and busier weekends.
        const double season = 1.0 + 0.45 * std::sin(2 * M_PI * (d.dayOfYear() - 130) / 365.0);
        const double week = d.dayOfWeek() >= 6 ? 1.5 : 1.0;
        sum += season * week;
        m_dayWeights.push_back(sum);
    }
    // Journal and customer-movement rows from every module collect in these two inserters until
    // finishJournal flushes them.
    m_journal = std::make_unique<BulkInsert>(db, QStringLiteral("FinSyInfo"), QStringList{
        QStringLiteral("SyRecnum"), QStringLiteral("SyInout"), QStringLiteral("SyType"), QStringLiteral("FixNum"),
        QStringLiteral("CarCode"), QStringLiteral("CustomCode"), QStringLiteral("UserName"), QStringLiteral("DepartID"),
        QStringLiteral("SyMan"), QStringLiteral("InputMan"), QStringLiteral("InputDate"), QStringLiteral("SyDate"),
        QStringLiteral("SumMoneys"), QStringLiteral("CashID"), QStringLiteral("CashMoney"), QStringLiteral("BankID"),
        QStringLiteral("BankMoney"), QStringLiteral("HYMoney"), QStringLiteral("ComeNote"), QStringLiteral("DanJucode")});
    m_movements = std::make_unique<BulkInsert>(db, QStringLiteral("CustomInfo_Xf"), QStringList{
        QStringLiteral("XFRecnum"), QStringLiteral("XFtype"), QStringLiteral("XFCode"), QStringLiteral("XFDate"),
        QStringLiteral("CustomID"), QStringLiteral("DepartID"), QStringLiteral("OldJifen"), QStringLiteral("Jifen"),
        QStringLiteral("OldCzMoneys"), QStringLiteral("CzMoneys"), QStringLiteral("JsrMan"), QStringLiteral("InputMan"),
        QStringLiteral("Inputdate"), QStringLiteral("Notes")});
}

QDate Context::busyDay()
{
    // Draws a point in the total weight, and upper_bound returns the first day whose cumulative
    // weight exceeds it, so each day is picked in proportion to its own weight. For cumulative
    // weights 1, 3, 6.5 and a draw of 2.4, the result is index 1. The min keeps the index on the
    // last day if upper_bound reaches the end.
    const double x = unit() * m_dayWeights.back();
    const auto it = std::upper_bound(m_dayWeights.begin(), m_dayWeights.end(), x);
    const qint64 i = std::min<qint64>(it - m_dayWeights.begin(), qint64(m_dayWeights.size()) - 1);
    return first.addDays(i);
}

QDateTime Context::openingTime(const QDate &day)
{
    // The opening hour comes from between(8, 20), and the minute is a multiple of five.
    return QDateTime(day, QTime(between(8, 20), below(12) * 5));
}

// Only the first id request for each table.column reads MAX from the database; the count then
// continues in memory. An empty table starts from 0, so its first id is 1.
qint64 Context::nextId(const QString &table, const QString &column)
{
    const QString key = table + QLatin1Char('.') + column;
    auto it = m_ids.find(key);
    if (it == m_ids.end()) {
        // Names are our own fixed table and column names.
        const qint64 max = Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(column, table)).toLongLong();
        it = m_ids.insert(key, max);
    }
    return ++it.value();
}

// The prefix and stored CurrNo for each serial kind are read once and cached. A number is the
// prefix, then the day as yyyyMMdd, then "-" and the next counter padded to six digits: a CurrNo
// of 41 yields "-000042". A kind with no SetXuhaoNo row throws.
QString Context::number(int serialKind, const QDate &day)
{
    auto it = m_counters.find(serialKind);
    if (it == m_counters.end()) {
        const auto rows = Sql::rows(db, QStringLiteral("SELECT Qianzui, CurrNo FROM SetXuhaoNo WHERE XuNo = ?"), {serialKind});
        if (rows.isEmpty()) throw DbError(QStringLiteral("serial kind %1 is missing from SetXuhaoNo").arg(serialKind));
        it = m_counters.insert(serialKind, {rows.first().value(0).toString(), rows.first().value(1).toLongLong()});
    }
    // Beyond 999999 the counter takes a seventh digit rather than wrapping:
    // rows are drawn out of date order, so a wrapped counter could meet its
    // own day again. NewDanCode starts again at 1 after the stored counter.
    qint64 &n = it.value().second;
    ++n;
    return it.value().first + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
           + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Writes each used counter back, so numbers the program issues later continue after the generated
// ones. generate calls this before committing.
void Context::saveCounters()
{
    for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it)
        Sql::exec(db, QStringLiteral("UPDATE SetXuhaoNo SET CurrNo = ? WHERE XuNo = ?"), {it.value().second, it.key()});
}

// The cash part is whatever the bank and balance offset leave of the amount. Direction 0 adds to
// the store's account totals and any other direction subtracts. For example, amount 100 with bank
// 30 and offset 20 gives cash 50; with direction 1, the cash account net falls by 50 and the bank
// account net by 30. A negative fixNum and zero bank or offset parts are stored as NULL.
void Context::journal(const JournalRow &r, int customer)
{
    const Store &s = stores.at(r.store);
    const qint64 id = nextId(QStringLiteral("FinSyInfo"), QStringLiteral("SyRecnum"));
    const Money cash = r.amount - r.bank - r.offset;
    const int sign = r.direction == 0 ? 1 : -1;
    m_accountNet[s.cashAccount] += cash * sign;
    if (!r.bank.isZero()) m_accountNet[s.bankAccount] += r.bank * sign;
    const QVariant null;
    m_journal->add({id, r.direction, r.syType, r.fixNum < 0 ? null : QVariant(r.fixNum), r.carCode, r.customCode, r.userName,
                    s.id, r.man, r.man, r.date, r.date, QVariant::fromValue(r.amount), s.cashAccount, QVariant::fromValue(cash),
                    r.bank.isZero() ? null : QVariant(s.bankAccount), r.bank.isZero() ? null : QVariant::fromValue(r.bank),
                    r.offset.isZero() ? null : QVariant::fromValue(r.offset), r.comeNote, number(r.numberKind, r.date.date())});
    // A customer movement is written only when part of the amount came from a balance and a
    // customer index was passed. The row records the old balance and the negative offset, then the
    // in-memory balance drops and the customer is marked for the write-back in generate.
    if (r.offset.isZero() || customer < 0) return;
    Customer &c = customers[customer];
    const qint64 xf = nextId(QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFRecnum"));
    m_movements->add({xf, 1, number(15, r.date.date()), r.date, c.id, s.id, null, null, QVariant::fromValue(c.balance),
                      QVariant::fromValue(-r.offset), r.man, r.man, r.date, QStringLiteral("抵扣余额")});
    c.balance -= r.offset;
    c.changed = true;
}

// Called once, after every module, so the last partial batches of both tables are written.
void Context::finishJournal()
{
    m_journal->finish();
    m_movements->finish();
}

BulkInsert &Context::movements() { return *m_movements; }

// Reports at most about 200 steps per stage, plus the first and last. With a total of 1000 the
// step is 5: done values 7 and 8 fall in the same bucket, so only the first of them is shown.
// Reaching the total resets the bucket to -1 for the next stage.
void Context::progress(const QString &stage, qint64 done, qint64 total)
{
    if (!m_progress) return;
    // At most a few hundred updates per stage.
    const qint64 step = std::max<qint64>(1, total / 200);
    if (done != total && done != 0 && done / step == m_lastShown) return;
    m_lastShown = done == total ? -1 : done / step;
    m_progress(stage, done, total);
}

// ---- the run

bool holdsBusinessData(const Database &db)
{
    // A single row in any of these tables counts as business data; an empty table gives a null
    // result.
    static const char *const tables[] = {"Department", "CustomInfo", "CarListInfo", "CarRepInfo", "FinSyInfo", "GoodsInfoList",
                                         "StoreGoodsInOut", "CarFuzhuInfo"};
    for (const char *t : tables)
        if (!Sql::scalar(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(t))).isNull()) return true;
    return false;
}

// Fresh module objects on each call. stable_sort orders them by order(), and modules with the same
// order keep this listing order.
std::vector<std::unique_ptr<Module>> modules()
{
    std::vector<std::unique_ptr<Module>> list;
    list.push_back(makeStoresModule());
    list.push_back(makeCustomersModule());
    list.push_back(makeVehiclesModule());
    list.push_back(makeRentalModule());
    list.push_back(makeVehicleDocumentsModule());
    list.push_back(makeMessagesModule());
    list.push_back(makeStockModule());
    list.push_back(makeStockMovesModule());
    list.push_back(makeFinanceDocumentsModule());
    list.push_back(makeInvoicesModule());
    list.push_back(makeWorkPlansModule());
    list.push_back(makeFollowUpsModule());
    list.push_back(makePayRunsModule());
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a->order() < b->order(); });
    return list;
}

Summary generate(const Database &db, Scale scale, quint64 seed, const Progress &progress)
{
    return generate(db, sizesFor(scale), seed, progress);
}

Summary generate(const Database &db, const Sizes &sizes, quint64 seed, const Progress &progress)
{
    QElapsedTimer timer;
    timer.start();
    static const QStringList counted = {QStringLiteral("Department"), QStringLiteral("DepartPeson"), QStringLiteral("CustomInfo"),
                                        QStringLiteral("CustomInfo_Xf"), QStringLiteral("CarListInfo"), QStringLiteral("CarRepInfo"),
                                        QStringLiteral("FinSyInfo"), QStringLiteral("CarFuzhuInfo"), QStringLiteral("dx"),
                                        QStringLiteral("GoodsInfoList"), QStringLiteral("StoreGoodsInOut"),
                                        QStringLiteral("StoreGoodsInOutDetail"), QStringLiteral("StoreGoodsShu"),
                                        QStringLiteral("StorePD"), QStringLiteral("StorePDDetail"), QStringLiteral("qtsk"),
                                        QStringLiteral("FinInvoiceInOut"), QStringLiteral("Workplan"), QStringLiteral("CustomInfo_Hf"),
                                        QStringLiteral("FixRepGs")};
    // SQLite keeps a large shop's pages in memory while they are written:
    // with the small default cache, every index page of the one long
    // transaction is written out again and again.
    struct SqliteCache {
        // Raises SQLite's page cache for the run and restores the saved value when generate
        // leaves, including by an exception. Because it is declared before tx, tx is destroyed
        // first. The restore ignores errors, so the destructor never throws. On PostgreSQL nothing
        // is saved, and nothing is restored.
        const Database &db;
        QVariant before;
        explicit SqliteCache(const Database &d) : db(d)
        {
            if (db.isPostgres()) return;
            before = Sql::scalar(db, QStringLiteral("PRAGMA cache_size"));
            Sql::exec(db, QStringLiteral("PRAGMA cache_size = -262144"));   // 256 MB
        }
        ~SqliteCache()
        {
            if (before.isValid()) QSqlQuery(db.qdb()).exec(QStringLiteral("PRAGMA cache_size = %1").arg(before.toLongLong()));
        }
    } cache(db);
    TransactionGuard tx(db);
    // The check runs inside the transaction that will hold the generated rows.
    if (holdsBusinessData(db))
        throw DbError(QStringLiteral("the database already holds business data; generated data goes into a new database only"));
    // Generated history ends the day before the server's current date.
    Context ctx(db, sizes, seed, db.serverNow().date().addDays(-1), progress);
    // Each module's stage is bracketed by a 0-of-1 and a 1-of-1 progress report, so both always
    // pass the throttle.
    for (const auto &m : modules()) {
        ctx.progress(m->name(), 0, 1);
        m->generate(ctx);
        ctx.progress(m->name(), 1, 1);
    }
    ctx.finishJournal();
    // The customers' balances as their journal left them.
    {
        // One prepared UPDATE is rebound for each customer whose balance or points changed during
        // generation; the values are bound in placeholder order and the amounts are sent as plain
        // text.
        QSqlQuery q(db.qdb());
        q.prepare(QStringLiteral("UPDATE CustomInfo SET DanMoneys = ?, DanJifen = ? WHERE CustomID = ?"));
        for (const Customer &c : std::as_const(ctx.customers)) {
            if (!c.changed) continue;
            q.addBindValue(c.balance.toPlainString());
            q.addBindValue(c.points.toPlainString());
            q.addBindValue(c.id);
            if (!q.exec()) throw DbError(q.lastError(), q.lastQuery());
        }
    }
    ctx.saveCounters();
    // On PostgreSQL, the identities are reset by Schema::resetIdentities after the rows were
    // inserted with explicit ids from nextId.
    if (db.isPostgres()) Schema::resetIdentities(db);
    tx.commit();
    // The planner's figures for the new rows, before anyone opens a list.
    if (db.isPostgres()) Sql::exec(db, QStringLiteral("ANALYZE"));

    Summary sum;
    // Counts are taken after the commit, so they include rows that were already present before the
    // run.
    for (const QString &t : counted)
        sum.rows.append({t, Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toLongLong()});
    for (const Store &s : std::as_const(ctx.stores))
        for (qint64 a : {s.cashAccount, s.bankAccount}) sum.accountBalances[a] = ctx.accountInit.value(a) + ctx.accountNet(a);
    // Fresh statistics, so the planner sees the tables as they now are.
    Sql::exec(db, QStringLiteral("ANALYZE"));
    // The elapsed time covers the whole run, including the counting and ANALYZE after the commit.
    sum.ms = timer.elapsed();
    return sum;
}

// ---- invariants

QStringList checkInvariants(const Database &db)
{
    // Each failing check adds "description: count"; an empty list means every check found zero
    // rows.
    QStringList broken;
    const auto count = [&](const QString &what, const QString &sql) {
        const qint64 n = Sql::scalar(db, sql).toLongLong();
        if (n) broken << QStringLiteral("%1: %2").arg(what).arg(n);
    };
    // Amounts are compared within half a cent: SQLite keeps decimals as reals.
    count(QStringLiteral("customers whose balance differs from their journal"),
          QStringLiteral("SELECT COUNT(*) FROM CustomInfo c WHERE ABS(COALESCE(c.DanMoneys, 0) - COALESCE(c.InitMoneys, 0) - "
                         "COALESCE((SELECT SUM(x.CzMoneys) FROM CustomInfo_Xf x WHERE x.CustomID = c.CustomID AND x.XFtype = 1), 0)) > 0.005"));
    // Points count every movement type above 0, while the balance check above counts only type 1.
    count(QStringLiteral("customers whose points differ from their journal"),
          QStringLiteral("SELECT COUNT(*) FROM CustomInfo c WHERE ABS(COALESCE(c.DanJifen, 0) - COALESCE(c.InitJifen, 0) - "
                         "COALESCE((SELECT SUM(x.Jifen) FROM CustomInfo_Xf x WHERE x.CustomID = c.CustomID AND x.XFtype > 0), 0)) > 0.005"));
    // Balances and points are allowed to go below zero by no more than half a cent.
    count(QStringLiteral("customers below zero"), QStringLiteral("SELECT COUNT(*) FROM CustomInfo WHERE DanMoneys < -0.005 OR DanJifen < -0.005"));
    count(QStringLiteral("journal rows whose parts differ from their amount"),
          QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE ABS(COALESCE(SumMoneys, 0) - COALESCE(CashMoney, 0) - COALESCE(BankMoney, 0) - "
                         "COALESCE(BankMoney2, 0) - COALESCE(BankMoney3, 0) - COALESCE(HYMoney, 0) - COALESCE(DJQMoney, 0) - "
                         "COALESCE(OnthMoney, 0)) > 0.005"));
    // Deposit taken + rent collected − deposit refunded is what the order's
    // journal rows hold.
    count(QStringLiteral("rental orders whose money differs from their journal"),
          QStringLiteral("SELECT COUNT(*) FROM CarRepInfo o WHERE ABS("
                         "CASE WHEN (o.DanjuFlags & 8) <> 0 THEN COALESCE(o.YajinMoneys, 0) ELSE 0 END "
                         "+ COALESCE(o.SumShoukMoney, 0) - COALESCE(o.YTYajinMoney, 0) - "
                         "COALESCE((SELECT SUM(j.SumMoneys) FROM FinSyInfo j WHERE j.CarCode = o.CarCode AND j.SyType = 0), 0)) > 0.005"));
    count(QStringLiteral("rental orders refunded beyond their deposit"),
          QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE COALESCE(YTYajinMoney, 0) > COALESCE(YajinMoneys, 0) + 0.005"));
    count(QStringLiteral("rental orders whose debt differs from receivable − collected"),
          QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE ABS(COALESCE(SumQKMoney, 0) - COALESCE(SumMoneys, 0) + "
                         "COALESCE(SumShoukMoney, 0)) > 0.005"));
    // Stock: on hand is what the audited documents moved, in and out.
    const QString moved = QStringLiteral(
        "SELECT h.StoreID, d.GoodsCode, d.GoodsState, SUM(CASE WHEN (h.InOutFlags & 1) <> 0 THEN -d.Amount ELSE d.Amount END) AS Qty "
        "FROM StoreGoodsInOut h JOIN StoreGoodsInOutDetail d ON d.InOutRecnum = h.InOutRecnum "
        "WHERE (h.InOutFlags & 4) <> 0 GROUP BY h.StoreID, d.GoodsCode, d.GoodsState");
    // Each stored stock balance must equal the sum of its audited documents, where bit 4 marks a
    // document audited and bit 1 marks it outgoing, which is negated. A balance with no audited
    // movement must be zero.
    count(QStringLiteral("stock balances that differ from the audited documents"),
          QStringLiteral("SELECT COUNT(*) FROM StoreGoodsShu s LEFT JOIN (") + moved
              + QStringLiteral(") m ON m.StoreID = s.StoreID AND m.GoodsCode = s.GoodsCode AND m.GoodsState = s.GoodsState "
                               "WHERE ABS(s.CurrNumber - COALESCE(m.Qty, 0)) > 0.00005"));
    // The reverse check: a nonzero audited movement sum needs a StoreGoodsShu row for the same
    // store, goods and state.
    count(QStringLiteral("audited movements without a stock balance"),
          QStringLiteral("SELECT COUNT(*) FROM (") + moved
              + QStringLiteral(") m WHERE ABS(m.Qty) > 0.00005 AND NOT EXISTS (SELECT 1 FROM StoreGoodsShu s WHERE s.StoreID = m.StoreID "
                               "AND s.GoodsCode = m.GoodsCode AND s.GoodsState = m.GoodsState)"));
    // Quantities use a tolerance of 0.00005, finer than the half cent used for money.
    count(QStringLiteral("goods below zero"), QStringLiteral("SELECT COUNT(*) FROM StoreGoodsShu WHERE CurrNumber < -0.00005"));
    // Document numbers.
    const auto twice = [&](const QString &what, const QString &table, const QString &columns) {
        // Counts the groups of the given columns that occur more than once. Only the first column,
        // the text before the first comma, must be non-null: "InOutNo, InOutType, (InOutFlags &
        // 1)" tests InOutNo.
        count(what, QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2 WHERE %3 IS NOT NULL GROUP BY %1 HAVING COUNT(*) > 1) t")
                        .arg(columns, table, columns.section(QLatin1Char(','), 0, 0)));
    };
    twice(QStringLiteral("order numbers used twice"), QStringLiteral("CarRepInfo"), QStringLiteral("CarCode"));
    twice(QStringLiteral("journal numbers used twice"), QStringLiteral("FinSyInfo"), QStringLiteral("DanJucode"));
    twice(QStringLiteral("vehicle document numbers used twice"), QStringLiteral("CarFuzhuInfo"), QStringLiteral("Danhao"));
    // A transfer's two rows and a count's gains and losses share one number,
    // one row each way.
    twice(QStringLiteral("stock document numbers used twice"), QStringLiteral("StoreGoodsInOut"),
          QStringLiteral("InOutNo, InOutType, (InOutFlags & 1)"));
    twice(QStringLiteral("expense and income numbers used twice"), QStringLiteral("qtsk"), QStringLiteral("Skcode"));
    twice(QStringLiteral("work plan numbers used twice"), QStringLiteral("Workplan"), QStringLiteral("JihuaCode"));
    // A transfer moves what it takes: its out and in rows hold the same lines.
    count(QStringLiteral("transfers whose rows differ"),
          QStringLiteral("SELECT COUNT(*) FROM (SELECT h.InOutNo, d.GoodsCode FROM StoreGoodsInOut h "
                         "JOIN StoreGoodsInOutDetail d ON d.InOutRecnum = h.InOutRecnum WHERE h.InOutType = 4 "
                         "GROUP BY h.InOutNo, d.GoodsCode HAVING ABS(SUM(CASE WHEN (h.InOutFlags & 1) <> 0 THEN d.Amount ELSE -d.Amount END)) "
                         "> 0.00005) t"));
    // An approved expense or income document (and its red copy) has the
    // journal rows of what it paid or took in; one not approved has none.
    count(QStringLiteral("expense and income documents whose money differs from their journal"),
          QStringLiteral("SELECT COUNT(*) FROM qtsk q WHERE ABS(CASE WHEN (q.InOutFlags & 2) <> 0 THEN "
                         "COALESCE(CASE WHEN q.InOutType = 3 THEN q.SjbxMoneys ELSE q.SKMoneys END, 0) ELSE 0 END - "
                         "COALESCE((SELECT SUM(j.SumMoneys) FROM FinSyInfo j WHERE j.FixNum = q.SkRecnum AND j.CarCode = q.Skcode "
                         "AND j.SyType IN (2, 3, 4)), 0)) > 0.005"));
    // Only documents whose numbers do not end in "-HC" are checked; each one with bit 4 set must
    // have a document numbered with "-HC" appended.
    count(QStringLiteral("reversed documents without their red copy"),
          QStringLiteral("SELECT COUNT(*) FROM qtsk q WHERE (q.InOutFlags & 4) <> 0 AND q.Skcode NOT LIKE '%-HC' AND NOT EXISTS "
                         "(SELECT 1 FROM qtsk r WHERE r.Skcode = q.Skcode || '-HC')"));
    // An order is marked followed up exactly when it has a visit.
    count(QStringLiteral("orders whose follow-up mark differs from their visits"),
          QStringLiteral("SELECT COUNT(*) FROM CarRepInfo o WHERE ((COALESCE(o.DanjuFlags, 0) & 32) <> 0) <> "
                         "EXISTS (SELECT 1 FROM CustomInfo_Hf h WHERE h.ZhuRecNum = o.FixNum AND h.HuifangFlag = 0)"));
    // Only movement types above 0 are checked, so rows of other types may share an XFCode.
    count(QStringLiteral("customer journal numbers used twice"),
          QStringLiteral("SELECT COUNT(*) FROM (SELECT XFCode FROM CustomInfo_Xf WHERE XFtype > 0 GROUP BY XFCode HAVING COUNT(*) > 1) t"));
    return broken;
}

} // namespace Generator

// Opening a list of one million rows: the paged grid model next to the same
// query run bare (the way a plain query model would read it). Prints times
// and resident memory; asserts nothing.
//
//   bench_biglist [rows]          SQLite in a temporary folder, and
//                                 PostgreSQL too when PGHOST is set
#include "BenchMemory.h"
#include "db/Database.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "core/PagedQueryModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace BenchMemory;

// Carries no ORDER BY: the paged model is given the order separately, and the bare query further
// down appends the same order (d descending, then id), so both sides return the rows in one
// sequence.
const QString kSelect = QStringLiteral("SELECT id, name, amount, d FROM bench_biglist");

void fill(const Database &db, int rows)
{
    // Dropping first means each run starts from exactly `rows` rows, even after a run that stopped
    // before its own DROP at the end.
    Sql::exec(db, QStringLiteral("DROP TABLE IF EXISTS bench_biglist"));
    Sql::exec(db, QStringLiteral("CREATE TABLE bench_biglist (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), "
                                 "amount NUMERIC(19,4), d TIMESTAMP)"));
    // Row i gets the start time plus i minutes, in each engine's own timestamp arithmetic, so d
    // rises with id; for i = 90 the value is 01:30 on the first day.
    const QString date = db.isPostgres() ? QStringLiteral("TIMESTAMP '2024-01-01 00:00:00' + i * INTERVAL '1 minute'")
                                         : QStringLiteral("datetime('2024-01-01 00:00:00', '+' || i || ' minutes')");
    QElapsedTimer t;
    t.start();
    // One statement generates every row from a recursive counter bound to `rows`. Names repeat
    // every 9973 ids, so id 777 and id 10750 both get "customer 777". Amount is id × 0.25, so id 3
    // holds 0.75.
    Sql::exec(db, QStringLiteral("INSERT INTO bench_biglist (id, name, amount, d) "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "SELECT i, 'customer ' || (i % 9973), i * 0.25, ") + date + QStringLiteral(" FROM n"),
              {rows});
    // The index covers the model's default order by d; name stays unindexed, which the sort
    // measure below relies on.
    Sql::exec(db, QStringLiteral("CREATE INDEX IX_bench_biglist_d ON bench_biglist (d)"));
    // PostgreSQL gets fresh statistics after the bulk insert, so its planner sees the real row
    // count.
    if (db.isPostgres()) Sql::exec(db, QStringLiteral("ANALYZE bench_biglist"));
    std::printf("  filled %d rows in %lld ms\n", rows, t.elapsed());
}

// Each section resets the peak and takes its own resident baseline, so every printed figure is the
// growth during that section only; the table is dropped at the end.
void run(const Database &db, int rows)
{
    std::printf("== %s\n", qPrintable(db.dialect().name()));
    fill(db, rows);

    // ---- the paged model, as a list screen opens it
    resetPeak();
    long before = rssKb();
    QElapsedTimer t;
    t.start();
    PagedQueryModel model(db);
    model.setColumns({{QStringLiteral("id"), QStringLiteral("编号"), 60, ColumnKind::Int},
                      {QStringLiteral("name"), QStringLiteral("名称"), 120},
                      {QStringLiteral("amount"), QStringLiteral("金额"), 80, ColumnKind::Money},
                      {QStringLiteral("d"), QStringLiteral("日期"), 120, ColumnKind::DateTime}});
    // The time taken here is printed as the counting time: it covers setting the query, before any
    // row is read.
    model.setQuery(kSelect, {}, QStringLiteral("id"), {{QStringLiteral("d"), Qt::DescendingOrder}});
    const qint64 counted = t.elapsed();
    // Reading 40 rows over every column stands for the first screenful a list shows.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < model.columnCount(); ++c) model.data(model.index(r, c));
    std::printf("  paged model: %d rows counted in %lld ms, first 40 rows shown after %lld ms\n", model.rowCount(), counted,
                t.elapsed());
    // Two jumps far from the loaded start. With 1,000,000 rows they land on rows 500000 and
    // 999960, and each reads 40 rows of the name column.
    for (int target : {rows / 2, rows - 40}) {
        t.restart();
        for (int r = target; r < target + 40; ++r) model.data(model.index(r, 1));
        std::printf("  scroll to row %d: %lld ms\n", target, t.elapsed());
    }
    t.restart();
    // name has no index, so this measures a sort the engine must finish before the first rows come
    // back.
    model.sortByField(QStringLiteral("name"), Qt::AscendingOrder);
    for (int r = 0; r < 40; ++r) model.data(model.index(r, 1));
    std::printf("  sort by an unindexed column, first rows: %lld ms\n", t.elapsed());
    t.restart();
    // Searches column 1 (name) for the text; the printed row is whatever locate returns.
    const int found = model.locate(1, QStringLiteral("customer 777"), true);
    std::printf("  quick locate: row %d in %lld ms\n", found, t.elapsed());
    // Both figures are taken against the baseline read after the peak reset, so the peak can
    // exceed the resident growth when memory was used and then released.
    std::printf("  paged model memory: rss +%ld KiB, peak +%ld KiB\n", rssKb() - before, peakKb() - before);

    // ---- export of every row, streamed
    {
        // The block scope destroys the grid and the temporary folder before the bare query is
        // measured.
        resetPeak();
        before = rssKb();
        DataGrid grid;
        // The grid is attached to the model that is already open, so the export streams through
        // the same paged model.
        grid.setQueryModel(&model);
        QTemporaryDir dir;
        ExportOptions options;
        options.fileName = dir.filePath(QStringLiteral("big.xlsx"));
        options.openAfterwards = false;
        t.restart();
        // An empty returned path is printed as FAILED; the file size is read from that path.
        const QString written = ExportGridToExcel(&grid, QStringLiteral("bench"), QString(), options);
        std::printf("  export of %d rows: %s in %lld ms, %lld KiB, peak rss +%ld KiB\n", rows,
                    written.isEmpty() ? "FAILED" : "ok", t.elapsed(), QFileInfo(written).size() / 1024, peakKb() - before);
    }

    // ---- the same query run bare and read whole
    resetPeak();
    before = rssKb();
    t.restart();
    QSqlQuery q(db.qdb());
    // A scrollable query, the way a plain query model would run it.
    q.setForwardOnly(false);
    q.exec(kSelect + QStringLiteral(" ORDER BY d DESC, id DESC"));
    // The first next() marks the time to the first row; the do-while below keeps that fetched row
    // before it advances.
    q.next();
    const qint64 first = t.elapsed();
    QVector<QSqlRecord> all;
    do all.append(q.record()); while (q.next());
    std::printf("  bare query: first row after %lld ms, all %lld rows read after %lld ms, rss +%ld KiB, peak +%ld KiB\n",
                first, qlonglong(all.size()), t.elapsed(), rssKb() - before, peakKb() - before);
    // The rows and the active statement are released before DROP TABLE, since SQLite refuses to
    // drop a table that a running statement still reads.
    all.clear();
    q.finish();
    Sql::exec(db, QStringLiteral("DROP TABLE bench_biglist"));
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication and the DataGrid widget run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VANDREL_NO_OPEN", "1");
    QApplication app(argc, argv);
    // A non-numeric argument converts to 0 rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    // The temporary folder, and the SQLite file inside it, is removed when main returns.
    QTemporaryDir dir;
    DbConfig lite;
    lite.sqliteFile = QDir(dir.path()).filePath(QStringLiteral("bench.db"));
    {
        // The inner scope destroys this Database before any PostgreSQL connection is opened.
        Database db = Database::open(lite, QStringLiteral("bench_sqlite"));
        run(db, rows);
        db.close();
    }
    // The PostgreSQL pass needs PGHOST; port, user and database fall back to 5432, postgres and
    // postgres.
    if (qEnvironmentVariableIsSet("PGHOST")) {
        DbConfig pg;
        pg.engine = Dialect::Engine::Postgres;
        pg.host = qEnvironmentVariable("PGHOST");
        pg.port = qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
        pg.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
        pg.name = qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres"));
        pg.applicationName = QStringLiteral("bench_biglist");
        Database db = Database::open(pg, QStringLiteral("bench_pg"));
        run(db, rows);
        db.close();
    }
    return 0;
}

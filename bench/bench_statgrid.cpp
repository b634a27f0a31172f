// A statistics result held in memory, shown through ItemGridModel: filling
// it (totals included), sorting by a money and a text column, locating a
// row, and the chart data of a ranking. Prints times and resident memory;
// asserts nothing.
//
//   bench_statgrid [rows]        default 100000
#include "BenchMemory.h"
#include "core/ItemGridModel.h"
#include "core/RowsModel.h"
#include "core/Statistics.h"
#include "db/Money.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so such an argument runs with no rows.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    using namespace BenchMemory;
    // Baseline resident size, taken so that the final line shows only the growth from building the
    // data and the models.
    const long before = rssKb();

    QVector<QVariantList> data;
    data.reserve(rows);
    // For example, row 10000 gets the name 客户27 (10000 mod 9973), cnt 4 (10000 mod 17) and
    // 25010000 money units. The first column stays empty.
    for (int i = 0; i < rows; ++i)
        data << QVariantList{QVariant(), QStringLiteral("客户%1").arg(i % 9973), qint64(i % 17),
                             QVariant::fromValue(Money::fromUnits(qint64(i) * 2501 % 99999999))};
    // Field names map each position in a row's QVariantList to a grid column by name.
    RowsModel result({QStringLiteral("mc"), QStringLiteral("name"), QStringLiteral("cnt"), QStringLiteral("amount")});
    ItemGridModel grid;
    GridColumn cnt{QStringLiteral("cnt"), QStringLiteral("笔数"), 60, ColumnKind::Int};
    // Summed columns are the ones the totals row turned on below adds up.
    cnt.summed = true;
    GridColumn amount{QStringLiteral("amount"), QStringLiteral("金额"), 90, ColumnKind::Money};
    amount.summed = true;
    grid.setColumns({{QStringLiteral("mc"), QStringLiteral("排名"), 40, ColumnKind::Int},
                     {QStringLiteral("name"), QStringLiteral("客户"), 100}, cnt, amount});
    grid.setTotalsRow(true);
    // The grid is attached before any rows exist, so the timed setRows includes the grid's
    // handling of the new rows and its totals.
    grid.setSourceModel(&result);

    QElapsedTimer t;
    t.start();
    result.setRows(data);
    // restart returns the time since the last start and restarts the clock, so each printed time
    // covers only its own step.
    std::printf("%d rows: fill with totals %lld ms\n", rows, t.restart());
    grid.sortByField(QStringLiteral("amount"), Qt::DescendingOrder);
    std::printf("sort by money %lld ms\n", t.restart());
    // The text sort starts from the order left by the money sort.
    grid.sortByField(QStringLiteral("name"), Qt::AscendingOrder);
    std::printf("sort by text %lld ms\n", t.restart());
    // 客户9972 is the last name the fill produces; with fewer than 9973 rows it never occurs, and
    // whatever row locate returns is printed as it is.
    const int row = grid.locate(1, QStringLiteral("客户9972"), true);
    std::printf("locate (row %d) %lld ms\n", row, t.restart());
    // The chart reads the unsorted source model, with one bar per name and amount as its value.
    const ChartData chart = BuildChartData(&result, {ChartKind::BarsByCategory, QStringLiteral("name"), {QStringLiteral("amount")}});
    std::printf("chart data (%lld points) %lld ms\n", qint64(chart.categories.size()), t.restart());
    std::printf("resident memory +%ld kB (peak %ld kB)\n", rssKb() - before, peakKb());
    return 0;
}

#pragma once
#include "core/GridModel.h"
#include "db/Database.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAbstractItemModel;
class RowsModel;

// The values of a statistics screen's filters as its service reads them:
// the date range and, by filter key, an id (-1 when none is chosen), the
// index of a fixed choice, a trimmed text or a ticked flag.
struct StatFilterValues {
    QDate from, to;
    QHash<QString, QVariant> values;

    qint64 id(const QString &key) const { return values.value(key, -1).toLongLong(); }
    int choice(const QString &key) const { return values.value(key, 0).toInt(); }
    QString text(const QString &key) const { return values.value(key).toString().trimmed(); }
    bool flag(const QString &key) const { return values.value(key).toBool(); }
};

// A statistics query, described once: the columns of its result (kinds,
// which are summed in the totals row) and the service function that
// computes the rows from the filters (one list of values per row, in the
// order of the columns; throws DbError). A rank field, when named, is
// numbered 1, 2, 3 ... in the order the rows were computed, and keeps its
// number when the grid is sorted.
struct StatisticsQuery {
    QVector<GridColumn> columns;
    std::function<QVector<QVariantList>(const Database &db, const StatFilterValues &filters)> compute;
    QString rankField;
};

// Runs the query into the model (its fields and captions become the
// columns'). On a DbError the model is left empty and the error passed on.
void RunStatistics(const StatisticsQuery &query, const Database &db, const StatFilterValues &filters, RowsModel *into);

// How a chart shows a result: bars per category in the result's order
// (a ranking), bars per period or a line over time in time order. The label
// field names the category or period, each value field one series.
enum class ChartKind { None, BarsByCategory, BarsByPeriod, LineOverTime };

struct ChartSpec {
    ChartKind kind = ChartKind::None;
    QString labelField;
    QStringList valueFields;
    QString title;
    int maxPoints = 60;      // a longer result shows its first points only
};

// What a chart draws: the categories in order and one series per value
// field (named by the model's caption of the field).
struct ChartData {
    struct Series {
        QString name;
        QVector<double> values;   // for drawing only; figures stay Money elsewhere
    };
    QStringList categories;
    QVector<Series> series;
    bool truncated = false;
};

// The chart's data from a model's rows (fields as in RowsModel's header).
ChartData BuildChartData(const QAbstractItemModel *model, const ChartSpec &chart);

// The first day of a period label: a date, "yyyy-MM-dd", "yyyy-MM",
// "yyyy年M月", "yyyy年" or "yyyy". Invalid for anything else.
QDate PeriodStart(const QVariant &label);

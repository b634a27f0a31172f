/*
 * Runs statistics queries into a RowsModel and turns a model's rows into chart data. RunStatistics
 * sets the model's columns from the query, calls its compute function and numbers the rank column.
 * BuildChartData later reads such a model back by header field name. For time charts it orders the
 * rows by the date each label starts, as PeriodStart finds it. It then caps the number of points
 * and turns each value into a double through Money for drawing.
 */
#include "core/Statistics.h"
#include "core/RowsModel.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QRegularExpression>
#include <algorithm>

void RunStatistics(const StatisticsQuery &query, const Database &db, const StatFilterValues &filters, RowsModel *into)
{
    // A null model gets nothing, not even its columns.
    if (!into) return;
    QStringList fields, captions;
    for (const GridColumn &c : query.columns) {
        fields << c.field;
        captions << c.caption;
    }
    into->setFields(fields, captions);
    // Without a compute function the model still gets its columns, but setRows is not called.
    if (!query.compute) return;
    QVector<QVariantList> rows = query.compute(db, filters);
    // When no column matches the rank field (index below 0), the rows are kept exactly as
    // computed.
    const int rank = into->fieldIndex(query.rankField);
    if (rank >= 0)
        for (int r = 0; r < rows.size(); ++r) {
            while (rows[r].size() <= rank) rows[r].append(QVariant());
            rows[r][rank] = r + 1;
        }
    into->setRows(std::move(rows));
}

QDate PeriodStart(const QVariant &label)
{
    if (label.typeId() == QMetaType::QDate) return label.toDate();
    if (label.typeId() == QMetaType::QDateTime) return label.toDateTime().date();
    const QString s = label.toString().trimmed();
    if (s.isEmpty()) return {};
    // A year, then an optional month and day separated by -, / or 年/月, an optional trailing 日, 月
    // or 年, and anything after a space or T ignored. So "2024年3月" gives 2024-03-01 and "2024-03-15
    // 10:30" gives 2024-03-15.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(?:[-/年](\\d{1,2})(?:[-/月](\\d{1,2})日?)?月?)?年?(?:[ T].*)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) return {};
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    const int d = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    // A match with an impossible month or day, such as "2024-13", yields an invalid QDate.
    return QDate(y, mo, d);
}

ChartData BuildChartData(const QAbstractItemModel *model, const ChartSpec &chart)
{
    ChartData out;
    if (!model || chart.kind == ChartKind::None) return out;
    // Matches a field against the header's UserRole name, falls back to the shown caption, and
    // ignores case; -1 when no column matches.
    auto columnOf = [&](const QString &field) {
        for (int c = 0; c < model->columnCount(); ++c) {
            QString f = model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
            if (f.isEmpty()) f = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (f.compare(field, Qt::CaseInsensitive) == 0) return c;
        }
        return -1;
    };
    const int labelColumn = columnOf(chart.labelField);
    if (labelColumn < 0) return out;
    QVector<int> valueColumns;
    for (const QString &f : chart.valueFields) {
        const int c = columnOf(f);
        // An unknown value field gets no series, so series[s] stays paired with valueColumns[s].
        if (c < 0) continue;
        valueColumns << c;
        out.series.append({model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), {}});
    }
    // Rows in the order drawn: as computed for categories, by period start
    // for time (labels that are no period keep their place after the rest).
    QVector<int> rows(model->rowCount());
    for (int r = 0; r < rows.size(); ++r) rows[r] = r;
    if (chart.kind != ChartKind::BarsByCategory) {
        QVector<QDate> starts(rows.size());
        for (int r = 0; r < rows.size(); ++r) starts[r] = PeriodStart(model->index(r, labelColumn).data(Qt::EditRole));
        // Stable sort: rows with a valid start come first in date order, and rows with equal dates
        // keep their computed order. Rows with no valid start follow in their original order.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            if (starts[a].isValid() != starts[b].isValid()) return starts[a].isValid();
            return starts[a].isValid() && starts[a] < starts[b];
        });
    }
    // With maxPoints 60 and 100 rows, a ranking keeps rows 0 to 59, while a time chart drops the
    // 40 earliest.
    if (chart.maxPoints > 0 && rows.size() > chart.maxPoints) {
        // Time keeps its latest points, a ranking its first.
        if (chart.kind == ChartKind::BarsByCategory) rows.resize(chart.maxPoints);
        else rows.remove(0, rows.size() - chart.maxPoints);
        out.truncated = true;
    }
    for (int r : std::as_const(rows)) {
        const QVariant label = model->index(r, labelColumn).data(Qt::EditRole);
        // Date labels are written as yyyy-MM-dd; any other label uses its text form.
        out.categories << (label.typeId() == QMetaType::QDate ? label.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                               : label.toString());
        for (int s = 0; s < valueColumns.size(); ++s)
            out.series[s].values << Money::fromVariant(model->index(r, valueColumns[s]).data(Qt::EditRole)).toDouble();
    }
    return out;
}

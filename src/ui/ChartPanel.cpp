/*
 * Shows a chart drawn from an item model and a chart spec, with a note label below it. setSpec and
 * setModel store their input and call rebuild. setModel also connects the model's reset, row, data
 * and layout signals to rebuild, so the chart follows the model. rebuild recomputes the data
 * through BuildChartData, clears the old series and axes, then draws lines or bars on one category
 * axis and one value axis.
 */
#include "ui/ChartPanel.h"

#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

ChartPanel::ChartPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(new QChart, this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->legend()->setAlignment(Qt::AlignBottom);
    layout->addWidget(m_view, 1);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblChartNote"));
    m_note->hide();
    layout->addWidget(m_note);
}

QChart *ChartPanel::chart() const { return m_view->chart(); }

void ChartPanel::setSpec(const ChartSpec &chart)
{
    m_spec = chart;
    rebuild();
}

void ChartPanel::setModel(QAbstractItemModel *model)
{
    // Drops the previous model's connections first, so an old model no longer triggers rebuilds of
    // this panel.
    for (const auto &c : std::as_const(m_connections)) disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, &ChartPanel::rebuild)
                      << connect(model, &QAbstractItemModel::rowsInserted, this, &ChartPanel::rebuild)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this, &ChartPanel::rebuild)
                      << connect(model, &QAbstractItemModel::dataChanged, this, &ChartPanel::rebuild)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, &ChartPanel::rebuild);
    }
    rebuild();
}

void ChartPanel::rebuild()
{
    m_data = BuildChartData(m_model, m_spec);
    QChart *c = m_view->chart();
    c->removeAllSeries();
    // Old axes are removed and deleted, so each rebuild leaves exactly one x axis and one y axis.
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->setTitle(m_spec.title);
    // The note shows only when BuildChartData cut the categories, and it gives how many are shown.
    m_note->setVisible(m_data.truncated);
    if (m_data.truncated) m_note->setText(QStringLiteral("图表只显示 ") + QString::number(m_data.categories.size()) + QStringLiteral(" 项"));
    // With no categories or no series, the chart keeps only its title and has no axes.
    if (m_data.categories.isEmpty() || m_data.series.isEmpty()) return;

    // Both bounds start at 0, so zero stays in the range: values 3..8 give 0..8, and values -2..-1
    // give -2..0.
    double low = 0, high = 0;
    for (const ChartData::Series &s : std::as_const(m_data.series))
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    auto *x = new QBarCategoryAxis;
    x->append(m_data.categories);
    c->addAxis(x, Qt::AlignBottom);
    auto *y = new QValueAxis;
    // When every value is 0, high equals low, and the range becomes 0..1 so the axis is not empty.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    c->addAxis(y, Qt::AlignLeft);

    if (m_spec.kind == ChartKind::LineOverTime) {
        for (const ChartData::Series &s : std::as_const(m_data.series)) {
            auto *line = new QLineSeries;
            line->setName(s.name);
            // Each point uses its category index as x, so point i lines up with the i-th category.
            for (int i = 0; i < s.values.size(); ++i) line->append(i, s.values[i]);
            c->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
        return;
    }
    auto *bars = new QBarSeries;
    for (const ChartData::Series &s : std::as_const(m_data.series)) {
        auto *set = new QBarSet(s.name);
        for (double v : s.values) set->append(v);
        bars->append(set);
    }
    c->addSeries(bars);
    bars->attachAxis(x);
    bars->attachAxis(y);
}

#pragma once
#include "core/Statistics.h"

#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QChart;
class QChartView;
class QLabel;

// A chart beside or under a statistics grid, drawn from the same model:
// bars per category, bars per period or a line over time (ChartSpec). It
// draws again whenever the model's rows or values change.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget *parent = nullptr);

    void setSpec(const ChartSpec &chart);
    const ChartSpec &spec() const { return m_spec; }
    // The model drawn (not owned); its header names the fields (Qt::UserRole).
    void setModel(QAbstractItemModel *model);

    // What is drawn now.
    const ChartData &chartData() const { return m_data; }
    QChart *chart() const;

public slots:
    void rebuild();

private:
    ChartSpec m_spec;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    ChartData m_data;
    QChartView *m_view;
    QLabel *m_note;
};

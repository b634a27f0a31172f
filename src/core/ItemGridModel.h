#pragma once
#include "core/GridModel.h"

#include <QPointer>

// Shows any item model in a grid: the declared columns are matched to the
// source's columns by field (the source's horizontal header in Qt::UserRole,
// else its caption); without a declaration every source column is shown
// under its caption. Sorting is done here over a row order (the source is
// never changed; equal values keep the source's order, so a ranking keeps
// its numbers); an optional totals row ("合计") adds up the columns
// declared `summed`, money exactly. The model follows the source when its
// rows or values change, without a reset, so the grid keeps its layout.
// Meant for results that live in memory (statistics, short lists).
class ItemGridModel : public GridModel {
    Q_OBJECT
public:
    explicit ItemGridModel(QObject *parent = nullptr);

    // The model shown (not owned); null shows nothing.
    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }
    void setColumns(const QVector<GridColumn> &columns) override;

    // The totals row at the end: label in labelField (empty: the first
    // column not summed). Shown only when there are data rows.
    void setTotalsRow(bool on, const QString &label = QStringLiteral("合计"), const QString &labelField = {});
    bool hasTotalsRow() const { return m_totalsOn; }
    // The totals of a declared column (Money for money and float columns,
    // qint64 for integers); invalid for a column not summed.
    QVariant total(const QString &field) const;

    // Numbers whose value is 0 are shown blank (they stay 0 in exports).
    void setBlankZeros(bool on);

    // Source row of a data row of the grid; -1 for the totals row.
    int sourceRow(int row) const;

    // GridModel
    bool isOpen() const override { return m_source != nullptr; }
    QVariant rawValue(int row, int column) const override;
    int dataRowCount() const override { return int(m_order.size()); }
    bool isTotalsRow(int row) const override;
    bool sortByField(const QString &field, Qt::SortOrder order) override;
    int locate(int column, const QString &text, bool partial) const override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    void columnsRebound() override
    {
        mapColumns();
        computeTotals();
    }

private:
    void mapColumns();
    void sync();
    void sortRows();
    void computeTotals();
    QVariant sourceValue(int sourceRow, int column) const;

    QPointer<QAbstractItemModel> m_source;
    bool m_declared = false;            // columns given by the screen
    QVector<int> m_sourceColumn;        // per column, -1 when the source has no such field
    QVector<int> m_order;               // data row -> source row
    int m_rows = 0;                     // rows the views know of
    bool m_totalsOn = false;
    QString m_totalsLabel;
    QString m_totalsLabelField;
    int m_labelColumn = -1;
    QVector<QVariant> m_totals;
    bool m_blankZeros = false;
    QList<QMetaObject::Connection> m_connections;
};

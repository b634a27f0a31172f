#pragma once
#include <QTableWidget>
#include <QVariant>

// A small read-only grid for the short lists of modal windows (serial
// kinds, terminals, connections): striped rows of fixed height, whole-row
// selection, sorting on a title click. Each row carries a key. Exported with
// ExportModelToExcel(model(), horizontalHeader(), ...).
class TSimpleGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TSimpleGrid(QWidget *parent = nullptr);

    void setColumns(const QStringList &captions);
    // Replaces the rows; cells are texts, keys[i] belongs to row i.
    void setRows(const QVector<QStringList> &rows, const QVariantList &keys = {});
    // Key of the current row, invalid when none.
    QVariant currentKey() const;
    QVariant keyAt(int row) const;
    bool selectKey(const QVariant &key);
    // Paints a column's cells on a background (a highlighted value column).
    void setColumnBackground(int column, const QColor &color) { m_highlightColumn = column; m_highlight = color; }

private:
    int m_highlightColumn = -1;
    QColor m_highlight;
};

/*
 * Wraps QTableWidget as a read-only, sortable list with single whole-row selection, whose rows
 * carry a key in the first cell's user role. setColumns sets the captions. setRows rebuilds every
 * cell as a SortItem, stores each row's key, paints the highlight column and then reselects the
 * previously current row by its key, so the selection follows its row through a refill and a
 * re-sort. keyAt, currentKey and selectKey all read or search that stored key.
 */
#include "ui/SimpleGrid.h"

#include <QHeaderView>

TSimpleGrid::TSimpleGrid(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #E4E4E4; }"));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    setSortingEnabled(true);
}

void TSimpleGrid::setColumns(const QStringList &captions)
{
    setColumnCount(captions.size());
    setHorizontalHeaderLabels(captions);
}

namespace {
// Numbers sort as numbers (1, 2, 10), everything else as text.
class SortItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Compares as numbers only when both texts parse as doubles, so "2" < "10" holds where text
    // order would put "10" first; "10" against "abc", or against an empty cell, falls back to text
    // comparison.
    bool operator<(const QTableWidgetItem &other) const override
    {
        bool a = false, b = false;
        const double x = text().toDouble(&a), y = other.text().toDouble(&b);
        if (a && b) return x < y;
        return QTableWidgetItem::operator<(other);
    }
};
} // namespace

void TSimpleGrid::setRows(const QVector<QStringList> &rows, const QVariantList &keys)
{
    // Read before clearContents, which deletes the items that hold the keys.
    const QVariant current = currentKey();
    // With sorting on, each setItem could re-sort and move rows in the middle of the fill;
    // re-enabling it at the end sorts once by the current header indicator.
    setSortingEnabled(false);
    clearContents();
    setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            auto *it = new SortItem(c < rows.at(r).size() ? rows.at(r).at(c) : QString());
            // When keys has no entry for this row, the fill index r serves as its key.
            if (c == 0) it->setData(Qt::UserRole, r < keys.size() ? keys.at(r) : QVariant(r));
            if (c == m_highlightColumn) {
                it->setBackground(m_highlight);
                it->setTextAlignment(Qt::AlignCenter);
            }
            setItem(r, c, it);
        }
    }
    setSortingEnabled(true);
    // Reselected after sorting is back on, since sorting changes row numbers but keys travel with
    // their rows.
    if (current.isValid()) selectKey(current);
}

QVariant TSimpleGrid::keyAt(int row) const
{
    const QTableWidgetItem *it = item(row, 0);
    return it ? it->data(Qt::UserRole) : QVariant();
}

QVariant TSimpleGrid::currentKey() const { return currentRow() >= 0 ? keyAt(currentRow()) : QVariant(); }

bool TSimpleGrid::selectKey(const QVariant &key)
{
    for (int r = 0; r < rowCount(); ++r)
        if (keyAt(r) == key) {
            // Keeps the current column, or uses column 0 when there is none (-1).
            setCurrentCell(r, qMax(0, currentColumn()));
            return true;
        }
    return false;
}

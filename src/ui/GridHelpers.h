#pragma once
#include <QStyledItemDelegate>
#include <QString>

class DataGrid;
class GridModel;

// Title click: sorts by the column's field, ascending on the first click of
// a column and then alternating. Nothing happens when the grid has no open
// data or the column is not sortable.
void ToggleColumnSort(DataGrid *grid, int column);

// Display masks for every column: float and money columns whose field name
// (upper-cased) contains neither "AMOUNT" nor "NUM" get the money display
// format; date columns "yyyy-MM-dd", date-time columns "yyyy-MM-dd hh:mm"
// (or "yyyy-MM-dd" for all of them when dateOnly is set).
void SetFieldDisplayFormats(GridModel *model, bool dateOnly = false);

// Spreadsheet column name of 1..702: "A".."Z", "AA".."ZZ"; empty outside.
QString ColumnLetters(int n);

// The row painter of list grids: every second row (record numbers 2, 4, ...)
// on light grey $E4E4E4, selected rows white text on the highlight colour.
class DrawStripedGridCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QColor stripeColor();
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

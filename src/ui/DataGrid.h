#pragma once
#include <QHash>
#include <QTableView>

class GridModel;
class PagedQueryModel;

// The grid of list screens over a GridModel (the paged SQL model, or
// ItemGridModel over any item model): fixed row heights,
// striped rows, title-click sort, movable columns. Column layouts are
// handled by position (left to right, as the operator sees them): each
// position shows one field with a caption, a width and a visibility.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;

    explicit DataGrid(QWidget *parent = nullptr);

    // Sets the model and applies its declared widths and hidden columns.
    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }
    void setQueryModel(PagedQueryModel *model);
    // The paged SQL model shown, null for another model.
    PagedQueryModel *queryModel() const;

    int positionCount() const;
    int logicalAt(int position) const;
    QString fieldAt(int position) const;
    QString captionAt(int position) const;
    int widthAt(int position) const;         // a hidden column keeps its width
    bool isVisibleAt(int position) const;
    bool isOfferedAt(int position) const;
    void setWidthAt(int position, int width);
    void setVisibleAt(int position, bool visible);
    void setCaptionAt(int position, const QString &caption);
    // Shows fields[i] with captions[i] at position i (i < fields.size());
    // positions beyond, and stored fields the grid does not know, keep the
    // remaining fields in their order. Width and visibility stay with the
    // position.
    void rebindPositions(const QStringList &fields, const QStringList &captions);

    // Current row and column (as a model column), -1 when none.
    int currentRow() const;
    int currentColumn() const;
    void goToRow(int row);
    // Takes a value still being typed into the model (before a save).
    void commitEdit();
    // Rows of the selection, ascending.
    QList<int> selectedRowNumbers() const;

    // The mouse wheel moves the current row one up or down instead of
    // scrolling a page.
    void setWheelMovesCurrentRow(bool on) { m_wheelMovesRow = on; }
    void showSortIndicator();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    GridModel *m_model = nullptr;
    QHash<int, int> m_hiddenWidths;   // by logical column
    bool m_wheelMovesRow = false;
};

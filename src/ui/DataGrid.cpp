/*
 * Implements DataGrid, a QTableView over a GridModel, and a delegate that edits cells in a line
 * edit restricted by column kind. Layout functions take visual positions and map them to logical
 * columns through the horizontal header, because sections are movable; widths of hidden columns
 * are kept in m_hiddenWidths since a hidden section reports a size of 0. setGridModel seeds widths
 * and hidden columns from the model, rebindPositions reassigns fields to positions while each
 * position keeps its width and visibility, and the sort indicator follows the model's sort field.
 */
#include "ui/DataGrid.h"
#include "ui/GridHelpers.h"
#include "ui/MoneyEdit.h"
#include "core/PagedQueryModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The striped painter, and a line edit for the editable columns that takes
// only what fits the column (digits for numbers, four decimals for money).
class GridCellDelegate : public DrawStripedGridCell {
public:
    using DrawStripedGridCell::DrawStripedGridCell;

    // Int columns take an optional minus and up to 18 digits; Float columns up to 14 integer
    // digits and four decimals, so "-12.3456" is accepted and "1.23456" is not. Other kinds except
    // Money get no validator.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        const auto *model = qobject_cast<const GridModel *>(index.model());
        // A model that is not a GridModel, or a column beyond it, gets an unrestricted editor.
        if (!model || index.column() >= model->columnCount()) return edit;
        const GridColumn &col = model->column(index.column());
        QString pattern;
        if (col.kind == ColumnKind::Int) pattern = QStringLiteral("-?\\d{0,18}");
        else if (col.kind == ColumnKind::Float) pattern = QStringLiteral("-?\\d{0,14}(\\.\\d{0,4})?");
        if (!pattern.isEmpty()) edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        else if (col.kind == ColumnKind::Money) edit->setValidator(new MoneyValidator(true, edit));
        // The editor copies the cell's alignment so typed text sits where the value is drawn.
        const QVariant align = index.data(Qt::TextAlignmentRole);
        if (align.isValid()) edit->setAlignment(align.value<Qt::Alignment>());
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) edit->setText(index.data(Qt::DisplayRole).toString());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        // Unchanged text skips setData, so opening and leaving an editor writes nothing.
        if (!edit || edit->text() == index.data(Qt::DisplayRole).toString()) return;
        // A value the column cannot take keeps the old one.
        if (!model->setData(index, edit->text(), Qt::EditRole)) QApplication::beep();
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The editor covers exactly the cell rectangle.
        editor->setGeometry(option.rect);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new GridCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts off; setGridModel turns it on when the model has an editable column.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Qt's own sorting stays off so a title click only goes through ToggleColumnSort below.
    setSortingEnabled(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->hide();
    QHeaderView *h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionsMovable(true);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    // The indicator is shown later by showSortIndicator once the model has a sort field.
    h->setSortIndicatorShown(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) { ToggleColumnSort(this, logical); });
}

void DataGrid::setQueryModel(PagedQueryModel *model) { setGridModel(model); }

PagedQueryModel *DataGrid::queryModel() const { return qobject_cast<PagedQueryModel *>(m_model); }

void DataGrid::setGridModel(GridModel *model)
{
    m_model = model;
    setModel(model);
    // Cleared before the null check so a removed model leaves no stale widths.
    m_hiddenWidths.clear();
    if (!model) return;
    bool editable = false;
    // One editable column is enough to enable the edit triggers for the whole grid.
    for (int c = 0; c < model->columnCount(); ++c) editable = editable || model->column(c).editable;
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumn &col = model->column(c);
        horizontalHeader()->resizeSection(c, col.width);
        if (!col.visible) {
            m_hiddenWidths.insert(c, col.width);
            horizontalHeader()->hideSection(c);
        }
    }
}

int DataGrid::positionCount() const { return m_model ? m_model->columnCount() : 0; }

// The header returns -1 for a position outside the range, which the functions below treat as an
// empty field, width 0 or false.
int DataGrid::logicalAt(int position) const { return horizontalHeader()->logicalIndex(position); }

QString DataGrid::fieldAt(int position) const
{
    const int l = logicalAt(position);
    return m_model && l >= 0 ? m_model->column(l).field : QString();
}

QString DataGrid::captionAt(int position) const
{
    const int l = logicalAt(position);
    return m_model && l >= 0 ? m_model->column(l).caption : QString();
}

int DataGrid::widthAt(int position) const
{
    const int l = logicalAt(position);
    if (l < 0) return 0;
    // A hidden column reports its stored width, or the model's declared width when none was
    // stored.
    if (horizontalHeader()->isSectionHidden(l)) return m_hiddenWidths.value(l, m_model->column(l).width);
    return horizontalHeader()->sectionSize(l);
}

bool DataGrid::isVisibleAt(int position) const
{
    const int l = logicalAt(position);
    return l >= 0 && !horizontalHeader()->isSectionHidden(l);
}

bool DataGrid::isOfferedAt(int position) const
{
    const int l = logicalAt(position);
    return m_model && l >= 0 && m_model->column(l).offered;
}

void DataGrid::setWidthAt(int position, int width)
{
    const int l = logicalAt(position);
    if (l < 0) return;
    // For a hidden column the width is only recorded and applied when it is shown again.
    if (horizontalHeader()->isSectionHidden(l)) m_hiddenWidths.insert(l, width);
    else horizontalHeader()->resizeSection(l, width);
}

void DataGrid::setVisibleAt(int position, bool visible)
{
    const int l = logicalAt(position);
    // A call that asks for the current state does nothing, so hiding twice cannot overwrite the
    // stored width with the hidden size of 0.
    if (l < 0 || visible == !horizontalHeader()->isSectionHidden(l)) return;
    if (visible) {
        // take gives 0 when no width was stored, and then the header's own size is kept.
        const int w = m_hiddenWidths.take(l);
        horizontalHeader()->showSection(l);
        if (w > 0) horizontalHeader()->resizeSection(l, w);
    } else {
        m_hiddenWidths.insert(l, horizontalHeader()->sectionSize(l));
        horizontalHeader()->hideSection(l);
    }
}

void DataGrid::setCaptionAt(int position, const QString &caption)
{
    const int l = logicalAt(position);
    if (m_model && l >= 0) m_model->setCaption(l, caption);
}

// For example with fields A, B, C at positions 0 to 2 and stored fields ["C", "X"]: C goes to
// position 0, unknown X leaves position 1 free, then the leftovers A and B fill positions 1 and 2,
// giving C, A, B with the three old widths and visibilities.
void DataGrid::rebindPositions(const QStringList &fields, const QStringList &captions)
{
    if (!m_model) return;
    const int n = positionCount();
    QVector<int> widths(n);
    QVector<bool> visible(n);
    QStringList order, titles;
    for (int p = 0; p < n; ++p) {
        widths[p] = widthAt(p);
        visible[p] = isVisibleAt(p);
        order << QString();
        titles << QString();
    }
    // Stored fields at their positions; unknown or repeated ones leave the
    // position free.
    for (int p = 0; p < n && p < fields.size(); ++p) {
        const int c = m_model->columnOfField(fields[p]);
        if (c < 0 || order.contains(m_model->column(c).field, Qt::CaseInsensitive)) continue;
        order[p] = m_model->column(c).field;
        titles[p] = p < captions.size() ? captions[p] : m_model->column(c).caption;
    }
    // Free positions take the fields left over, in their current order.
    int next = 0;
    // Leftover fields are taken in current visual order and field names compare
    // case-insensitively; the loop ends once every position is filled.
    for (int p = 0; p < n; ++p) {
        const int l = logicalAt(p);
        const QString f = m_model->column(l).field;
        if (order.contains(f, Qt::CaseInsensitive)) continue;
        while (next < n && !order[next].isEmpty()) ++next;
        if (next >= n) break;
        order[next] = f;
        titles[next] = m_model->column(l).caption;
    }
    m_model->rebindColumns(order, titles);
    QHeaderView *h = horizontalHeader();
    // After the model takes the new order by logical column, the header is moved back so visual
    // position p shows logical column p again.
    for (int l = 0; l < n; ++l)
        if (h->visualIndex(l) != l) h->moveSection(h->visualIndex(l), l);
    m_hiddenWidths.clear();
    for (int p = 0; p < n; ++p) {
        // Each section is shown before resizing and hidden again from the saved visibility, so
        // every position gets its old width and state back.
        if (h->isSectionHidden(p)) h->showSection(p);
        h->resizeSection(p, widths[p]);
        if (!visible[p]) {
            m_hiddenWidths.insert(p, widths[p]);
            h->hideSection(p);
        }
    }
    // The sort field may now sit in another column, so the indicator is placed again.
    showSortIndicator();
}

int DataGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void DataGrid::goToRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount()) return;
    int column = currentColumn();
    // The current column is kept when visible; otherwise the first visible one by position is
    // taken.
    if (column < 0 || horizontalHeader()->isSectionHidden(column)) column = logicalAt(0);
    for (int p = 0; p < positionCount() && horizontalHeader()->isSectionHidden(column); ++p) column = logicalAt(p);
    // qMax turns a -1 column, from a grid without positions, into column 0.
    const QModelIndex target = m_model->index(row, qMax(0, column));
    setCurrentIndex(target);
    // ClearAndSelect with Rows replaces any earlier selection with the whole target row.
    selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target, QAbstractItemView::PositionAtCenter);
}

void DataGrid::commitEdit()
{
    // Outside editing there is no open editor to commit.
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        // NoHint closes the editor without moving to another cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QList<int> DataGrid::selectedRowNumbers() const
{
    QList<int> out;
    if (!selectionModel()) return out;
    // Rows of overlapping ranges are listed twice at first; sort and unique leave each once, for
    // example 3, 1, 3 becomes 1, 3.
    for (const QItemSelectionRange &r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row) out << row;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void DataGrid::showSortIndicator()
{
    QHeaderView *h = horizontalHeader();
    // The indicator is shown only when the model's sort field maps to a column.
    const int c = m_model && !m_model->sortField().isEmpty() ? m_model->columnOfField(m_model->sortField()) : -1;
    h->setSortIndicatorShown(c >= 0);
    if (c >= 0) h->setSortIndicator(c, m_model->sortOrder());
}

void DataGrid::wheelEvent(QWheelEvent *event)
{
    // Ordinary scrolling is kept when the option is off or there are no rows.
    if (!m_wheelMovesRow || !m_model || m_model->rowCount() == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    const int dy = event->angleDelta().y();
    if (dy == 0) return;
    // Wheel up moves one row up; qBound keeps the row in range, so with no current row (-1) up
    // gives row 0 and down also gives row 0.
    const int row = qBound(0, currentRow() + (dy > 0 ? -1 : 1), m_model->rowCount() - 1);
    // Like goToRow, the current column is kept, or column 0 when there is none.
    const QModelIndex target = m_model->index(row, qMax(0, currentColumn()));
    setCurrentIndex(target);
    scrollTo(target);
    event->accept();
}

#include "ui/DataGrid.h"
#include "ui/GridHelpers.h"
#include "ui/PagedQueryModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWheelEvent>
#include <algorithm>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new DrawStripedGridCell(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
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
    h->setSortIndicatorShown(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) { ToggleColumnSort(this, logical); });
}

void DataGrid::setQueryModel(PagedQueryModel *model)
{
    m_model = model;
    setModel(model);
    m_hiddenWidths.clear();
    if (!model) return;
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
    if (horizontalHeader()->isSectionHidden(l)) m_hiddenWidths.insert(l, width);
    else horizontalHeader()->resizeSection(l, width);
}

void DataGrid::setVisibleAt(int position, bool visible)
{
    const int l = logicalAt(position);
    if (l < 0 || visible == !horizontalHeader()->isSectionHidden(l)) return;
    if (visible) {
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
    for (int l = 0; l < n; ++l)
        if (h->visualIndex(l) != l) h->moveSection(h->visualIndex(l), l);
    m_hiddenWidths.clear();
    for (int p = 0; p < n; ++p) {
        if (h->isSectionHidden(p)) h->showSection(p);
        h->resizeSection(p, widths[p]);
        if (!visible[p]) {
            m_hiddenWidths.insert(p, widths[p]);
            h->hideSection(p);
        }
    }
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
    if (column < 0 || horizontalHeader()->isSectionHidden(column)) column = logicalAt(0);
    for (int p = 0; p < positionCount() && horizontalHeader()->isSectionHidden(column); ++p) column = logicalAt(p);
    const QModelIndex target = m_model->index(row, qMax(0, column));
    setCurrentIndex(target);
    selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target, QAbstractItemView::PositionAtCenter);
}

QList<int> DataGrid::selectedRowNumbers() const
{
    QList<int> out;
    if (!selectionModel()) return out;
    for (const QItemSelectionRange &r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row) out << row;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void DataGrid::showSortIndicator()
{
    QHeaderView *h = horizontalHeader();
    const int c = m_model && !m_model->sortField().isEmpty() ? m_model->columnOfField(m_model->sortField()) : -1;
    h->setSortIndicatorShown(c >= 0);
    if (c >= 0) h->setSortIndicator(c, m_model->sortOrder());
}

void DataGrid::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelMovesRow || !m_model || m_model->rowCount() == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    const int dy = event->angleDelta().y();
    if (dy == 0) return;
    const int row = qBound(0, currentRow() + (dy > 0 ? -1 : 1), m_model->rowCount() - 1);
    const QModelIndex target = m_model->index(row, qMax(0, currentColumn()));
    setCurrentIndex(target);
    scrollTo(target);
    event->accept();
}

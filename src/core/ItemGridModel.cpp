/*
 * Presents an in-memory item model as a read-only grid for GridModel. mapColumns ties each grid
 * column to a source column by field, m_order maps grid data rows to source rows, and an optional
 * bold totals row follows the data rows. setSourceModel and setColumns rebuild that mapping; each
 * row or value change in the source runs sync, which rebuilds the order, re-sorts by the
 * remembered field, recomputes totals and adjusts the row count through resizeRowsAtEnd. Column
 * inserts or removals in the source rerun setSourceModel, which resets the model and forgets the
 * sort. The source is only read.
 */
#include "core/ItemGridModel.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QFont>
#include <algorithm>

namespace {

// Order of two values of a column: empty values first, then by kind.
int compareValues(const QVariant &a, const QVariant &b, ColumnKind kind)
{
    // Null and invalid both count as empty: two empties are equal, and an empty value sorts before
    // any value, so an ascending sort shows blanks first.
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (kind) {
    case ColumnKind::Int: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnKind::Float:
    case ColumnKind::Money: {
        // Float and money values are both compared after conversion through Money::fromVariant.
        const Money x = Money::fromVariant(a), y = Money::fromVariant(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDateTime x = Sql::toDateTime(a), y = Sql::toDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ColumnKind::Text:
        break;
    }
    // Text uses QString::compare, which compares UTF-16 code units case-sensitively and ignores
    // the locale.
    return a.toString().compare(b.toString());
}

} // namespace

ItemGridModel::ItemGridModel(QObject *parent) : GridModel(parent) {}

void ItemGridModel::setSourceModel(QAbstractItemModel *source)
{
    // The old connections go first, so a previous source stops triggering sync and the reentrant
    // calls from the column signals do not stack duplicate connections.
    for (const auto &c : std::as_const(m_connections)) disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_source = source;
    m_order.clear();
    m_rows = 0;
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    // Generated columns are dropped so mapColumns rebuilds them from the new source's header;
    // columns declared by the screen are kept.
    if (!m_declared) m_columns.clear();
    mapColumns();
    endResetModel();
    if (source) {
        auto follow = [this] { sync(); };
        // Row and value changes all take the full sync path; a change in the number of columns
        // reruns setSourceModel instead, since the column mapping and the view layout no longer
        // fit.
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, follow)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, follow)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, follow)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, follow)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, follow)
                      << connect(source, &QAbstractItemModel::dataChanged, this, follow)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, [this] { setSourceModel(m_source); })
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, [this] { setSourceModel(m_source); })
                      << connect(source, &QAbstractItemModel::headerDataChanged, this, [this] {
                             // A header change can rename fields, so the mapping is rebuilt before
                             // the rows are synced.
                             mapColumns();
                             sync();
                         });
    }
    // After the reset m_rows is 0, so this sync grows the view from no rows to the source's row
    // count.
    sync();
}

void ItemGridModel::setColumns(const QVector<GridColumn> &columns)
{
    // An empty list switches back to columns generated from the source header.
    m_declared = !columns.isEmpty();
    GridModel::setColumns(columns);
    mapColumns();
    sync();
}

void ItemGridModel::mapColumns()
{
    // Columns are regenerated only when their number differs from the source's, so a source that
    // keeps its column count keeps the existing column list.
    if (!m_declared && m_source && m_columns.size() != m_source->columnCount()) {
        // Every source column under its caption, its kind from the first row.
        m_columns.clear();
        for (int c = 0; c < m_source->columnCount(); ++c) {
            GridColumn col;
            col.caption = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            col.field = m_source->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
            if (col.field.isEmpty()) col.field = col.caption;
            // The kind is guessed from the first row's edit value; a source with no rows makes
            // every column Text.
            col.kind = m_source->rowCount() > 0 ? GridModel::kindOfValue(m_source->index(0, c).data(Qt::EditRole)) : ColumnKind::Text;
            if (col.kind == ColumnKind::Date) col.format = QStringLiteral("yyyy-MM-dd");
            else if (col.kind == ColumnKind::DateTime) col.format = QStringLiteral("yyyy-MM-dd hh:mm");
            m_columns.append(col);
        }
    }
    // Each column starts unmapped; a declared field that the source lacks stays -1 and reads as an
    // empty value.
    m_sourceColumn.fill(-1, m_columns.size());
    if (!m_source) return;
    for (int s = 0; s < m_source->columnCount(); ++s) {
        QString field = m_source->headerData(s, Qt::Horizontal, Qt::UserRole).toString();
        if (field.isEmpty()) field = m_source->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        const int c = columnOfField(field);
        // When several source columns share a field, only the first is used.
        if (c >= 0 && m_sourceColumn[c] < 0) m_sourceColumn[c] = s;
    }
    // The label goes to the named field, else to the first column that is not summed; when every
    // column is summed it stays -1 and no label is shown.
    m_labelColumn = columnOfField(m_totalsLabelField);
    for (int c = 0; c < m_columns.size() && m_labelColumn < 0; ++c)
        if (!m_columns[c].summed) m_labelColumn = c;
}

void ItemGridModel::setTotalsRow(bool on, const QString &label, const QString &labelField)
{
    m_totalsOn = on;
    m_totalsLabel = label;
    m_totalsLabelField = labelField;
    mapColumns();
    sync();
}

void ItemGridModel::setBlankZeros(bool on)
{
    m_blankZeros = on;
    notifyColumnsChanged();
}

void ItemGridModel::sync()
{
    const int n = m_source ? m_source->rowCount() : 0;
    if (!m_declared && m_source && m_columns.size() != m_source->columnCount()) {
        // The source changed its columns: a new layout.
        beginResetModel();
        mapColumns();
        // Zeroing m_rows inside the reset lets resizeRowsAtEnd below start from an empty view.
        m_rows = 0;
        m_order.clear();
        endResetModel();
    } else {
        mapColumns();   // the source may have renamed its columns (a new result)
    }
    m_order.resize(n);
    for (int i = 0; i < n; ++i) m_order[i] = i;
    sortRows();
    computeTotals();
    // The totals row counts only when there are data rows: 5 source rows with totals on give 6
    // grid rows, 0 source rows give 0.
    resizeRowsAtEnd(m_rows, n + (m_totalsOn && n > 0 ? 1 : 0));
}

void ItemGridModel::sortRows()
{
    const int c = columnOfField(m_sortField);
    // Without a valid sort field, or with fewer than 2 rows, the rows stay in source order.
    if (c < 0 || m_order.size() < 2) return;
    const ColumnKind kind = m_columns[c].kind;
    // Keys are read once per source row and indexed by source row, so the comparator never queries
    // the source.
    QVector<QVariant> keys(m_source->rowCount());
    for (int r = 0; r < keys.size(); ++r) keys[r] = sourceValue(r, c);
    const bool asc = m_sortOrder == Qt::AscendingOrder;
    // The stable sort keeps equal keys in source order; descending swaps the arguments instead of
    // negating the result, so ties stay in source order there too and empty values go last.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        return asc ? compareValues(keys[a], keys[b], kind) < 0 : compareValues(keys[b], keys[a], kind) < 0;
    });
}

void ItemGridModel::computeTotals()
{
    m_totals.fill(QVariant(), m_columns.size());
    if (!m_totalsOn) return;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns[c];
        if (!col.summed) continue;
        // Integer columns add up as qint64; every other summed kind adds up as Money.
        if (col.kind == ColumnKind::Int) {
            qint64 sum = 0;
            for (int r : std::as_const(m_order)) sum += sourceValue(r, c).toLongLong();
            m_totals[c] = sum;
        } else {
            Money sum;
            for (int r : std::as_const(m_order)) sum += Money::fromVariant(sourceValue(r, c));
            m_totals[c] = QVariant::fromValue(sum);
        }
    }
}

QVariant ItemGridModel::total(const QString &field) const
{
    const int c = columnOfField(field);
    return c >= 0 && c < m_totals.size() ? m_totals[c] : QVariant();
}

bool ItemGridModel::sortByField(const QString &field, Qt::SortOrder order)
{
    const int c = columnOfField(field);
    // A field that is not declared, a column that is not sortable, or no source refuses the sort
    // and returns false.
    if (c < 0 || !m_columns[c].sortable || !m_source) return false;
    m_sortField = m_columns[c].field;
    m_sortOrder = order;
    // Sorting restarts from source order, so ties follow the source and not the previous sort.
    for (int i = 0; i < m_order.size(); ++i) m_order[i] = i;
    sortRows();
    notifyColumnsChanged();
    return true;
}

int ItemGridModel::sourceRow(int row) const { return row >= 0 && row < m_order.size() ? m_order[row] : -1; }

// The totals row is the row just past the data rows, and only once the views know it: with 5 data
// rows it is row 5 when m_rows is 6.
bool ItemGridModel::isTotalsRow(int row) const { return m_totalsOn && row == m_order.size() && row < m_rows; }

QVariant ItemGridModel::sourceValue(int sourceRow, int column) const
{
    const int s = column >= 0 && column < m_sourceColumn.size() ? m_sourceColumn[column] : -1;
    if (s < 0 || !m_source) return {};
    return m_source->index(sourceRow, s).data(Qt::EditRole);
}

QVariant ItemGridModel::rawValue(int row, int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    // On the totals row the label column shows the label; unsummed columns get an invalid value
    // from m_totals.value.
    if (isTotalsRow(row)) return column == m_labelColumn ? QVariant(m_totalsLabel) : m_totals.value(column);
    const int sr = sourceRow(row);
    return sr < 0 ? QVariant() : sourceValue(sr, column);
}

int ItemGridModel::locate(int column, const QString &text, bool partial) const
{
    if (column < 0 || column >= m_columns.size()) return -1;
    // Only data rows are searched, in displayed order, and the grid row is returned, not the
    // source row.
    for (int r = 0; r < m_order.size(); ++r)
        if (valueMatches(rawValue(r, column), m_columns[column], text, partial)) return r;
    return -1;
}

int ItemGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant ItemGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size() || index.row() >= m_rows) return {};
    const GridColumn &col = m_columns[index.column()];
    const bool totals = isTotalsRow(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = rawValue(index.row(), index.column());
        // The totals label is shown as is, never formatted or blanked.
        if (totals && index.column() == m_labelColumn) return v;
        // Blanking tests the value through Money, so an integer or float zero is blanked too;
        // empty values go on to formatValue.
        if (m_blankZeros && isNumeric(col.kind) && v.isValid() && !v.isNull() && Money::fromVariant(v).isZero()) return {};
        return formatValue(v, col);
    }
    case Qt::EditRole:
    case Qt::UserRole:
        return rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return alignmentOf(col);
    case Qt::FontRole:
        if (totals) {
            QFont f;
            f.setBold(true);
            return f;
        }
        break;
    case Qt::DecorationRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // The totals row has no source row, so it only gets the column's background.
        const int sr = sourceRow(index.row());
        const int sc = m_sourceColumn.value(index.column(), -1);
        if (sr >= 0 && sc >= 0 && m_source) {
            const QVariant v = m_source->index(sr, sc).data(role);
            if (v.isValid()) return v;
        }
        if (role == Qt::BackgroundRole && col.background.isValid()) return col.background;
        break;
    }
    default:
        break;
    }
    return {};
}

Qt::ItemFlags ItemGridModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

/*
 * Holds a table in memory for Qt views. setFields defines the columns and drops any rows, and
 * setRows and appendRow pad every row to the field count. Access by field name goes through
 * fieldIndex, which ignores letter case, and the overrides serve each stored value for both
 * display and edit roles.
 */
#include "core/RowsModel.h"

RowsModel::RowsModel(QObject *parent) : QAbstractTableModel(parent) {}

RowsModel::RowsModel(const QStringList &fields, QObject *parent) : QAbstractTableModel(parent) { setFields(fields); }

void RowsModel::setFields(const QStringList &fields, const QStringList &captions)
{
    beginResetModel();
    m_fields = fields;
    m_captions = captions;
    // Existing rows are dropped because their positions no longer match the new columns.
    m_rows.clear();
    endResetModel();
}

int RowsModel::fieldIndex(const QString &field) const
{
    // This is a linear search that ignores case; with duplicate names, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void RowsModel::setRows(QVector<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    for (QVariantList &r : m_rows)
        while (r.size() < m_fields.size()) r.append(QVariant());
    endResetModel();
}

void RowsModel::appendRow(const QVariantList &row)
{
    const int at = int(m_rows.size());
    // The insert is announced before the append so that attached views stay in step.
    beginInsertRows({}, at, at);
    m_rows.append(row);
    while (m_rows.last().size() < m_fields.size()) m_rows.last().append(QVariant());
    endInsertRows();
}

void RowsModel::clear() { setRows({}); }

QVariant RowsModel::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    // QVariantList::value returns an invalid QVariant for a position beyond the row, as does an
    // unknown field or row.
    return row >= 0 && row < m_rows.size() && c >= 0 ? m_rows[row].value(c) : QVariant();
}

void RowsModel::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0) return;
    m_rows[row][c] = value;
    // Only the one changed cell is reported to views.
    emit dataChanged(index(row, c), index(row, c));
}

// The model is a flat table: a valid parent has no children.
int RowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int RowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return m_rows[index.row()].value(index.column());
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size()) return {};
    if (role == Qt::UserRole) return m_fields[section];
    // When there are fewer captions than fields, the field name is shown instead.
    if (role == Qt::DisplayRole) return m_captions.value(section, m_fields[section]);
    return {};
}

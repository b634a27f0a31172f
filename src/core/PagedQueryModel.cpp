/*
 * Serves a grid from an SQL select of any size by counting its rows once and reading fixed-size
 * windows of rows on demand, keeping a few windows and dropping the least recently used. Every
 * statement wraps the caller's select as a subquery and appends an ORDER BY built from the sort or
 * declared order plus the key, so windows, locate() and forEachRow() share one order. setQuery()
 * must succeed before rows are read; opening, refreshing and sorting discard cached windows. Ticks
 * and typed edits are held in memory by row key text and layered over stored values in data(). On
 * PostgreSQL the model also learns which order columns hold no NULL, which shapes both the ORDER
 * BY text and locate()'s counting.
 */
#include "core/PagedQueryModel.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QRegularExpression>
#include <QSqlField>

namespace {

// Accepts a letter or underscore followed by letters, digits or underscores, so "name" passes
// while "t.name", "a b" and "" fail. Field names are spliced into SQL text rather than bound, and
// the places here that splice them check them with this first.
bool isIdentifier(const QString &name)
{
    // Compiled once and reused across calls.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

PagedQueryModel::PagedQueryModel(const Database &db, QObject *parent) : GridModel(parent), m_db(db) {}

void PagedQueryModel::setColumns(const QVector<GridColumn> &columns)
{
    // Works on a copy so the caller's list is untouched; a column that fails the check is still
    // shown and may still be editable, but is marked unsortable before the base class stores the
    // list.
    QVector<GridColumn> checked = columns;
    for (GridColumn &c : checked) {
        if (!isIdentifier(c.field)) {
            qWarning("grid column '%s' is not a plain column name; it cannot be sorted", qPrintable(c.field));
            c.sortable = false;
        }
    }
    GridModel::setColumns(checked);
}

QString PagedQueryModel::wrapped() const
{
    // The outer alias t is what orderByClause() qualifies by default, so the order terms resolve
    // against the subquery's result columns.
    return QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") AS t ORDER BY ") + orderByClause();
}

QString PagedQueryModel::windowSql(qint64 offset) const
{
    // PostgreSQL works out every column of each row it skips, the looked-up
    // names included: far down a large list that is most of the table. The
    // window's keys are found first, reading only the order and the key,
    // and then only their rows are made.
    if (m_db.dialect().engine() != Dialect::Engine::Sqlite && !m_keyField.isEmpty() && offset > 0)
        return QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") AS t WHERE t.") + m_keyField + QStringLiteral(" IN (SELECT u.")
               + m_keyField + QStringLiteral(" FROM (") + m_sql + QStringLiteral(") AS u ORDER BY ") + orderByClause(QStringLiteral("u"))
               + QStringLiteral(" LIMIT ? OFFSET ?) ORDER BY ") + orderByClause();
    // SQLite, a query without a key, and the first window (offset 0, nothing skipped) use the
    // plain form: the whole select ordered, then cut with LIMIT and OFFSET.
    return wrapped() + QStringLiteral(" LIMIT ? OFFSET ?");
}

QVariantList PagedQueryModel::windowBinds(int limit, qint64 offset) const
{
    // Must take the same branch as windowSql(): the keyed form holds the select twice, outer then
    // inner, so its binds come twice, then limit and offset. Example: binds {a}, limit 128, offset
    // 256 give {a, a, 128, 256} on PostgreSQL and {a, 128, 256} otherwise.
    if (m_db.dialect().engine() != Dialect::Engine::Sqlite && !m_keyField.isEmpty() && offset > 0)
        return m_binds + m_binds + QVariantList{limit, offset};
    return m_binds + QVariantList{limit, offset};
}

QVector<SortTerm> PagedQueryModel::effectiveOrder() const
{
    QVector<SortTerm> terms;
    // An explicit sort replaces the declared order entirely rather than being placed before it.
    if (!m_sortField.isEmpty()) terms.append(SortTerm{m_sortField, m_sortOrder});
    else terms = m_defaultOrder;
    QVector<SortTerm> out;
    // Drops a term whose field is not a plain name and any repeat of a field already taken
    // (compared without case), so the first mention keeps its direction.
    auto add = [&](const SortTerm &t) {
        if (!isIdentifier(t.field)) return;
        for (const SortTerm &o : out)
            if (o.field.compare(t.field, Qt::CaseInsensitive) == 0) return;
        out.append(t);
    };
    for (const SortTerm &t : terms) add(t);
    // The key last, in the direction of the first term, makes the order total.
    if (!m_keyField.isEmpty()) add(SortTerm{m_keyField, terms.isEmpty() ? Qt::AscendingOrder : terms.first().order});
    // Example: sort Name descending with key id gives [Name DESC, id DESC]; when the key is itself
    // the sort field it is not added a second time.
    return out;
}

QString PagedQueryModel::orderByClause(const QString &alias) const
{
    // NULLs first when ascending, last when descending, the same on both
    // engines. SQLite orders NULLs so by itself; on PostgreSQL the words are
    // needed, but only for a column that holds NULLs in the result: written
    // for a column without any, they would keep the column's index from
    // serving the order.
    const bool sqlite = m_db.dialect().engine() == Dialect::Engine::Sqlite;
    QStringList parts;
    for (const SortTerm &t : effectiveOrder()) {
        QString part = alias + QLatin1Char('.') + t.field + (t.order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        // A field counts as free of NULLs only once learnNullFree() has proved it for the current
        // result; an unknown field keeps the NULLS words.
        if (!sqlite && !m_nullFree.contains(t.field.toLower()))
            part += t.order == Qt::AscendingOrder ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        parts << part;
    }
    // With no usable term the clause is the constant 1, which keeps the ORDER BY text well formed.
    if (parts.isEmpty()) return QStringLiteral("1");
    return parts.join(QStringLiteral(", "));
}

void PagedQueryModel::learnNullFree(const QVector<SortTerm> &terms) const
{
    // Nothing is learnt on SQLite, so locate() treats every order column there as possibly holding
    // NULLs.
    if (m_db.dialect().engine() == Dialect::Engine::Sqlite) return;
    QStringList fields, checks;
    QVariantList binds;
    for (const SortTerm &t : terms) {
        const QString f = t.field.toLower();
        // Skips fields already settled either way and repeats within this call, so each column is
        // asked at most once per count.
        if (m_nullFree.contains(f) || m_mayHoldNulls.contains(f) || fields.contains(f)) continue;
        fields << f;
        // A search for one NULL: through the column's index where it has one.
        checks << QStringLiteral("NOT EXISTS (SELECT 1 FROM (") + m_sql + QStringLiteral(") AS t WHERE t.") + t.field
                      + QStringLiteral(" IS NULL)");
        // Each NOT EXISTS carries its own copy of the select, so the caller's binds are appended
        // once per check, in the order of the checks.
        binds += m_binds;
    }
    if (fields.isEmpty()) return;
    try {
        // All checks go in one round trip; column i of the single row answers fields[i], true
        // meaning no NULL was found.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT ") + checks.join(QStringLiteral(", ")), binds);
        // No row leaves these fields unknown, so they are asked again on the next call.
        if (!q.next()) return;
        for (int i = 0; i < fields.size(); ++i)
            (q.value(i).toBool() ? m_nullFree : m_mayHoldNulls).insert(fields[i]);
    } catch (const DbError &) {
        // Not known: the order keeps its NULLS words, and a column that is
        // not in the result shows its error when the rows are read.
    }
}

void PagedQueryModel::setQuery(const QString &selectSql, const QVariantList &binds, const QString &keyField,
                               const QVector<SortTerm> &defaultOrder)
{
    m_sql = selectSql;
    m_binds = binds;
    // A key that is not a plain name is dropped: the order then has no tie-breaker, windows use
    // the plain LIMIT/OFFSET form and flags() makes no column editable.
    m_keyField = isIdentifier(keyField) ? keyField : QString();
    m_defaultOrder = defaultOrder;
    // A new query starts in its declared order; held edits are kept because they are filed by key.
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    m_open = true;
    try {
        loadCount();
    } catch (...) {
        // A failed count leaves the model closed with no rows before the exception reaches the
        // caller, so no rows of a query that did not open are shown.
        m_open = false;
        changeRowCount(0);
        throw;
    }
    // Emitted only after the count succeeded.
    emit queryOpened();
}

void PagedQueryModel::refresh()
{
    // A closed model has no query to rerun, so this does nothing rather than fail.
    if (!m_open) return;
    loadCount();
}

void PagedQueryModel::loadCount()
{
    // Ticks are forgotten on every count while held edits survive; cached windows and NULL facts
    // go because the rows may have changed.
    forgetTicks();
    m_pages.clear();
    m_lru.clear();
    m_failed = false;
    m_nullFree.clear();
    m_mayHoldNulls.clear();
    // NULL facts are learnt before any window is read, so the first ORDER BY already uses them.
    learnNullFree(effectiveOrder());
    const int count = Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM (") + m_sql + QStringLiteral(") AS t"),
                                  m_binds).toInt();
    // The count changes last, after the caches are empty, so the new count is never paired with
    // windows of the old result.
    changeRowCount(count);
}

void PagedQueryModel::close()
{
    // Ticks, the all-ticked state and held edits are left as they are; only the rows go.
    m_open = false;
    m_pages.clear();
    m_lru.clear();
    changeRowCount(0);
}

void PagedQueryModel::changeRowCount(int newCount) { resizeRowsAtEnd(m_rows, newCount); }

bool PagedQueryModel::sortByField(const QString &field, Qt::SortOrder order)
{
    const int c = columnOfField(field);
    // A negative index from columnOfField() or an unsortable column refuses the sort with nothing
    // changed.
    if (c < 0 || !m_columns[c].sortable) return false;
    // The declared column's own spelling of the field is kept, not the caller's.
    m_sortField = m_columns[c].field;
    m_sortOrder = order;
    // NULL facts for the new order are learnt before the windows go, and the failure flag is reset
    // so the next paint fetches again instead of staying blank.
    learnNullFree(effectiveOrder());
    m_pages.clear();
    m_lru.clear();
    m_failed = false;
    notifyColumnsChanged();
    return true;
}

const PagedQueryModel::Page *PagedQueryModel::page(int row) const
{
    // Rows outside 0..m_rows-1 and a closed model give no window; callers treat null as an empty
    // cell.
    if (!m_open || row < 0 || row >= m_rows) return nullptr;
    // Example: with 128 rows a window, row 300 lies in window 2, which starts at offset 256 and
    // holds rows 256 to 383.
    const int no = row / m_pageSize;
    auto it = m_pages.constFind(no);
    if (it != m_pages.constEnd()) {
        // A hit moves the window to the end of m_lru, the most recently used side; the check skips
        // that work when it is already last.
        if (m_lru.isEmpty() || m_lru.last() != no) {
            m_lru.removeOne(no);
            m_lru.append(no);
        }
        return &it.value();
    }
    // While suspended or after a failure, only cached windows are served and nothing is fetched.
    if (m_suspended || m_failed) return nullptr;
    Page p;
    try {
        // Widened to 64 bits before multiplying so a large window number cannot overflow int.
        const qint64 offset = qint64(no) * m_pageSize;
        QSqlQuery q = Sql::exec(m_db, windowSql(offset), windowBinds(m_pageSize, offset));
        p.header = q.record();
        const int n = p.header.count();
        // The last window may come back short; the readers below check the row against
        // rows.size().
        p.rows.reserve(m_pageSize);
        while (q.next()) {
            QVector<QVariant> &values = p.rows.emplaceBack();
            values.reserve(n);
            for (int i = 0; i < n; ++i) values.append(q.value(i));
        }
        indexColumns(p);
    } catch (const DbError &e) {
        // Painting cannot raise; report once until the next open or sort.
        m_failed = true;
        emit fetchFailed(e.message());
        return nullptr;
    }
    while (m_lru.size() >= m_maxPages) m_pages.remove(m_lru.takeFirst());
    // The loop just above evicts from the front, the least recently used, until a slot is free, so
    // at most m_maxPages windows stay cached. The returned pointer lives in m_pages, so callers
    // use it before asking for another window, which may evict or move it.
    m_lru.append(no);
    return &m_pages.insert(no, std::move(p)).value();
}

// Searches the window's own header by name, for fields that need not be declared columns.
int PagedQueryModel::fieldIndex(const Page &p, const QString &field) const { return p.header.indexOf(field); }

void PagedQueryModel::indexColumns(Page &p) const
{
    // The grid asks by column for every cell it paints: look each declared
    // column up in the result once per window, not once per cell.
    p.columnField.resize(m_columns.size());
    p.columnIndex.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        p.columnField[c] = m_columns[c].field;
        p.columnIndex[c] = p.header.indexOf(m_columns[c].field);
    }
}

QVariant PagedQueryModel::value(int row, const QString &field) const
{
    const Page *p = page(row);
    if (!p) return {};
    // The row's place in its window: with 128 rows a window, row 300 is index 44 of window 2.
    const int r = row % m_pageSize;
    if (r >= p->rows.size()) return {};
    // A field absent from the result gives an invalid value.
    const int i = fieldIndex(*p, field);
    return i < 0 ? QVariant() : p->rows[r][i];
}

QVariant PagedQueryModel::rawValue(int row, int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    const Page *p = page(row);
    if (!p) return {};
    const int r = row % m_pageSize;
    if (r >= p->rows.size()) return {};
    // Columns declared or reordered since the window was read are looked up again.
    const QString &field = m_columns[column].field;
    const int i = column < p->columnField.size() && p->columnField[column] == field ? p->columnIndex[column] : fieldIndex(*p, field);
    return i < 0 ? QVariant() : p->rows[r][i];
}

QSqlRecord PagedQueryModel::record(int row) const
{
    const Page *p = page(row);
    if (!p) return {};
    const int r = row % m_pageSize;
    if (r >= p->rows.size()) return {};
    QSqlRecord rec = p->header;
    // Starts from the window's header, which carries the result's field names, and fills in this
    // row's values by position.
    for (int i = 0; i < rec.count(); ++i) rec.setValue(i, p->rows[r][i]);
    return rec;
}

// A flat table: only the invisible root has rows.
int PagedQueryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant PagedQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size()) return {};
    const GridColumn &col = m_columns[index.column()];
    // Held edits are looked up only for editable columns, and override the stored value for
    // display, editing and UserRole alike.
    const PendingEdit *edit = col.editable ? editAt(index.row(), index.column()) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        // The tick column shows no text; its state comes through CheckStateRole instead.
        if (index.column() == m_tickColumn) return {};
        return edit ? formatValue(edit->value, col) : displayText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (index.column() != m_tickColumn) return {};
        return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
    case Qt::UserRole:
        return edit ? edit->value : rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return alignmentOf(col);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole:
        // The rowStyle callback wins over the column's own background; an invalid answer from it
        // falls through to that background. It receives a whole record built per styled cell.
        if (rowStyle) {
            const QSqlRecord rec = record(index.row());
            if (!rec.isEmpty()) {
                const QVariant v = rowStyle(rec, index.column(), role);
                if (v.isValid()) return v;
            }
        }
        if (role == Qt::BackgroundRole && col.background.isValid()) return col.background;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags PagedQueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The tick column is checkable, not editable. Other columns are editable only when there is a
    // key field, because held edits are filed under the row's key.
    if (index.column() == m_tickColumn) f |= Qt::ItemIsUserCheckable;
    else if (index.column() < m_columns.size() && m_columns[index.column()].editable && !m_keyField.isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool PagedQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() >= m_columns.size()) return false;
    // Ticks take only check-state changes and are held apart from edits.
    if (index.column() == m_tickColumn) {
        if (role != Qt::CheckStateRole) return false;
        setTicked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    const GridColumn &col = m_columns[index.column()];
    if (role != Qt::EditRole || !col.editable) return false;
    const QVariant key = keyAt(index.row());
    // A row without a readable key cannot hold an edit, so the change is refused.
    if (!key.isValid() || key.isNull()) return false;
    bool ok = false;
    // A non-text value is formatted for the column and parsed back, so every edit goes through the
    // same parsing as typed text.
    const QVariant v = value.typeId() == QMetaType::QString ? parseEdit(value.toString(), col, &ok)
                                                             : parseEdit(formatValue(value, col), col, &ok);
    if (!ok) return false;
    const QVariant stored = rawValue(index.row(), index.column());
    const QString k = key.toString();
    // operator[] creates the row entry when absent; the cleanup below removes it again if it ends
    // up empty.
    auto &row = m_edits[k];
    // An edit back to the stored value removes the held edit rather than recording a change.
    if (sameValue(v, stored, col)) {
        row.remove(col.field);
    } else {
        auto it = row.find(col.field);
        // A first edit records the stored value as original; a later edit of the same cell
        // replaces only the new value, keeping that first original.
        if (it == row.end()) row.insert(col.field, PendingEdit{key, col.field, v, stored});
        else it->value = v;
    }
    // A row left with no edits leaves both the map and the order list, so hasPendingEdits() turns
    // false once the last edit is undone.
    if (row.isEmpty()) {
        m_edits.remove(k);
        m_editOrder.removeOne(k);
    } else if (!m_editOrder.contains(k)) {
        m_editOrder.append(k);
    }
    emit dataChanged(index, index);
    emit pendingEditsChanged();
    return true;
}

QVariant PagedQueryModel::parseEdit(const QString &raw, const GridColumn &col, bool *ok)
{
    // Text keeps the input as typed, spaces included; the other kinds read the trimmed text.
    const QString text = raw.trimmed();
    *ok = true;
    switch (col.kind) {
    case ColumnKind::Text:
        return raw;
    case ColumnKind::Int: {
        const qlonglong n = text.toLongLong(ok);
        return *ok ? QVariant(n) : QVariant();
    }
    case ColumnKind::Float:
    case ColumnKind::Money: {
        const Money m = Money::parse(text, ok);
        // Empty text is refused here even when Money::parse accepts it; the comma expression sets
        // *ok to false and then yields an invalid value.
        return *ok && !text.isEmpty() ? QVariant::fromValue(m) : (*ok = false, QVariant());
    }
    case ColumnKind::Date:
    // Empty text gives a null QDate or QDateTime and counts as a valid edit, with ok left true.
    case ColumnKind::DateTime: {
        // A cleared date is an empty date.
        if (text.isEmpty()) return QVariant(col.kind == ColumnKind::Date ? QMetaType(QMetaType::QDate) : QMetaType(QMetaType::QDateTime));
        qint64 span = 0;
        // The span parseTypedTime() reports is not needed for an edit and is dropped.
        const QDateTime dt = parseTypedTime(text, &span);
        *ok = dt.isValid();
        if (!*ok) return {};
        return col.kind == ColumnKind::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    }
    *ok = false;
    return {};
}

bool PagedQueryModel::sameValue(const QVariant &a, const QVariant &b, const GridColumn &col)
{
    // Two nulls are equal and a null never equals a value; otherwise values compare by the
    // column's kind, so 5 and "5" match in an Int column.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    switch (col.kind) {
    case ColumnKind::Text:
        return a.toString() == b.toString();
    case ColumnKind::Int:
        return a.toLongLong() == b.toLongLong();
    case ColumnKind::Float:
    case ColumnKind::Money:
        // Float columns compare as Money values too.
        return Money::fromVariant(a) == Money::fromVariant(b);
    case ColumnKind::Date:
        // Date columns compare only the date part.
        return Sql::toDateTime(a).date() == Sql::toDateTime(b).date();
    case ColumnKind::DateTime:
        return Sql::toDateTime(a) == Sql::toDateTime(b);
    }
    return false;
}

const PendingEdit *PagedQueryModel::editAt(int row, int column) const
{
    // Reading the key may fetch the row's window; the early return when nothing is held spares
    // ordinary painting that work.
    if (m_edits.isEmpty() || column < 0 || column >= m_columns.size()) return nullptr;
    const auto it = m_edits.constFind(keyAt(row).toString());
    if (it == m_edits.constEnd()) return nullptr;
    const auto e = it->constFind(m_columns[column].field);
    return e == it->constEnd() ? nullptr : &e.value();
}

bool PagedQueryModel::isEdited(int row, int column) const { return editAt(row, column) != nullptr; }

QVector<PendingEdit> PagedQueryModel::pendingEdits() const
{
    QVector<PendingEdit> out;
    // Rows come in first-edit order; an edit whose field is no longer a declared column is left
    // out of the list though it stays held.
    for (const QString &k : m_editOrder) {
        const auto &row = m_edits.value(k);
        // Columns in their declared order.
        for (const GridColumn &c : m_columns)
            if (const auto it = row.constFind(c.field); it != row.constEnd()) out.append(it.value());
    }
    return out;
}

void PagedQueryModel::clearPendingEdits()
{
    if (m_editOrder.isEmpty()) return;
    m_edits.clear();
    m_editOrder.clear();
    // Every cell is repainted, since the cleared edits may have been anywhere in the result.
    if (m_rows > 0 && !m_columns.isEmpty()) emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    emit pendingEditsChanged();
}

// A field that is not declared gives a negative position, which leaves every tick method doing
// nothing.
void PagedQueryModel::setTickColumn(const QString &field) { m_tickColumn = columnOfField(field); }

void PagedQueryModel::forgetTicks()
{
    // -1 means no all-ticked choice, so stored values apply again.
    m_allTicked = -1;
    m_tickChanges.clear();
}

bool PagedQueryModel::tickOf(const QVariant &key, const QVariant &stored) const
{
    // A tick changed on its own row wins, then an all-ticked or none-ticked choice, then the
    // stored value, non-zero meaning ticked.
    const auto it = m_tickChanges.constFind(key.toString());
    if (it != m_tickChanges.constEnd()) return it.value();
    if (m_allTicked >= 0) return m_allTicked == 1;
    return stored.toLongLong() != 0;
}

bool PagedQueryModel::isTicked(int row) const
{
    if (m_tickColumn < 0) return false;
    return tickOf(keyAt(row), rawValue(row, m_tickColumn));
}

void PagedQueryModel::setTicked(int row, bool on)
{
    if (m_tickColumn < 0 || row < 0 || row >= m_rows) return;
    const QVariant key = keyAt(row);
    if (!key.isValid()) return;
    // Keys are held as text, so key values that print the same share one tick.
    m_tickChanges.insert(key.toString(), on);
    emit dataChanged(index(row, m_tickColumn), index(row, m_tickColumn), {Qt::CheckStateRole});
}

void PagedQueryModel::setAllTicked(bool on)
{
    if (m_tickColumn < 0) return;
    // Single-row changes are dropped so the blanket choice applies to every row, including rows
    // never fetched.
    m_tickChanges.clear();
    m_allTicked = on ? 1 : 0;
    if (m_rows > 0) emit dataChanged(index(0, m_tickColumn), index(m_rows - 1, m_tickColumn), {Qt::CheckStateRole});
}

QVariantList PagedQueryModel::tickedKeys() const
{
    QVariantList out;
    if (m_tickColumn < 0) return out;
    const QString field = m_columns[m_tickColumn].field;
    // Runs the query again and walks every row, because ticks of rows never fetched still follow
    // the stored value or the blanket choice.
    forEachRow([&](const QSqlRecord &rec) {
        const QVariant key = rec.value(m_keyField);
        if (tickOf(key, rec.value(field))) out << key;
        return true;
    });
    return out;
}

bool PagedQueryModel::forEachRow(const std::function<bool(const QSqlRecord &)> &fn) const
{
    // A closed model has nothing to stream and reports a full pass.
    if (!m_open) return true;
    // Forward-only: SQLite steps through the result, PostgreSQL delivers it
    // row by row; neither holds the whole result in memory.
    QSqlQuery q = Sql::exec(m_db, wrapped(), m_binds);
    while (q.next()) {
        if (!fn(q.record())) {
            // Stopping early tells the driver no more rows are wanted before returning.
            q.finish();
            return false;
        }
    }
    return true;
}

int PagedQueryModel::locate(int column, const QString &rawText, bool partial) const
{
    if (!m_open || column < 0 || column >= m_columns.size()) return -1;
    const GridColumn &col = m_columns[column];
    // The field is spliced into SQL text, so a field that is not a plain name cannot be searched.
    if (!isIdentifier(col.field)) return -1;
    const QString text = rawText.trimmed();
    // Blank text matches nothing rather than every row.
    if (text.isEmpty()) return -1;
    const QString f = QStringLiteral("u.") + col.field;
    QString cond;
    QVariantList binds = m_binds;
    switch (col.kind) {
    case ColumnKind::Int: {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok) return -1;
        cond = f + QStringLiteral(" = ?");
        // Condition values go after the select's own binds, matching where the condition sits
        // after the subquery.
        binds << n;
        break;
    }
    case ColumnKind::Float:
    case ColumnKind::Money: {
        bool ok = false;
        const Money m = Money::parse(text, &ok);
        if (!ok) return -1;
        // Matches by distance from the parsed amount, passed as plain text through the dialect's
        // money conversion.
        cond = QStringLiteral("ABS(") + f + QStringLiteral(" - ") + m_db.dialect().money(QStringLiteral("?"))
            + QStringLiteral(") < 0.00005");
        binds << m.toPlainString();
        break;
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        qint64 span = 0;
        QDateTime from = parseTypedTime(text, &span);
        if (!from.isValid()) return -1;
        // A Date column matches the whole day, from midnight for 86400 seconds; for a DateTime the
        // span is whatever parseTypedTime() reported.
        if (col.kind == ColumnKind::Date) {
            from = QDateTime(from.date(), QTime(0, 0));
            span = 86400;
        }
        cond = f + QStringLiteral(" >= ? AND ") + f + QStringLiteral(" < ?");
        binds << Sql::dateTimeText(from) << Sql::dateTimeText(from.addSecs(span));
        break;
    }
    case ColumnKind::Text:
        if (partial) {
            // Partial text uses the dialect's LIKE operator with an escape clause and a contains
            // pattern from the Sql helpers.
            cond = f + QLatin1Char(' ') + m_db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
            binds << Sql::likeContains(text);
        } else if (text.toLower() == text.toUpper()) {
            // Digits and signs only (a phone, most numbers): a value without
            // letters matches only itself, and the plain comparison can use
            // the column's index.
            cond = f + QStringLiteral(" = ?");
            binds << text;
        } else {
            // Text with letters compares with both sides lower-cased, so the match ignores case.
            cond = QStringLiteral("LOWER(") + f + QStringLiteral(") = LOWER(?)");
            binds << text;
        }
        break;
    }
    // The first match (x) in the grid's order, then the number of rows that
    // come before it in that order: its row. The match is found first, with
    // which of its order values are NULL; "before" is then split into
    // disjoint ranges (equal on the leading terms, then past x on the next
    // one), each a plain comparison with x's value that an index on the
    // order's columns serves, and only the ranges that can hold rows for
    // this x are counted. x's values stay in the database.
    const QVector<SortTerm> order = effectiveOrder();
    // The NULL facts decide below whether a NULL range must be counted.
    learnNullFree(order);
    QStringList keys, nullFlags;
    for (int i = 0; i < order.size(); ++i) {
        // x's order values are selected as k0, k1 and so on, which the counting subqueries read
        // back from the located CTE.
        keys << QStringLiteral("u.") + order[i].field + QStringLiteral(" AS k%1").arg(i);
        nullFlags << QStringLiteral("CASE WHEN x.k%1 IS NULL THEN 1 ELSE 0 END").arg(i);
    }
    const QString located = QStringLiteral("SELECT ") + (keys.isEmpty() ? QStringLiteral("1 AS k") : keys.join(QStringLiteral(", ")))
        + QStringLiteral(" FROM (") + m_sql + QStringLiteral(") AS u WHERE ") + cond + QStringLiteral(" ORDER BY ")
        + orderByClause(QStringLiteral("u")) + QStringLiteral(" LIMIT 1");
    // This first query reads only whether each of x's order values is NULL; column 0 is the
    // constant 1, so flag i sits at column i + 1. No row means nothing matched.
    QSqlQuery found = Sql::exec(m_db, QStringLiteral("SELECT 1") + (nullFlags.isEmpty() ? QString() : QStringLiteral(", ") + nullFlags.join(QStringLiteral(", ")))
                                          + QStringLiteral(" FROM (") + located + QStringLiteral(") AS x"), binds);
    if (!found.next()) return -1;
    QVector<bool> isNull(order.size());
    for (int i = 0; i < order.size(); ++i) isNull[i] = found.value(i + 1).toInt() != 0;
    // Finished so its result is done with before the counting statement runs.
    found.finish();

    // The counting statement starts with the located CTE, so its binds come first, then one copy
    // of the select's binds per counted range, in range order.
    QVariantList allBinds = binds;
    QStringList ranges;
    QStringList prefix;   // the leading terms equal to x's
    // Each range counts rows equal to x on every earlier term that also satisfy the condition on
    // this one.
    const auto count = [&](const QString &condition) {
        QStringList all = prefix;
        all << condition;
        ranges << QStringLiteral("(SELECT COUNT(*) FROM (") + m_sql + QStringLiteral(") AS u WHERE ") + all.join(QStringLiteral(" AND "))
                      + QLatin1Char(')');
        allBinds += m_binds;
    };
    // Example: order [name ASC, id ASC], x at name 'B' and id 7, name possibly NULL and id known
    // free of NULLs: ranges name IS NULL, name < 'B', and name = 'B' AND id < 7, whose sum is x's
    // zero-based row.
    for (int i = 0; i < order.size(); ++i) {
        const QString u = QStringLiteral("u.") + order[i].field;
        const QString xv = QStringLiteral("(SELECT k%1 FROM located)").arg(i);
        const bool maybeNulls = !m_nullFree.contains(order[i].field.toLower());
        if (order[i].order == Qt::AscendingOrder) {
            // NULLs first: they come before a value, and nothing before a NULL.
            if (isNull[i]) {
                prefix << u + QStringLiteral(" IS NULL");
                continue;
            }
            // Only a column not proved free of NULLs needs its NULL rows counted.
            if (maybeNulls) count(u + QStringLiteral(" IS NULL"));
            count(u + QStringLiteral(" < ") + xv);
        } else {
            // NULLs last: every value comes before a NULL.
            if (isNull[i]) {
                count(u + QStringLiteral(" IS NOT NULL"));
                prefix << u + QStringLiteral(" IS NULL");
                continue;
            }
            // Descending, larger values come first and NULLs last, so for a non-NULL x no NULL
            // range is counted.
            count(u + QStringLiteral(" > ") + xv);
        }
        // Later terms only break ties, so they count among rows equal to x on this one.
        prefix << u + QStringLiteral(" = ") + xv;
    }
    // With no order terms nothing comes before the match, and the statement yields 0.
    const QString sql = QStringLiteral("WITH located AS (") + located + QStringLiteral(") SELECT ")
        + (ranges.isEmpty() ? QStringLiteral("0") : ranges.join(QStringLiteral(" + ")));
    const QVariant rn = Sql::scalar(m_db, sql, allBinds);
    // A NULL result gives -1, as for no match.
    return rn.isNull() ? -1 : int(rn.toLongLong());
}

QVector<QVariant> PagedQueryModel::sums(const QStringList &fields) const
{
    QVector<QVariant> out(fields.size());
    // Always one entry per field, left invalid when closed or when any field is not a plain name.
    if (!m_open || fields.isEmpty()) return out;
    QStringList parts;
    for (const QString &f : fields) {
        // One bad name stops the whole request before any SQL is sent.
        if (!isIdentifier(f)) return out;
        parts << QStringLiteral("SUM(t.") + f + QLatin1Char(')');
    }
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM (")
                                      + m_sql + QStringLiteral(") AS t"), m_binds);
    if (q.next())
        for (int i = 0; i < fields.size(); ++i) out[i] = QVariant::fromValue(Money::fromVariant(q.value(i)));
    return out;
}

#pragma once
#include "core/GridModel.h"
#include "db/Database.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QVector>
#include <functional>

// A value typed into an editable column and not saved yet.
struct PendingEdit {
    QVariant key;           // the row's key value
    QString field;          // the edited column
    QVariant value;         // the new value, typed for the column's kind
    QVariant original;      // the stored value when the edit was made
};

// A read-only grid model over a query of any size. It counts the rows once
// (SELECT COUNT(*) FROM (...) AS t) and fetches windows of rows on demand
// with LIMIT/OFFSET, keeping only a few windows in memory, so a list of a
// million rows opens at once and scrolls on both engines. The order is the
// declared sort plus the key column, so windows never overlap or skip rows.
//
// The select text is built by the screen from fixed fragments; outside
// values travel only in the bound list. Sort columns come from the declared
// column list, never from text.
class PagedQueryModel : public GridModel {
    Q_OBJECT
public:
    explicit PagedQueryModel(const Database &db, QObject *parent = nullptr);

    // ---- columns (GridModel); a column whose field is not a plain name
    // cannot be sorted.
    void setColumns(const QVector<GridColumn> &columns) override;

    // ---- query
    // Opens the query: counts its rows and drops every cached window. The
    // select must have no ORDER BY; keyField is a unique column of its result
    // that makes the order total. Throws DbError.
    void setQuery(const QString &selectSql, const QVariantList &binds, const QString &keyField,
                  const QVector<SortTerm> &defaultOrder = {});
    // Runs the same query again (new count, fresh rows). Throws DbError.
    void refresh();
    // Closes the data set: no rows until the next setQuery.
    void close();
    bool isOpen() const override { return m_open; }
    QString selectSql() const { return m_sql; }
    QVariantList binds() const { return m_binds; }
    QString keyField() const { return m_keyField; }
    const Database &database() const { return m_db; }

    // ---- sort
    // Sorts by a declared, sortable column; false (and nothing changes) for
    // any other field. The rows are read again as the grid shows them.
    bool sortByField(const QString &field, Qt::SortOrder order) override;
    // The ORDER BY text in use (over the result alias t).
    QString orderByClause(const QString &alias = QStringLiteral("t")) const;
    // The terms of that order: the sort (or the declared order), then the key.
    QVector<SortTerm> effectiveOrder() const;
    // The statement reading `limit` rows from `offset` in that order (its
    // placeholders last: LIMIT, OFFSET), and its binds.
    QString windowSql(qint64 offset) const;
    QVariantList windowBinds(int limit, qint64 offset) const;

    // ---- access (rows are fetched as needed)
    QVariant value(int row, const QString &field) const;
    QVariant rawValue(int row, int column) const override;
    QSqlRecord record(int row) const;
    QVariant keyAt(int row) const { return value(row, m_keyField); }
    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = qMax(16, rows); m_pages.clear(); m_lru.clear(); }
    int cachedPageCount() const { return int(m_pages.size()); }
    void setMaxCachedPages(int n) { m_maxPages = qMax(2, n); }
    // While suspended (a long export streaming on the same connection) the
    // grid shows only what is cached and fetches nothing.
    void setSuspended(bool on) { m_suspended = on; }

    // ---- ticks ("选择" columns): kept in the result only, never written
    // back. A row's tick starts as its stored value of the tick column
    // (non-zero = ticked); opening or refreshing the query forgets changes.
    void setTickColumn(const QString &field);
    int tickColumn() const { return m_tickColumn; }
    bool isTicked(int row) const;
    void setTicked(int row, bool on);
    void setAllTicked(bool on);          // "全选" / "全反选"
    // Keys of the ticked rows in grid order. Throws DbError.
    QVariantList tickedKeys() const;

    // ---- held edits (columns declared editable): kept by row key and
    // column, so they survive a refresh, a new filter or a sort; they are
    // written only by the screen (pendingEdits() inside one transaction)
    // and dropped by clearPendingEdits(). An edit back to the stored value
    // is no edit. A value that does not fit the column's kind is refused.
    bool hasPendingEdits() const { return !m_editOrder.isEmpty(); }
    // In the order the rows were first edited.
    QVector<PendingEdit> pendingEdits() const;
    void clearPendingEdits();
    bool isEdited(int row, int column) const;
    // The typed text as a value of the column's kind; false when it does not fit.
    static QVariant parseEdit(const QString &text, const GridColumn &col, bool *ok);

    // ---- work over the whole result
    // Streams every row in the current order; fn returns false to stop.
    // Returns false when stopped early. Throws DbError.
    bool forEachRow(const std::function<bool(const QSqlRecord &)> &fn) const;
    // The first row (in the current order) whose column matches: partial
    // (contains, ignoring case) for text columns, equal for numbers and
    // dates. -1 when none matches or the text does not fit the column.
    // Throws DbError.
    int locate(int column, const QString &text, bool partial) const override;
    // Sums of result columns over the whole result (Money values). Throws DbError.
    QVector<QVariant> sums(const QStringList &fields) const;

    // Row colours and the like: called for Qt::ForegroundRole,
    // Qt::BackgroundRole and Qt::FontRole with the row's record.
    std::function<QVariant(const QSqlRecord &record, int column, int role)> rowStyle;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The held edits changed (an edit, a save, a cancel).
    void pendingEditsChanged();
    // A window could not be read while painting; the screen shows it.
    void fetchFailed(const QString &message) const;
    void queryOpened();

private:
    struct Page {
        QSqlRecord header;
        QVector<QVector<QVariant>> rows;
        QStringList columnField;    // the declared columns when the window was read
        QVector<int> columnIndex;   // and where each is in the result (-1: absent)
    };
    const Page *page(int row) const;
    void loadCount();
    void changeRowCount(int newCount);
    QString wrapped() const;
    int fieldIndex(const Page &p, const QString &field) const;
    void indexColumns(Page &p) const;
    // Finds out which of these order columns hold no NULL in the result
    // (PostgreSQL only; SQLite needs no NULLS words).
    void learnNullFree(const QVector<SortTerm> &terms) const;

    Database m_db;
    QString m_sql;
    QVariantList m_binds;
    QString m_keyField;
    QVector<SortTerm> m_defaultOrder;
    bool m_open = false;
    bool m_suspended = false;
    int m_rows = 0;
    int m_pageSize = 128;
    int m_maxPages = 12;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_lru;
    mutable bool m_failed = false;
    // Order columns (lower case) known to hold no NULL / some NULL in the
    // result since it was last counted.
    mutable QSet<QString> m_nullFree;
    mutable QSet<QString> m_mayHoldNulls;
    int m_tickColumn = -1;
    int m_allTicked = -1;                 // -1 stored values, 0 none, 1 all
    QHash<QString, bool> m_tickChanges;   // by key
    bool tickOf(const QVariant &key, const QVariant &stored) const;
    void forgetTicks();
    // Held edits: row key (as text) -> column field -> edit.
    QHash<QString, QHash<QString, PendingEdit>> m_edits;
    QStringList m_editOrder;              // row keys in the order first edited
    const PendingEdit *editAt(int row, int column) const;
    static bool sameValue(const QVariant &a, const QVariant &b, const GridColumn &col);
};

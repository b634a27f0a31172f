#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QVector>

// What a grid column shows and how.
enum class ColumnKind { Text, Int, Float, Money, Date, DateTime };

struct GridColumn {
    QString field;          // result column (its name or alias in the select list)
    QString caption;        // title caption
    int width = 80;         // pixels
    ColumnKind kind = ColumnKind::Text;
    bool sortable = true;   // a title click sorts by it
    bool visible = true;    // shown by default
    bool offered = true;    // listed in the column dialog; a column not offered is hidden when the dialog saves
    QString format = {};    // display mask, set by SetFieldDisplayFormats ("#0.00", "yyyy-MM-dd", ...)
    bool editable = false;  // edited in the grid; the edits wait in the model until the screen saves them
    QColor background = {}; // cells drawn on this colour (an edited value column); invalid: the grid's stripes
    Qt::Alignment alignment = {};   // empty: numbers right, the rest left
    bool summed = false;    // added up in the totals row of a statistics grid
};

// One term of an ORDER BY: a result column and its direction.
struct SortTerm {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// The contract between a grid model and the grid, list screens, quick
// locate, title-click sort, column layouts and export: declared columns
// (field, caption, kind, width ...) that can be rebound by position, a sort
// by a declared field, values by row and column, and a search in the grid's
// order. The paged SQL model and the model over any item model
// (ItemGridModel) implement it.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // ---- columns
    virtual void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int c) const { return m_columns.at(c); }
    GridColumn &columnRef(int c) { return m_columns[c]; }
    int columnOfField(const QString &field) const;     // -1 when not declared
    // Rebinds the columns: column i shows fields[i] with captions[i]. Widths,
    // visibility and the like stay with the position (the grid keeps them).
    void rebindColumns(const QStringList &fields, const QStringList &captions);
    void setCaption(int c, const QString &caption);
    // Repaints after columnRef() changed captions or formats.
    void notifyColumnsChanged();

    // ---- data
    // Whether there is data to show (an open query, a source model).
    virtual bool isOpen() const = 0;
    // The value of a row and declared column, as stored.
    virtual QVariant rawValue(int row, int column) const = 0;
    QString displayText(int row, int column) const;
    // Rows that are data (a totals row at the end is not).
    virtual int dataRowCount() const { return rowCount(); }
    virtual bool isTotalsRow(int) const { return false; }

    // ---- sort
    // Sorts by a declared, sortable column; false (and nothing changes) for
    // any other field.
    virtual bool sortByField(const QString &field, Qt::SortOrder order) = 0;
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The first data row (in the current order) whose column matches:
    // partial (contains, ignoring case) for text columns, equal for numbers
    // and dates. -1 when none matches or the text does not fit the column.
    virtual int locate(int column, const QString &text, bool partial) const = 0;

    // Text of a value as the column shows it.
    static QString formatValue(const QVariant &v, const GridColumn &col);
    // The kind of a plain model's value (Money, numbers, dates, else text).
    static ColumnKind kindOfValue(const QVariant &v);
    static bool isNumeric(ColumnKind k) { return k == ColumnKind::Int || k == ColumnKind::Float || k == ColumnKind::Money; }
    static bool isDate(ColumnKind k) { return k == ColumnKind::Date || k == ColumnKind::DateTime; }
    // Parses a typed date or date-time; spanSecs gets the width of what was
    // typed (one day, one minute or one second). Invalid when it is none.
    static QDateTime parseTypedTime(const QString &text, qint64 *spanSecs);
    // Whether a stored value matches what was typed into quick locate, by
    // the column's kind (the in-memory form of the paged model's search).
    static bool valueMatches(const QVariant &v, const GridColumn &col, const QString &text, bool partial);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // After rebindColumns() reordered the declared columns.
    virtual void columnsRebound() {}
    // Sets the row count the views know of (rows) to newCount by adding or
    // removing rows at the end, then repaints every row: no model reset, so
    // the grid keeps its column widths, order and hidden columns.
    void resizeRowsAtEnd(int &rows, int newCount);
    // Alignment of a column's cells: declared, else numbers right.
    QVariant alignmentOf(const GridColumn &col) const;

    QVector<GridColumn> m_columns;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

#pragma once
#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>

// What a column holds, and so how its values travel between the database
// and the program: Money for money and four-decimal numbers, QDate and
// QDateTime for dates, qint64 for integers and flag bits, bool for yes/no
// columns stored as 0/1, QByteArray for pictures, QString for text.
enum class ColumnType { Text, Integer, Flags, Money, Decimal, Date, DateTime, Picture, Bool };

// One column of a table, declared once: its name as the schema spells it,
// its type, its declared length (text columns; 0 = not declared) and the
// caption screens show for it.
struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;
    QString caption;
};

// A table's declaration: name, key column and columns. Every SQL the record
// store builds takes its identifiers from here, never from outside input.
class TableDef {
public:
    enum class KeyKind { Identity, Given };

    TableDef(QString table, QString keyColumn, std::initializer_list<ColumnDef> columns, KeyKind keyKind = KeyKind::Identity);

    const QString &table() const { return m_table; }
    // The key column; it is also declared among the columns.
    const QString &key() const { return m_key; }
    const ColumnDef &keyColumn() const { return *column(m_key); }
    bool keyIsIdentity() const { return m_keyKind == KeyKind::Identity; }
    const QVector<ColumnDef> &columns() const { return m_columns; }
    QStringList columnNames() const;

    // The declared column of that name (letter case ignored); null when the
    // table has no such column.
    const ColumnDef *column(const QString &name) const;
    bool has(const QString &name) const { return column(name) != nullptr; }
    // The declared column; throws std::invalid_argument for an undeclared
    // name, so a misspelt column fails loudly instead of reading nothing.
    const ColumnDef &require(const QString &name) const;
    // The longest text the column takes: its declared length here, else the
    // length the schema declares (SchemaCatalog), so lengths are written once.
    int maxLength(const QString &name) const;

    // A database value as the column's type (null stays a null QVariant).
    QVariant fromDb(const ColumnDef &c, const QVariant &value) const;
    // Two values of the column are the same for saving: texts ignore the
    // difference between null and empty, money compares within 0.0001,
    // dates and integers by value.
    static bool same(const ColumnDef &c, const QVariant &a, const QVariant &b);

private:
    QString m_table, m_key;
    KeyKind m_keyKind;
    QVector<ColumnDef> m_columns;
    QHash<QString, int> m_index;   // lower-case name → position
};

// One row of a declared table, read and written by column name. Values are
// typed as the declaration says (see ColumnType); a column never set reads
// as null.
class Record {
public:
    Record() = default;
    explicit Record(const TableDef *def) : m_def(def) {}

    const TableDef *def() const { return m_def; }
    bool isValid() const { return m_def != nullptr; }

    // The column must be declared (std::invalid_argument otherwise).
    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    bool contains(const QString &column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }
    // Names of the columns that hold a value (set or loaded), in declaration order.
    QStringList columns() const;

    QVariant key() const { return m_def ? value(m_def->key()) : QVariant(); }
    QString text(const QString &column) const { return value(column).toString(); }
    qint64 integer(const QString &column) const { return value(column).toLongLong(); }
    Money money(const QString &column) const;
    QDate date(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    bool flag(const QString &column, qint64 bit) const { return (integer(column) & bit) == bit; }

    // Columns whose value here differs from `before` (TableDef::same), in
    // declaration order; the key is never among them.
    QStringList changedFrom(const Record &before) const;
    // The same record with its text values trimmed, as they are stored.
    Record trimmedTexts() const;

private:
    const TableDef *m_def = nullptr;
    QHash<QString, QVariant> m_values;   // by declared name
};

/*
 * Keeps each table's column list with a lower-case name index, and stores record values under the
 * declared spelling of each column name. Record::setValue passes every value through
 * TableDef::fromDb, so stored values already have the column's type. TableDef::same decides what
 * counts as a change, and Record::changedFrom uses it to list the columns to save. A Record only
 * points at its TableDef, so the declaration must outlive every record built on it.
 */
#include "db/TableDef.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"

#include <stdexcept>

// The index is built before the key check. When two names differ only in case, the later position
// wins, because insert overwrites the earlier one.
TableDef::TableDef(QString table, QString keyColumn, std::initializer_list<ColumnDef> columns, KeyKind keyKind)
    : m_table(std::move(table)), m_key(std::move(keyColumn)), m_keyKind(keyKind), m_columns(columns)
{
    for (int i = 0; i < m_columns.size(); ++i) m_index.insert(m_columns.at(i).name.toLower(), i);
    if (!m_index.contains(m_key.toLower())) {
        // The key need not be repeated in the list: an identity is an integer.
        m_columns.prepend({m_key, m_keyKind == KeyKind::Identity ? ColumnType::Integer : ColumnType::Text, 0, QString()});
        // Prepending shifts every column one place, so the old positions are wrong and the index
        // is rebuilt from scratch.
        m_index.clear();
        for (int i = 0; i < m_columns.size(); ++i) m_index.insert(m_columns.at(i).name.toLower(), i);
    }
    // Replaces the key with the declared spelling, so a key passed as "skrecnum" for a column
    // declared "SkRecnum" is kept as "SkRecnum".
    m_key = m_columns.at(m_index.value(m_key.toLower())).name;
}

QStringList TableDef::columnNames() const
{
    QStringList out;
    for (const ColumnDef &c : m_columns) out << c.name;
    return out;
}

const ColumnDef *TableDef::column(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.constEnd() ? nullptr : &m_columns.at(*it);
}

const ColumnDef &TableDef::require(const QString &name) const
{
    if (const ColumnDef *c = column(name)) return *c;
    throw std::invalid_argument(QStringLiteral("%1 has no column %2").arg(m_table, name).toStdString());
}

int TableDef::maxLength(const QString &name) const
{
    const ColumnDef &c = require(name);
    // Non-text columns report 0. A text column declared with length 0 takes its limit from
    // SchemaCatalog.
    if (c.type != ColumnType::Text) return 0;
    return c.length > 0 ? c.length : SchemaCatalog::maxLength(m_table, c.name);
}

QVariant TableDef::fromDb(const ColumnDef &c, const QVariant &value) const
{
    // Null and invalid values both become a null QVariant, whatever the column type.
    if (value.isNull() || !value.isValid()) return {};
    switch (c.type) {
    case ColumnType::Text:
        return value.toString();
    case ColumnType::Integer:
    case ColumnType::Flags:
        return QVariant(value.toLongLong());
    case ColumnType::Money:
    case ColumnType::Decimal:
        return QVariant::fromValue(Money::fromVariant(value));
    case ColumnType::Date: {
        const QDate d = Sql::toDate(value);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnType::DateTime: {
        const QDateTime dt = Sql::toDateTime(value);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnType::Picture:
        return value.toByteArray();
    case ColumnType::Bool:
        return QVariant(value.toBool() || value.toLongLong() != 0);
    }
    return value;
}

bool TableDef::same(const ColumnDef &c, const QVariant &a, const QVariant &b)
{
    // Text is compared before the null check: a null QVariant converts to an empty string, so null
    // and "" are the same.
    if (c.type == ColumnType::Text) return a.toString() == b.toString();
    // For every other type, null equals only null, so null and 0 count as a change.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    switch (c.type) {
    case ColumnType::Integer:
    case ColumnType::Flags:
        return a.toLongLong() == b.toLongLong();
    case ColumnType::Money:
    case ColumnType::Decimal:
        return Money::fromVariant(a).sameAs(Money::fromVariant(b));
    case ColumnType::Date:
        return Sql::toDate(a) == Sql::toDate(b);
    case ColumnType::DateTime:
        return Sql::toDateTime(a) == Sql::toDateTime(b);
    case ColumnType::Picture:
        return a.toByteArray() == b.toByteArray();
    case ColumnType::Bool:
        return a.toBool() == b.toBool();
    case ColumnType::Text:
        break;
    }
    return a == b;
}

QVariant Record::value(const QString &column) const
{
    if (!m_def) return {};
    // Values are keyed by the declared name, so "skcode" reads the value stored under "Skcode". A
    // record without a declaration reads null instead of throwing.
    return m_values.value(m_def->require(column).name);
}

void Record::setValue(const QString &column, const QVariant &value)
{
    if (!m_def) throw std::invalid_argument("a record without a table declaration");
    const ColumnDef &c = m_def->require(column);
    // Setting null still stores the key, so contains() is true for that column while isNull() is
    // also true.
    m_values.insert(c.name, m_def->fromDb(c, value));
}

bool Record::contains(const QString &column) const
{
    return m_def && m_values.contains(m_def->require(column).name);
}

QStringList Record::columns() const
{
    QStringList out;
    if (!m_def) return out;
    for (const ColumnDef &c : m_def->columns())
        if (m_values.contains(c.name)) out << c.name;
    return out;
}

Money Record::money(const QString &column) const { return Money::fromVariant(value(column)); }
QDate Record::date(const QString &column) const { return Sql::toDate(value(column)); }
QDateTime Record::dateTime(const QString &column) const { return Sql::toDateTime(value(column)); }

QStringList Record::changedFrom(const Record &before) const
{
    QStringList out;
    if (!m_def) return out;
    for (const ColumnDef &c : m_def->columns()) {
        // Columns this record never set are skipped. A column missing from `before` reads as null
        // there.
        if (c.name == m_def->key() || !m_values.contains(c.name)) continue;
        if (!TableDef::same(c, m_values.value(c.name), before.m_values.value(c.name))) out << c.name;
    }
    return out;
}

Record Record::trimmedTexts() const
{
    Record out = *this;
    if (!m_def) return out;
    for (const ColumnDef &c : m_def->columns())
        if (c.type == ColumnType::Text && contains(c.name) && !isNull(c.name)) out.setValue(c.name, text(c.name).trimmed());
    return out;
}

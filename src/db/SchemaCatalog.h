#pragma once
#include "db/DbError.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantHash>
#include <QVariantMap>
#include <QVector>

// The declared columns of every table, read once from the schema scripts the
// database is created from (with the type macros expanded as on PostgreSQL).
// SQLite does not enforce VARCHAR(n), so the services check declared lengths
// here before they write operator or file input. Names are looked up without
// regard to letter case.
namespace SchemaCatalog {

struct Column {
    QString name;       // as declared
    QString type;       // "VARCHAR(30)", "NUMERIC(19,4)", "INTEGER", "TEXT", ...
    int length = 0;     // declared length of a character column; 0 for none
    bool notNull = false;
};

struct Table {
    QString name;
    QVector<Column> columns;   // in declared order
    const Column *column(const QString &name) const;
};

// The table, or nullptr when the schema declares none by that name.
const Table *table(const QString &name);
// The column, or nullptr when the table or the column is unknown.
const Column *column(const QString &table, const QString &column);
// Declared length of a character column; 0 when it has none or is unknown.
int maxLength(const QString &table, const QString &column);
QStringList tableNames();

// Characters as PostgreSQL counts them: code points, so a character outside
// the Basic Multilingual Plane counts once, not twice as in UTF-16.
qsizetype characterCount(QStringView text);

// Parses CREATE TABLE statements (macros already expanded). Exposed for tests.
QVector<Table> parse(const QString &ddl);

} // namespace SchemaCatalog

// A value longer than its column's declared length. The message names the
// column; an editor that knows the field's caption says it with messageFor().
class ColumnTooLong : public RuleError {
public:
    ColumnTooLong(const QString &table, const QString &column, int maxLength)
        : RuleError(messageFor(column, maxLength)), m_table(table), m_column(column), m_maxLength(maxLength) {}
    QString table() const { return m_table; }
    QString column() const { return m_column; }
    int maxLength() const { return m_maxLength; }
    // "<caption>长度不能超过<n>个字符!"
    static QString messageFor(const QString &caption, int maxLength)
    {
        return caption + QStringLiteral("长度不能超过%1个字符!").arg(maxLength);
    }

private:
    QString m_table, m_column;
    int m_maxLength;
};

class Record;

namespace SchemaCatalog {

// Throws ColumnTooLong for the first value (in the table's declared column
// order) longer than its column allows. Values are keyed by column name;
// nulls, unknown names and columns without a declared length pass. An
// unknown table is a programming error and throws DbError.
void checkLengths(const QString &table, const QVariantMap &values);
void checkLengths(const QString &table, const QVariantHash &values);
// The values a record holds, against its table's declared lengths.
void checkLengths(const Record &record);

} // namespace SchemaCatalog

/*
 * Parses the CREATE TABLE statements of the schema scripts into tables and their columns, and uses
 * that catalogue to look up declared columns and check value lengths. The catalogue is built once,
 * on first use, from every script in name order with the macros expanded by the PostgreSQL
 * dialect. parse strips "--" comments, finds each CREATE TABLE, takes the body up to the matching
 * closing parenthesis, splits it at top-level commas and lets parseColumn read each item. Lookups
 * go through a lower-cased name index. The length checks compare each character column's declared
 * length with the value's code-point count.
 */
#include "db/SchemaCatalog.h"
#include "db/TableDef.h"
#include "db/Dialect.h"
#include "db/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace SchemaCatalog {

namespace {

// Words that end a column's type and start its constraints.
bool isConstraintWord(const QString &upper)
{
    static const QStringList words = {QStringLiteral("NOT"), QStringLiteral("NULL"), QStringLiteral("DEFAULT"),
                                      QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("REFERENCES"),
                                      QStringLiteral("CHECK"), QStringLiteral("GENERATED"), QStringLiteral("COLLATE"),
                                      QStringLiteral("CONSTRAINT"), QStringLiteral("AUTOINCREMENT")};
    // The comparison is case-sensitive, so callers pass the word already upper-cased.
    return words.contains(upper);
}

bool isCharacterType(const QString &base)
{
    // base is the upper-cased type words joined by single spaces, which is how the two-word
    // "CHARACTER VARYING" can match; TEXT is not listed, so it never gets a length.
    return base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER")
        || base == QLatin1String("NVARCHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER VARYING");
}

QString stripComments(const QString &ddl)
{
    QStringList lines = ddl.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Everything from the first "--" to the end of the line goes, while the line breaks stay.
        const int dash = line.indexOf(QStringLiteral("--"));
        if (dash >= 0) line.truncate(dash);
    }
    return lines.join(QLatin1Char('\n'));
}

// Splits a table body at the commas outside parentheses.
QStringList splitItems(QStringView body)
{
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // Commas inside parentheses, such as the one in NUMERIC(19,4) or inside a CHECK
        // expression, stay within their item because depth is above zero there.
        if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            items << body.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    items << body.mid(start).trimmed().toString();
    // Drops the empty items left by a trailing comma, a doubled comma or an empty body.
    items.removeAll(QString());
    return items;
}

std::optional<Column> parseColumn(const QString &item)
{
    // The name must be a bare identifier followed by whitespace, so a quoted name does not match
    // and the item yields no column; DotMatchesEverything lets the rest span several lines.
    static const QRegularExpression head(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s+(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(item);
    if (!m.hasMatch()) return std::nullopt;
    Column c;
    c.name = m.captured(1);
    const QString upperName = c.name.toUpper();
    // The check is made on the upper-cased name, so lower-case table constraints are skipped too.
    if (upperName == QLatin1String("PRIMARY") || upperName == QLatin1String("UNIQUE") || upperName == QLatin1String("CONSTRAINT")
        || upperName == QLatin1String("CHECK") || upperName == QLatin1String("FOREIGN"))
        return std::nullopt;   // a table constraint, not a column

    // simplified() collapses runs of whitespace and line breaks, so the later "NOT NULL" and
    // "PRIMARY KEY" searches see single spaces.
    const QString rest = m.captured(2).simplified();
    // The type: words up to the first constraint word, then "(n)" or "(p,s)".
    QStringList typeWords;
    qsizetype pos = 0;
    // \G anchors each match at pos, so words are read one after another. The loop stops at the
    // first constraint word or at anything that is not an identifier, such as "(".
    static const QRegularExpression word(QStringLiteral("\\G\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    while (true) {
        const auto w = word.match(rest, pos);
        if (!w.hasMatch() || isConstraintWord(w.captured(1).toUpper())) break;
        typeWords << w.captured(1).toUpper();
        pos = w.capturedEnd();
    }
    QString base = typeWords.join(QLatin1Char(' '));
    QString args;
    static const QRegularExpression paren(QStringLiteral("\\G\\s*\\(([^)]*)\\)"));
    // Example: for "VARCHAR(30) NOT NULL" the words give base "VARCHAR", this match takes "30",
    // the type becomes "VARCHAR(30)", the length becomes 30 and " NOT NULL" is what remains.
    const auto p = paren.match(rest, pos);
    if (p.hasMatch()) {
        // Spaces inside the arguments are removed, so "NUMERIC(19, 4)" is stored as
        // "NUMERIC(19,4)".
        args = p.captured(1).remove(QLatin1Char(' '));
        pos = p.capturedEnd();
    }
    c.type = args.isEmpty() ? base : base + QLatin1Char('(') + args + QLatin1Char(')');
    // Only the first argument counts as the length; a non-character type such as NUMERIC(19,4)
    // keeps length 0.
    if (isCharacterType(base) && !args.isEmpty()) c.length = args.section(QLatin1Char(','), 0, 0).toInt();
    const QString constraints = rest.mid(pos).toUpper();
    // A PRIMARY KEY column is counted as not null even when NOT NULL is not written.
    c.notNull = constraints.contains(QLatin1String("NOT NULL")) || constraints.contains(QLatin1String("PRIMARY KEY"));
    return c;
}

struct Catalogue {
    QVector<Table> tables;
    // When two scripts declare the same name, the later insert replaces the index, so lookups find
    // the later declaration, while tables and tableNames() keep both.
    QHash<QString, int> byName;   // lower-case name → index
};

const Catalogue &catalogue()
{
    // A function-local static, so the scripts are parsed once, on the first lookup, and the tables
    // never change afterwards; the pointers handed out by table() stay valid.
    static const Catalogue cat = [] {
        Catalogue c;
        const auto dialect = Dialect::create(Dialect::Engine::Postgres);
        const auto scripts = Schema::scripts();
        for (auto it = scripts.cbegin(); it != scripts.cend(); ++it)
            for (const Table &t : parse(dialect->expandMacros(it.value()))) {
                c.byName.insert(t.name.toLower(), int(c.tables.size()));
                c.tables << t;
            }
        return c;
    }();
    return cat;
}

template <typename Values>
void checkValues(const QString &tableName, const Values &values)
{
    const Table *t = table(tableName);
    if (!t) throw DbError(QStringLiteral("no declared table %1").arg(tableName));
    QHash<QString, QVariant> byColumn;
    // Keys are lower-cased so lookups ignore letter case; two keys that differ only in case leave
    // the value of whichever is inserted last.
    for (auto it = values.cbegin(); it != values.cend(); ++it) byColumn.insert(it.key().toLower(), it.value());
    for (const Column &c : t->columns) {
        // Only character columns with a declared length are checked.
        if (c.length <= 0) continue;
        const auto v = byColumn.constFind(c.name.toLower());
        if (v == byColumn.cend() || v->isNull()) continue;
        // Texts are shared, not copied; a text never has more characters
        // than UTF-16 units, so the count is needed only beyond the length.
        const QString s = v->toString();
        if (s.size() > c.length && characterCount(s) > c.length) throw ColumnTooLong(t->name, c.name, c.length);
    }
}

} // namespace

const Column *Table::column(const QString &name) const
{
    // A linear, case-insensitive search that returns the first column with that name.
    for (const Column &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QVector<Table> parse(const QString &ddl)
{
    QVector<Table> out;
    const QString text = stripComments(ddl);
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    auto it = create.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The body runs to the parenthesis that closes the opening one.
        int depth = 1;
        // capturedEnd() is just past the "(" the pattern ends with, so the scan starts at depth 1.
        qsizetype i = m.capturedEnd();
        for (; i < text.size() && depth > 0; ++i) {
            if (text.at(i) == QLatin1Char('(')) ++depth;
            else if (text.at(i) == QLatin1Char(')')) --depth;
        }
        // An unbalanced body stops the parse; the tables read before it are still returned.
        if (depth != 0) break;
        Table t;
        t.name = m.captured(1);
        // After the loop, i is one past the closing parenthesis, so the body length is i - 1 -
        // capturedEnd(), which leaves the parenthesis out.
        for (const QString &item : splitItems(QStringView(text).mid(m.capturedEnd(), i - 1 - m.capturedEnd())))
            if (auto c = parseColumn(item)) t.columns << *c;
        out << t;
    }
    return out;
}

const Table *table(const QString &name)
{
    const Catalogue &c = catalogue();
    const auto it = c.byName.constFind(name.toLower());
    // The returned pointer points into the static catalogue, which lives for the rest of the
    // program.
    return it == c.byName.cend() ? nullptr : &c.tables.at(*it);
}

const Column *column(const QString &tableName, const QString &columnName)
{
    const Table *t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

int maxLength(const QString &tableName, const QString &columnName)
{
    const Column *c = column(tableName, columnName);
    return c ? c->length : 0;
}

QStringList tableNames()
{
    QStringList out;
    for (const Table &t : catalogue().tables) out << t.name;
    return out;
}

qsizetype characterCount(QStringView text)
{
    qsizetype n = text.size();
    // Each valid high-then-low surrogate pair counts once, and a lone surrogate counts as one
    // character. Example: "a" followed by one emoji is 3 UTF-16 units, and the result is 2.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

void checkLengths(const QString &table, const QVariantMap &values) { checkValues(table, values); }
void checkLengths(const QString &table, const QVariantHash &values) { checkValues(table, values); }

void checkLengths(const Record &record)
{
    QVariantMap values;
    // Each column the record names is copied into a map so that the record goes through the same
    // check as the map overloads.
    for (const QString &c : record.columns()) values.insert(c, record.value(c));
    checkValues(record.def()->table(), values);
}

} // namespace SchemaCatalog

/*
 * Runs every statement through exec, which calls the test hook, prepares the statement with the
 * converted positional binds, reads NUMERIC values exactly and throws DbError on failure.
 * execCount, scalar, rows and insertId build on exec. The file also splits schema scripts into
 * statements, escapes LIKE patterns and converts dates and times to and from the "yyyy-MM-dd
 * hh:mm:ss" text that is bound and stored.
 */
#include "db/Sql.h"
#include "db/DbError.h"
#include "db/Money.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace Sql {

QVariant bindable(const QVariant &value)
{
    // A null value is returned unchanged, so it keeps its type.
    if (value.isNull()) return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateText(value.toDate());
    default:
        break;
    }
    // Money is sent as plain decimal text rather than as a converted number.
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toPlainString();
    return value;
}

namespace {
StatementHook &statementHook()
{
    // A function-local static; an empty std::function tests false, so no hook is called until one
    // is set.
    static StatementHook hook;
    return hook;
}
} // namespace

void setStatementHook(StatementHook hook) { statementHook() = std::move(hook); }

QSqlQuery exec(const Database &db, const QString &sql, const QVariantList &binds)
{
    if (const StatementHook &hook = statementHook()) hook(db, sql);
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Without binds the text is executed directly, with no prepare step.
    if (binds.isEmpty()) {
        if (!q.exec(sql)) throw DbError(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql)) throw DbError(q.lastError(), sql);
    // The binds fill the "?" placeholders by position, in order.
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, bindable(binds.at(i)));
    if (!q.exec()) throw DbError(q.lastError(), sql);
    return q;
}

int execCount(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    // Qt returns -1 when the driver cannot tell how many rows were affected.
    return q.numRowsAffected();
}

QVariant scalar(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    if (q.next()) return q.value(0);
    return {};
}

QVector<QSqlRecord> rows(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    QVector<QSqlRecord> out;
    while (q.next()) out.append(q.record());
    return out;
}

namespace {

// SQLite: the column that is the table's rowid (its one INTEGER PRIMARY KEY),
// looked up once per table. An insert naming it as the id reads the new key
// from the connection instead of through RETURNING, which makes SQLite write
// the returned row to a temporary file on every insert.
bool isSqliteRowid(const Database &db, const QString &insertSql, const QString &idColumn)
{
    // The table is the first word after INSERT INTO; a quoted or schema-qualified name does not
    // match, so such inserts take the RETURNING path.
    static const QRegularExpression table(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = table.match(insertSql);
    if (!m.hasMatch()) return false;
    const QString name = m.captured(1).toLower();
    // The database name is part of the key, so two databases with a table of the same name do not
    // share a cached answer.
    const QString key = db.qdb().databaseName() + QLatin1Char('|') + name;
    static QMutex mutex;
    static QHash<QString, QString> rowids;   // database|table → its rowid column, lower case ("" when none)
    {
        QMutexLocker lock(&mutex);
        const auto it = rowids.constFind(key);
        // A cached empty string means the table has no rowid column, so the answer is false for
        // any id column.
        if (it != rowids.cend()) return !it->isEmpty() && it->compare(idColumn, Qt::CaseInsensitive) == 0;
    }
    QString rowid;
    int keyColumns = 0;
    QSqlQuery info(db.qdb());
    if (!info.exec(QStringLiteral("PRAGMA table_info(") + name + QLatin1Char(')'))) return false;
    while (info.next()) {
        // Field 5 of table_info is the column's position in the primary key, 0 for a column
        // outside it; field 1 is the name and field 2 the declared type.
        if (info.value(5).toInt() == 0) continue;
        ++keyColumns;
        // Only a declared type of exactly INTEGER makes the rowid, so INT or BIGINT keys go
        // through RETURNING.
        if (info.value(2).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0) rowid = info.value(1).toString().toLower();
    }
    // A key of several columns has no rowid alias.
    if (keyColumns != 1) rowid.clear();
    QMutexLocker lock(&mutex);
    rowids.insert(key, rowid);
    return !rowid.isEmpty() && rowid.compare(idColumn, Qt::CaseInsensitive) == 0;
}

} // namespace

qint64 insertId(const Database &db, const QString &insertSql, const QVariantList &binds, const QString &idColumn)
{
    if (!db.isPostgres() && isSqliteRowid(db, insertSql, idColumn)) {
        const QSqlQuery q = exec(db, insertSql, binds);
        const QVariant id = q.lastInsertId();
        if (!id.isValid()) throw DbError(QStringLiteral("the new row's id was not returned"));
        return id.toLongLong();
    }
    // Both engines understand RETURNING (SQLite since 3.35).
    QSqlQuery q = exec(db, insertSql + QStringLiteral(" RETURNING ") + idColumn, binds);
    if (!q.next()) throw DbError(QStringLiteral("the new row's id was not returned"));
    const qint64 id = q.value(0).toLongLong();
    // The remaining result rows are read to the end before the id is returned.
    while (q.next()) {}
    return id;
}

QStringList scriptStatements(const QString &script)
{
    QStringList out;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Blank lines and "--" lines are skipped only between statements; inside a statement they
        // are kept.
        if (current.isEmpty() && (line.isEmpty() || line.startsWith(QStringLiteral("--")))) continue;
        current += raw + QLatin1Char('\n');
        // A statement ends only when a trimmed line ends with ";"; a ";" in the middle of a line
        // does not split it. The final ";" is chopped.
        if (line.endsWith(QLatin1Char(';'))) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            out << stmt;
            current.clear();
        }
    }
    // A last statement without ";" is still returned.
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

void execScript(const Database &db, const QString &script)
{
    for (const QString &stmt : scriptStatements(script)) exec(db, stmt);
}

QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        // Each backslash, % and _ gets a backslash before it. Example: "50%_a" becomes "50\%\_a".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString &text) { return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%'); }
QString likeStartsWith(const QString &text) { return likeEscaped(text) + QLatin1Char('%'); }
QString likeEscape() { return QStringLiteral(" ESCAPE '\\'"); }

QDateTime toDateTime(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    // A bare date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    // SQLite's own layouts, read digit by digit: a report reads thousands
    // of them and the format parser is slow. Anything else (or a time the
    // clock skips) goes the long way below.
    const auto digits = [&](int at, int n, int *out) {
        int x = 0;
        for (int i = at; i < at + n; ++i) {
            const QChar c = s.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
            x = x * 10 + (c.unicode() - '0');
        }
        *out = x;
        return true;
    };
    const int len = int(s.size());
    // The lengths 10, 16, 19 and 23 are date only, to the minute, to the second and to the
    // millisecond. A "T" separator is accepted only from 19 characters, and 16 characters need a
    // space.
    if ((len == 10 || len == 16 || len == 19 || len == 23) && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
        bool ok = digits(0, 4, &y) && digits(5, 2, &mo) && digits(8, 2, &d);
        if (ok && len >= 16)
            ok = (s.at(10) == QLatin1Char(' ') || (len >= 19 && s.at(10) == QLatin1Char('T'))) && s.at(13) == QLatin1Char(':')
                 && digits(11, 2, &h) && digits(14, 2, &mi);
        if (ok && len >= 19) ok = s.at(16) == QLatin1Char(':') && digits(17, 2, &sec);
        if (ok && len == 23) ok = s.at(19) == QLatin1Char('.') && digits(20, 3, &ms);
        const QDate date(y, mo, d);
        const QTime time(h, mi, sec, ms);
        if (ok && date.isValid() && time.isValid()) {
            const QDateTime dt(date, time);
            // The check rejects a local time that QDateTime moved, such as one skipped by a clock
            // change; such a time falls through to the formats below.
            if (dt.isValid() && dt.date() == date && dt.time() == time) return dt;
        }
    }
    static const char *formats[] = {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm",
                                    "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"};
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) return dt;
    }
    // Anything still unread is tried as ISO 8601; an invalid QDateTime is the result when that
    // fails too.
    return QDateTime::fromString(s, Qt::ISODate);
}

QDate toDate(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return toDateTime(v).date();
}

QString dateTimeText(const QDateTime &dt)
{
    // An invalid date-time gives a null string.
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace Sql

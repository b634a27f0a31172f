#pragma once
#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <functional>

// Query helpers. SQL text is built only from fixed fragments; every outside
// value travels as a bound parameter ("?" placeholders, in order).
namespace Sql {

// Test seam: when set, called with the connection and the SQL text just
// before every statement runs, so a test can make another workstation act at
// an exact point of a save. Never set by the program; the default does nothing.
using StatementHook = std::function<void(const Database &db, const QString &sql)>;
void setStatementHook(StatementHook hook);

// Prepares and executes; throws DbError on failure. The query is
// forward-only and reads NUMERIC values exactly (as text).
QSqlQuery exec(const Database &db, const QString &sql, const QVariantList &binds = {});
// A statement with its bound values, as a service builds it to run it.
struct Statement {
    QString sql;
    QVariantList binds;
};
// Rows affected by an INSERT, UPDATE or DELETE.
int execCount(const Database &db, const QString &sql, const QVariantList &binds = {});
// First column of the first row; a null QVariant when there is no row.
QVariant scalar(const Database &db, const QString &sql, const QVariantList &binds = {});
QVector<QSqlRecord> rows(const Database &db, const QString &sql, const QVariantList &binds = {});
// Executes an INSERT and returns the identity the database gave the row.
qint64 insertId(const Database &db, const QString &insertSql, const QVariantList &binds, const QString &idColumn);
// The statements of a script (each ends with ";" at the end of a line;
// comment lines between statements are left out), and running them in turn.
// Used for schema files.
QStringList scriptStatements(const QString &script);
void execScript(const Database &db, const QString &script);

// A value ready to bind: dates and times as text both engines compare
// correctly, Money as exact decimal text.
QVariant bindable(const QVariant &value);

// LIKE pattern matching `text` anywhere, with %, _ and the escape character
// escaped; use it with likeEscape().
QString likeContains(const QString &text);
QString likeStartsWith(const QString &text);
QString likeEscaped(const QString &text);
// " ESCAPE '\'" clause to follow every LIKE with a bound pattern.
QString likeEscape();

QDateTime toDateTime(const QVariant &v);
QDate toDate(const QVariant &v);
QString dateTimeText(const QDateTime &dt);   // "yyyy-MM-dd hh:mm:ss"
QString dateText(const QDate &d);            // "yyyy-MM-dd"

} // namespace Sql

/*
 * Makes the three rental time functions callable from SQL. On SQLite, C callbacks that wrap the
 * C++ functions are registered on the connection's raw handle, which sqlite3_create_function_v2
 * does for that one connection only. On PostgreSQL, SQL functions with the same rule are created
 * in the database.
 */
#include "db/SqlFunctions.h"
#include "db/DbError.h"
#include "db/ServerFunctions.h"
#include "db/Sql.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

QDateTime argDateTime(sqlite3_value *v)
{
    // A SQL NULL becomes an invalid date-time; other values are read as SQLite's UTF-8 text of the
    // value and parsed by Sql::toDateTime.
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return Sql::toDateTime(QString::fromUtf8(text ? text : ""));
}

// Instantiated once per C++ function, so each registered name gets its own callback with the
// function fixed at compile time.
template <int (*Fn)(const QDateTime &, const QDateTime &)>
void sqliteTimeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 2) { sqlite3_result_null(ctx); return; }
    const QDateTime a = argDateTime(argv[0]);
    const QDateTime b = argDateTime(argv[1]);
    // A null or unparseable argument returns SQL NULL here, where the C++ minutes function alone
    // gives 0.
    if (!a.isValid() || !b.isValid()) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int(ctx, Fn(a, b));
}

} // namespace

void SqlFunctions::registerOnSqlite(const Database &db)
{
    const QVariant handle = db.qdb().driver()->handle();
    // The type name is "sqlite3*" only for Qt's SQLite driver, so any other connection is refused
    // before the cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("cannot reach the SQLite connection handle"));
    // handle.data() points at the stored sqlite3 pointer, which is then read through it.
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    if (!h) throw DbError(QStringLiteral("the SQLite connection is not open"));
    // SQLITE_DETERMINISTIC says the same arguments always give the same result, which lets SQLite
    // use the functions where only deterministic functions are allowed.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(h, "fn_GetSumUseCarDay", 2, flags, nullptr,
                               &sqliteTimeFunction<fn_GetSumUseCarDay>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "fn_GetSumUseCarHour", 2, flags, nullptr,
                               &sqliteTimeFunction<fn_GetSumUseCarHour>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "fn_GetSumUseCarMin", 2, flags, nullptr,
                               &sqliteTimeFunction<fn_GetSumUseCarMin>, nullptr, nullptr, nullptr);
}

void SqlFunctions::createOnPostgres(const Database &db)
{
    // Same rule as the C++ functions: minutes truncated, started periods, at
    // least one, nothing when the end is before the start.
    Sql::exec(db, QStringLiteral(
        "CREATE OR REPLACE FUNCTION fn_GetSumUseCarMin(a TIMESTAMP, b TIMESTAMP) RETURNS INTEGER AS $$ "
        "SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL "
        "WHEN date_trunc('minute', b) < date_trunc('minute', a) THEN 0 "
        "ELSE CAST(EXTRACT(EPOCH FROM (date_trunc('minute', b) - date_trunc('minute', a))) / 60 AS INTEGER) END "
        "$$ LANGUAGE SQL IMMUTABLE"));
    // Built on fn_GetSumUseCarMin, so a NULL argument gives NULL. Example: 61 minutes gives
    // ceil(61 / 60.0) = 2, and 0 minutes gives GREATEST(1, 0) = 1.
    Sql::exec(db, QStringLiteral(
        "CREATE OR REPLACE FUNCTION fn_GetSumUseCarHour(a TIMESTAMP, b TIMESTAMP) RETURNS INTEGER AS $$ "
        "SELECT CASE WHEN fn_GetSumUseCarMin(a, b) IS NULL THEN NULL "
        "WHEN date_trunc('minute', b) < date_trunc('minute', a) THEN 0 "
        "ELSE GREATEST(1, CAST(ceil(fn_GetSumUseCarMin(a, b) / 60.0) AS INTEGER)) END "
        "$$ LANGUAGE SQL IMMUTABLE"));
    // Same rule with 1440-minute periods: 1441 minutes gives 2 days.
    Sql::exec(db, QStringLiteral(
        "CREATE OR REPLACE FUNCTION fn_GetSumUseCarDay(a TIMESTAMP, b TIMESTAMP) RETURNS INTEGER AS $$ "
        "SELECT CASE WHEN fn_GetSumUseCarMin(a, b) IS NULL THEN NULL "
        "WHEN date_trunc('minute', b) < date_trunc('minute', a) THEN 0 "
        "ELSE GREATEST(1, CAST(ceil(fn_GetSumUseCarMin(a, b) / 1440.0) AS INTEGER)) END "
        "$$ LANGUAGE SQL IMMUTABLE"));
}

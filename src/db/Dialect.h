#pragma once
#include <QString>
#include <memory>

// The few places where SQLite and PostgreSQL differ. All other SQL is
// written once and runs on both.
class Dialect {
public:
    enum class Engine { Sqlite, Postgres };
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    bool isPostgres() const { return engine() == Engine::Postgres; }
    virtual QString name() const = 0;
    virtual QString driverName() const = 0;

    // Replaces the type macros of the schema files (@ID@, @MONEY@, @FLAG@,
    // @BLOB@, @NOW@).
    virtual QString expandMacros(const QString &ddl) const;

    virtual QString beginSql() const = 0;
    // Row-lock clauses ending a SELECT inside a transaction (see RowLock.h):
    // the row a delete is about to remove, a row about to gain a dependant.
    // Empty on SQLite, where write transactions run one at a time.
    virtual QString lockForDeleteSql() const = 0;
    virtual QString lockForUseSql() const = 0;
    // Case-insensitive LIKE operator.
    virtual QString likeOp() const = 0;
    // "MM-dd" text of a date or timestamp expression.
    virtual QString monthDay(const QString &expr) const = 0;
    // "yyyy-MM-dd" text of a date or timestamp expression.
    virtual QString dateText(const QString &expr) const = 0;
    // Whole and fractional days from a to b (b - a) as a number.
    virtual QString daysBetween(const QString &a, const QString &b) const = 0;
    // Text aggregate joining expr with separator sep (a literal).
    virtual QString stringAgg(const QString &expr, const QString &sep) const = 0;
    // Casts a bound parameter or expression to the money type.
    QString money(const QString &expr) const { return QStringLiteral("CAST(") + expr + QStringLiteral(" AS NUMERIC(19,4))"); }

    // A name read from the catalogue as a quoted identifier: in double
    // quotes, inner double quotes doubled, so no name can end the
    // identifier early (SQLite and PostgreSQL both read the standard form).
    virtual QString quoteIdentifier(const QString &name) const;

    // Number of tables of the current schema; list of table names.
    virtual QString tableListSql() const = 0;
    // Columns: pid, application name, client address, start time, user.
    virtual QString connectionListSql() const = 0;
    virtual QString serverNowSql() const = 0;

    static std::unique_ptr<Dialect> create(Engine engine);
};

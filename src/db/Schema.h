#pragma once
#include "db/Database.h"

#include <QMap>
#include <QStringList>

// Creates and checks the schema: the DDL of every area and the seed data
// (files under :/schema, run in name order), the server-side functions, the
// administrator account and the schema version.
namespace Schema {

constexpr int CurrentVersion = 1;

enum class State { Empty, Current, OtherVersion, Foreign };

struct Check {
    State state = State::Empty;
    int version = 0;      // for OtherVersion
    QString message;      // operator-facing text when not usable
};

// What is in the database now. Never changes anything.
Check check(const Database &db);

// Creates everything on an empty database in one transaction, with the
// administrator "ADMIN" holding the given password hash. Throws DbError.
void create(const Database &db, const QString &adminPasswordHash);
// PostgreSQL: moves every identity past the largest key its table holds
// (after rows were written with explicit keys).
void resetIdentities(const Database &db);

// Opens the database for use: creates the schema when it is empty; throws
// DbError with a clear message when it holds another version or foreign
// tables. Nothing is changed in a database that is refused.
void ensure(const Database &db, const QString &adminPasswordHash);

// Creates the indexes of the schema that a database made by an earlier
// build lacks (a generated shop kept for measuring, a shop's own database
// after an index was added). Returns how many were created.
int createMissingIndexes(const Database &db);

QStringList tableNames(const Database &db);
QMap<QString, qint64> rowCounts(const Database &db);

// The schema scripts (name → text), macros not yet expanded.
QMap<QString, QString> scripts();

} // namespace Schema

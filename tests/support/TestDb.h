#pragma once
#include "db/Database.h"

#include <QString>

// Fresh databases for tests, built from the real schema on the engine named
// by VANDREL_TEST_ENGINE ("sqlite", the default, or "postgresql" with the
// server given by PGHOST, PGPORT and PGUSER). The schema is created once per
// test process and copied for every fresh database.
namespace TestDb {

// A new database with schema and seed data, open under a new connection
// name. The administrator's password is TestDb::adminPassword.
Database fresh();
// Where a new, empty database lives (no schema): a new SQLite file, or a new
// PostgreSQL database made from template0.
DbConfig emptyConfig();
// A second connection to the same database (another workstation).
Database sibling(const Database &db);
bool isPostgres();
// Points SYS.INI and the error logs at a private temporary folder and
// returns it.
QString homeDir();
// The text of today's error log (Error_<MMdd>.log in homeDir), empty when none.
QString todaysErrorLog();
// Installs DM_data on the given database with an administrator session.
void installDataModule(const Database &db, const QString &userId = QStringLiteral("ADMIN"));

inline const char *adminPassword = "1";

// Makes every write of one kind into a table fail, as a broken disk or a
// lost server would in the middle of a save.
void failOn(const Database &db, const QString &table, const QString &event);

} // namespace TestDb

#pragma once
#include "db/Database.h"

#include <QString>
#include <functional>

// Backup of the system's database into a file the administrator chooses:
// the embedded database through SQLite's online backup (a consistent copy
// while the program keeps running), the shop server through pg_dump
// (custom format, restored with pg_restore). The target is written under a
// temporary name and only renamed into place when complete, so a failed or
// cancelled backup never replaces a good file.
namespace Backup {

struct Result {
    enum Status { Ok, Cancelled, Failed } status = Failed;
    QString message;   // for the operator; never holds a password
};

// Progress: done and total steps (total 0 when unknown). Return false to
// cancel.
using Progress = std::function<bool(qint64 done, qint64 total)>;

Result run(const Database &db, const QString &targetFile, const Progress &progress);
Result sqlite(const Database &db, const QString &targetFile, const Progress &progress);
Result postgres(const DbConfig &config, const QString &pgDump, const QString &targetFile, const Progress &progress);

// pg_dump program: SYS.INI [Backup] PgDump, else "pg_dump" on the path.
QString pgDumpProgram();
// Suggested file name: "vandrel_yyyyMMdd_hhmm" + ".db" or ".dump".
QString suggestedFileName(const Database &db, const QDateTime &now);

} // namespace Backup

#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The template files of the "Report" folder beside the settings file and
// their register, the ReportSet table (one row per file: its page height in
// centimetres, the time of its last design and its display order).
namespace ReportRegister {

// The folder (created when missing).
QString reportDir();
// The path of a template file by its register name. Refuses (RuleError) a
// name that is not a plain ".rmf" file name, so a register row can never
// point outside the folder.
QString templatePath(const QString &reportName);

// Copies the shipped default templates that the folder lacks (a shop's own
// file is never replaced) and gives every default template without a
// register row one, with its page height. Returns the files copied.
// Throws DbError.
int installDefaults(const Database &db);
// Once per process and folder: installDefaults, errors left to the caller.
void ensureDefaults(const Database &db);

// A register row for every "*.rmf" file of the folder that has none (empty
// height); a row that cannot be added is passed over. Returns the rows added.
int addMissingFiles(const Database &db);

// Writes typed heights (centimetres; null = none) in one transaction.
// Throws RuleError for a negative or absurd height, DbError.
void saveHeights(const Database &db, const QMap<QString, QVariant> &heights);

// After a design: ReportGao = the page height in centimetres, EditDate =
// the server's time (the row is added when missing).
void recordDesign(const Database &db, const QString &reportName, double pageHeightMm);

} // namespace ReportRegister

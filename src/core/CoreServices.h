#pragma once
#include "db/Database.h"

#include <QDate>
#include <QString>

// Document numbers: draws the next number of a serial kind. The counter is
// advanced and read back in one statement, so two workstations asking at the
// same moment never receive the same number. Empty when the kind is unknown.
QString NewDanCode(const Database &db, int serialKind);
// The same with the server's date the caller read already in its transaction.
QString NewDanCode(const Database &db, int serialKind, const QDate &today);
QString NewDanCode(int serialKind);   // on DM_data's connection

// Operation log: one z_sys_log row. Never raises: a failure goes to
// ReportError (unit "Ucommon", procedure "write_sys_log").
void write_sys_log(const QString &userId, const QString &module, const QString &remarks);
void write_sys_log(const Database &db, const QString &userId, const QString &module, const QString &remarks);

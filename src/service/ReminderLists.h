#pragma once
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The statements of the three reminder lists: customers and staff whose
// birthday falls within the look-ahead (the same birthday window as the
// main window's counters, across New Year and for 29 February), and the
// vehicles in service whose next maintenance is near or past.
namespace ReminderLists {

enum Right { RightCustomerBirthdays = 600400, RightMaintenanceDue = 600700, RightStaffBirthdays = 600800 };

struct Statement {
    QString selectFrom;   // select list and row sources (with their binds first)
    QString where;        // the fixed condition
    QVariantList binds;   // of selectFrom, then of where
    QString orderBy;      // without "ORDER BY"
};

Statement customerBirthdays(const Database &db, const QDate &today, int days);
Statement staffBirthdays(const Database &db, const QDate &today, int days);
Statement maintenanceDue(const QDate &today, int days);

// The whole statement, for a plain query.
QString sql(const Statement &s);

} // namespace ReminderLists

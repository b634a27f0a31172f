#pragma once
#include "db/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <array>

// The six reminder counts of the main window's reminder page. Every date
// bound is computed here from the server's time and bound.
namespace Reminders {

struct Options {
    QDateTime now;               // the server's time
    QString departScope;         // DepartScopeFilter ("DepartID IN (1,2)" or "DepartID <> 0")
    bool ownDocsOnly = false;    // count only documents entered by userId
    QString userId;
    int birthdayDays = 0;        // parameter 12
    int maintenanceDays = 0;     // parameter 13
    bool settledOnly = false;    // parameter 23: follow-ups counted for settled rentals only
    int agreedDays = 0;          // parameter 26
};

// Overdue rentals, agreed collections due, rentals without a final
// follow-up, vehicles due for maintenance, customer and staff birthdays.
using Counts = std::array<int, 6>;
Counts count(const Database &db, const Options &options);

// The options of the logged-in session (DM_data, the parameter cache and
// the server's time).
Options sessionOptions(const Database &db);

// The birthday condition on a date column: its month and day fall between
// today and today + days, across the year end too. Appends the binds.
QString birthdayCondition(const Database &db, const QString &column, const QDate &today, int days, QVariantList &binds);

// Days from today to this year's birthday in a date column of alias `a`'s
// row, null when it has passed or is unknown: `expr` is the select column
// and `join` the row source it reads today from (" CROSS JOIN (...) p"),
// whose `binds` go where the join stands.
struct BirthdayDays {
    QString expr;
    QString join;
    QVariantList binds;
};
BirthdayDays daysToBirthday(const Database &db, const QString &column, const QDate &today);

} // namespace Reminders

#pragma once
#include "db/Database.h"

#include <QStringList>
#include <QVariantHash>
#include <initializer_list>

// What still refers to a record before it is deleted: each check is a
// fixed select that finds a row when the record is in use, and what the
// operator is told ("租赁单", "收支流水"...). Placeholders are written
// ":name" and bound from `values` by name, in the order they appear.
namespace References {

struct Check {
    const char *sql;
    const char *what;
};

// The `what` of every check that finds a row, in the order given.
QStringList found(const Database &db, std::initializer_list<Check> checks, const QVariantHash &values);

} // namespace References

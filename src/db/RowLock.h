#pragma once
#include "db/Database.h"

#include <QString>
#include <QVariantList>

// "Refuse if in use, else delete" against another workstation that adds a
// dependant row in between. Both sides run inside a transaction:
//  - the deleting side locks the row with forDelete() before it looks for
//    dependants, then deletes it;
//  - every side that adds a row referring to it, or points a row at it,
//    locks it first with forUse() and refuses when it is gone.
// On PostgreSQL the two locks conflict: whichever side comes second waits
// until the first commits, then sees its work (the dependant makes the
// delete refuse; a deleted row makes the insert refuse). On SQLite write
// transactions (BEGIN IMMEDIATE) already run one at a time.
//
// `table` and `where` are fixed fragments of the caller's code ("Department",
// "DepartID = ?"); the values are bound.
namespace RowLock {

// Locks the row for deletion; false when it does not exist.
bool forDelete(const Database &db, const QString &table, const QString &where, const QVariantList &binds);
// Locks the row against deletion until the transaction ends; false when it
// does not exist.
bool forUse(const Database &db, const QString &table, const QString &where, const QVariantList &binds);
// Locks the row against every other lock until the transaction ends, so two
// writers that must not overlap (two bookings of one vehicle) run one after
// the other; false when it does not exist.
bool exclusive(const Database &db, const QString &table, const QString &where, const QVariantList &binds);

} // namespace RowLock

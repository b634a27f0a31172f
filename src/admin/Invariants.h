#pragma once
#include "db/Database.h"

#include <QStringList>

// What the shop's data promises whatever the workstations did at once or a
// crash cut short: everything Generator::checkInvariants checks (balances
// equal their journals, stock equals its audited documents, no number
// twice, no deposit refunded beyond what was taken) and, beyond it, no
// voucher used without the receipt that used it, no document approved or
// paid twice, no sale collected beyond its amount, no vehicle double-booked,
// no half-written document. One line per broken promise; empty when all hold.
namespace Invariants {

QStringList check(const Database &db);

// Open rental orders of one vehicle whose periods overlap (pairs).
qint64 doubleBookings(const Database &db);

} // namespace Invariants

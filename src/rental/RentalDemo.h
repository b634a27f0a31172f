#pragma once
#include "db/Database.h"

// Demo rental orders over the demo customers and vehicles, one in every
// state: open, picked up, overdue, returned not settled, settled with the
// deposit partly and fully refunded, void; and each billing mode. The
// vehicles it needs are added when the database has none of them.
void fillRentalDemo(const Database &db);

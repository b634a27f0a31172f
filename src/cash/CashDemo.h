#pragma once
#include "db/Database.h"

// Demo journal: receipts and payments split over the demo accounts, a
// customer top-up collected through the journal, a balance offset and a
// transfer between accounts.
void fillCashDemo(const Database &db);

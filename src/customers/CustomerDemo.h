#pragma once
#include "db/Database.h"

// Demo customers: types with discounts, gifts, customers of several types
// with balances and points, and one on the blacklist.
void fillCustomerDemo(const Database &db);

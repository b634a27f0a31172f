#pragma once
#include "db/Database.h"

// Demo complaints (one open, one handled with a penalty), a blacklist
// entry, and a customer and a staff member whose birthdays fall within
// the reminder look-ahead.
void fillServiceDemo(const Database &db);

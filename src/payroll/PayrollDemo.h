#pragma once
#include "db/Database.h"

// Sample pay settings for the demo shop: a pay period from the 26th of the
// previous month, commission rates for the salespeople, follow-up rewards,
// and last month's pay run already done.
void fillPayrollDemo(const Database &db);

#pragma once
#include "db/Database.h"

// The sample shop's transfers (one audited, one pending) and stocktakes (one
// applied, one saved), after fillStockDemo.
void fillStocktakeDemo(const Database &db);

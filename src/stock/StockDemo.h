#pragma once
#include "db/Database.h"

// Demo goods in a three-level catalogue, three warehouses (one stopped) and
// stock built by an audited purchase receipt.
void fillStockDemo(const Database &db);

#pragma once
#include "db/Database.h"

// Sample organisation for the demo shop: a head office with a finance room
// under it, and a finance operator whose data scope covers every store.
// Runs inside the demo's transaction, after its stores exist.
void fillStaffDemo(const Database &db);

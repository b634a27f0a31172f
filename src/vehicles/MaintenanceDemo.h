#pragma once
#include "db/Database.h"

// Demo maintenance and charging documents: an audited service that moved
// its vehicle's next maintenance date, a repair still open (the vehicle is
// under repair), and two charges.
void fillMaintenanceDemo(const Database &db);

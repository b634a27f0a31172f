#pragma once
#include "db/Database.h"

// Demo vehicles: a scooter with hourly and per-minute prices, parking
// places and maintenance dates on the sample fleet, and one vehicle
// disposed of (sold) with its cleanup record.
void fillVehicleDemo(const Database &db);

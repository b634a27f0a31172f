#pragma once

// Registers the vehicle screens (records, cleanup, location) and the
// vehicle import.
void registerVehicleScreens();

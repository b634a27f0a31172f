#pragma once
#include "admin/Generator.h"

// The generator's area modules. A later area writes its own
// make...Module() and adds it to Generator::modules().
namespace Generator {

std::unique_ptr<Module> makeStoresModule();           // stores, staff, accounts, warehouses
std::unique_ptr<Module> makeCustomersModule();        // customers, top-ups, points exchanges
std::unique_ptr<Module> makeVehiclesModule();
std::unique_ptr<Module> makeRentalModule();           // orders, their journal and consumption rows
std::unique_ptr<Module> makeVehicleDocumentsModule(); // maintenance and charging
std::unique_ptr<Module> makeMessagesModule();         // queued and sent text messages
std::unique_ptr<Module> makeStockModule();            // goods, purchases, sales, balances

} // namespace Generator

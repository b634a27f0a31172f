#pragma once
#include "admin/Generator.h"

// The generator's modules of the later areas: stock transfers and counts,
// expense and income documents, invoices, work plans, follow-up visits and
// the monthly pay runs.
namespace Generator {

std::unique_ptr<Module> makeStockMovesModule();      // transfers, stocktakes with their gains and losses
std::unique_ptr<Module> makeFinanceDocumentsModule(); // expense claims, other income and expenses, journal rows
std::unique_ptr<Module> makeInvoicesModule();
std::unique_ptr<Module> makeWorkPlansModule();
std::unique_ptr<Module> makeFollowUpsModule();       // visits of settled orders and the orders' marks
std::unique_ptr<Module> makePayRunsModule();         // one pay run per whole month of the period

} // namespace Generator

#pragma once
#include "db/Database.h"

// The sample shop's buying and selling, after the stock, partner, customer
// and cash samples: audited purchases that add stock (one partly paid, one
// paid in full, one not paid), a purchase return, sales in every collection
// state (unpaid and overdue, partly collected with the rest due this week,
// fully collected), a sales return, and their journal rows, some printed and
// some reconciled. Everything goes through the document and journal
// services, so stock, owed amounts and account balances agree.
void fillTradeDemo(const Database &db);

#pragma once
#include "db/Database.h"

// Demo expense applications, reimbursements, other income and expenses in
// every state (new, printed, approved and paid, one reversed pair) and
// invoices printed, reconciled and voided.
void fillFinanceDemo(const Database &db);

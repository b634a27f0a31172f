#pragma once
#include "db/Database.h"

// Demo work plans open, overdue, completed on time and late, and overtime
// and leave records.
void fillWorkPlanDemo(const Database &db);

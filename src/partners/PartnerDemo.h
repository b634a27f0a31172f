#pragma once
#include "db/Database.h"

// Demo partners of every kind in a small directory tree.
void fillPartnerDemo(const Database &db);

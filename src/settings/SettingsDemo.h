#pragma once
#include "db/Database.h"

// Sample cash and bank accounts and dictionary values for the sample shop.
void fillSettingsDemo(const Database &db);

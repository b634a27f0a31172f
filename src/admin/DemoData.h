#pragma once
#include "db/Database.h"

// A small sample shop for trying the program: stores, staff who are
// operators, dictionary values, vehicles and customers. Each area adds its
// own sample rows here. Refuses to run twice on the same database.
namespace DemoData {
void fill(const Database &db);
}

#pragma once
// InputError lives with the database and rule errors.
#include "db/InputError.h"

#pragma once
#include "db/Database.h"

// Makes the rental time functions callable inside SQL on both engines:
// fn_GetSumUseCarDay(start, end), fn_GetSumUseCarHour, fn_GetSumUseCarMin.
namespace SqlFunctions {
void registerOnSqlite(const Database &db);   // on every new SQLite connection
void createOnPostgres(const Database &db);   // once, with the schema
}

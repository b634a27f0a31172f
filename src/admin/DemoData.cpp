#include "admin/DemoData.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

void DemoData::fill(const Database &db)
{
    TransactionGuard tx(db);
    tx.commit();
}

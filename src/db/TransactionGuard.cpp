#include "db/TransactionGuard.h"
#include "db/DbError.h"
#include "db/Sql.h"

TransactionGuard::TransactionGuard(const Database &db) : m_db(db)
{
    int &depth = m_db.transactionDepth();
    if (depth == 0) {
        Sql::exec(m_db, m_db.dialect().beginSql());
    } else {
        m_savepoint = QStringLiteral("sp_%1").arg(m_db.nextSavepoint());
        Sql::exec(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++depth;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // The connection is gone; nothing more can be undone from here.
        }
    }
}

void TransactionGuard::commit()
{
    if (m_done) return;
    m_done = true;
    --m_db.transactionDepth();
    if (!m_savepoint.isEmpty()) {
        Sql::exec(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        return;
    }
    try {
        Sql::exec(m_db, QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite keeps the transaction open when COMMIT fails (a deferred
        // constraint, a full disk); undo it so the connection's next
        // statements do not run inside a transaction nobody will end.
        try {
            Sql::exec(m_db, QStringLiteral("ROLLBACK"));
        } catch (...) {
            // Already ended by the server (PostgreSQL rolls back itself).
        }
        throw;
    }
}

void TransactionGuard::rollback()
{
    if (m_done) return;
    m_done = true;
    --m_db.transactionDepth();
    if (m_savepoint.isEmpty()) {
        Sql::exec(m_db, QStringLiteral("ROLLBACK"));
    } else {
        Sql::exec(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        Sql::exec(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
}

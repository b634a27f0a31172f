#pragma once
#include "db/Database.h"

// Runs a unit of work in one transaction: commit() makes it stick, leaving
// the scope without commit() rolls it back. Used inside another guard on the
// same connection it becomes a savepoint.
class TransactionGuard {
public:
    explicit TransactionGuard(const Database &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();
    void rollback();
    bool isSavepoint() const { return !m_savepoint.isEmpty(); }

private:
    Database m_db;
    QString m_savepoint;
    bool m_done = false;
};

// Runs fn inside a TransactionGuard and commits when it returns normally.
template <typename Fn>
auto inTransaction(const Database &db, Fn &&fn) -> decltype(fn())
{
    TransactionGuard guard(db);
    if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        guard.commit();
    } else {
        auto result = fn();
        guard.commit();
        return result;
    }
}

#pragma once
#include "db/Dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// Where the shop's data lives: the embedded SQLite file of one workstation,
// or the shop's PostgreSQL server shared by every workstation.
struct DbConfig {
    Dialect::Engine engine = Dialect::Engine::Sqlite;
    QString sqliteFile;          // embedded database file
    QString host;                // PostgreSQL host name, address or socket folder
    int port = 5432;
    QString name;                // database (catalog) name
    QString user;
    QString password;            // empty: libpq takes PGPASSWORD or ~/.pgpass
    QString applicationName;     // announced to the server

    QString describe() const;    // for messages and the admin command; never holds the password
};

// A cheap, copyable handle on one open connection. Copies share the
// transaction state of the connection.
class Database {
public:
    Database() = default;

    // Opens a new connection under the given Qt connection name. Throws
    // DbError when the server or file cannot be reached.
    static Database open(const DbConfig &config, const QString &connectionName);
    // Another connection to the same database (for a second workstation in
    // tests, or a worker).
    Database openSibling(const QString &connectionName) const;
    void close();

    bool isValid() const { return m_state != nullptr; }
    QSqlDatabase qdb() const;
    const Dialect &dialect() const { return *m_state->dialect; }
    bool isPostgres() const { return m_state->dialect->isPostgres(); }
    QString connectionName() const { return m_state->connectionName; }
    const DbConfig &config() const { return m_state->config; }

    // The database server's clock: the time of every document.
    QDateTime serverNow() const;

    // Transaction nesting depth (used by TransactionGuard).
    int &transactionDepth() const { return m_state->depth; }
    int nextSavepoint() const { return ++m_state->savepointSeq; }

private:
    struct State {
        QString connectionName;
        DbConfig config;
        std::unique_ptr<Dialect> dialect;
        int depth = 0;
        int savepointSeq = 0;
    };
    std::shared_ptr<State> m_state;
};

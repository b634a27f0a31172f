/*
 * Opens and closes named Qt SQL connections to SQLite or PostgreSQL. open() registers the
 * connection under the given name, replacing any existing one, sets the engine's options, and
 * opens it. It then wraps the connection in a Database whose shared State holds the name,
 * configuration and dialect, and applies per-connection session settings. Copies of a handle share
 * that State until close() drops it and removes the connection; openSibling() reuses the
 * configuration under another name.
 */
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/SqlFunctions.h"

#include <QSqlError>
#include <QSqlQuery>

QString DbConfig::describe() const
{
    if (engine == Dialect::Engine::Sqlite) return QStringLiteral("SQLite ") + sqliteFile;
    // The password is never part of this text.
    return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(name);
}

static QString quoteConnectOption(const QString &v)
{
    // libpq conninfo value: single quotes, backslash-escaped.
    QString out = v;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash added for a quote. O'Brien becomes 'O\'Brien'.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

Database Database::open(const DbConfig &config, const QString &connectionName)
{
    auto dialect = Dialect::create(config.engine);
    // An existing connection of the same name is removed first, so the new one takes its place.
    if (QSqlDatabase::contains(connectionName)) QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driverName(), connectionName);
    // An unloadable driver yields an invalid connection; its name is removed so no half-registered
    // entry stays behind.
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("database driver %1 is not available").arg(dialect->driverName()));
    }
    if (config.engine == Dialect::Engine::Sqlite) {
        db.setDatabaseName(config.sqliteFile);
        // SQLite waits up to 10000 ms for a locked database before a statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.name);
        db.setUserName(config.user);
        if (!config.password.isEmpty()) db.setPassword(config.password);
        QString options = QStringLiteral("connect_timeout=10");
        if (!config.applicationName.isEmpty())
            options += QStringLiteral(";application_name=") + quoteConnectOption(config.applicationName.left(63));
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        // The local handle is cleared before removeDatabase, since Qt warns about removing a
        // connection still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(text.isEmpty() ? QStringLiteral("cannot open the database") : text);
    }

    Database handle;
    handle.m_state = std::make_shared<State>();
    handle.m_state->connectionName = connectionName;
    handle.m_state->config = config;
    handle.m_state->dialect = std::move(dialect);

    if (config.engine == Dialect::Engine::Sqlite) {
        Sql::exec(handle, QStringLiteral("PRAGMA foreign_keys = ON"));
        Sql::exec(handle, QStringLiteral("PRAGMA journal_mode = WAL"));
        Sql::exec(handle, QStringLiteral("PRAGMA synchronous = NORMAL"));
        SqlFunctions::registerOnSqlite(handle);
    } else {
        Sql::exec(handle, QStringLiteral("SET client_min_messages TO WARNING"));
        Sql::exec(handle, QStringLiteral("SET standard_conforming_strings TO on"));
    }
    return handle;
}

Database Database::openSibling(const QString &connectionName) const
{
    return open(m_state->config, connectionName);
}

void Database::close()
{
    if (!m_state) return;
    const QString name = m_state->connectionName;
    {
        // The inner scope destroys this QSqlDatabase copy before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) db.close();
    }
    m_state.reset();
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase Database::qdb() const
{
    return QSqlDatabase::database(m_state->connectionName, false);
}

QDateTime Database::serverNow() const
{
    const QVariant v = Sql::scalar(*this, dialect().serverNowSql());
    QDateTime dt = Sql::toDateTime(v);
    // An unreadable server time falls back to the workstation clock.
    return dt.isValid() ? dt : QDateTime::currentDateTime();
}

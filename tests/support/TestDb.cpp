/*
 * Provides throwaway databases for the tests, using SQLite or PostgreSQL according to
 * VANDREL_TEST_ENGINE. The first fresh() in a process builds the schema once into a template, a
 * file or a database. Each later call copies that template under a unique name, so every test gets
 * its own database without running Schema::create again. Shared State is set up on first use: a
 * temporary home directory, a message handler that answers every box, and a post routine that
 * drops the PostgreSQL databases made. Helpers also give an empty configuration, a second
 * connection, the data module and triggers that force writes to fail.
 */
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Passwords.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace {

// sqliteTemplate and pgTemplate stay empty until the template is built; pgDatabases lists what
// cleanup must drop; counter makes names unique within the process.
struct State {
    std::unique_ptr<QTemporaryDir> dir;
    QString sqliteTemplate;
    QString pgTemplate;
    QStringList pgDatabases;
    int counter = 0;

    // Runs while the application object is still alive (Qt's SQL registry
    // is gone by the time static objects are destroyed).
    void dropDatabases()
    {
        // SQLite runs record nothing here, so they never connect to a server.
        if (pgDatabases.isEmpty()) return;
        // Any failure while dropping is swallowed so that shutdown goes on.
        try {
            Database admin = Database::open(pgConfig(QStringLiteral("postgres")), QStringLiteral("testdb_cleanup"));
            for (const QString &name : pgDatabases)
                Sql::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
            admin.close();
        } catch (...) {
        }
        pgDatabases.clear();
        // Clearing the template name makes a later fresh() build the template again instead of
        // copying a database that is gone.
        pgTemplate.clear();
    }

    // Server settings come from the standard PG environment variables, with local defaults and an
    // empty password when PGPASSWORD is unset.
    static DbConfig pgConfig(const QString &name)
    {
        DbConfig c;
        c.engine = Dialect::Engine::Postgres;
        c.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
        c.port = qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
        c.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
        c.password = qEnvironmentVariable("PGPASSWORD");
        c.name = name;
        c.applicationName = QStringLiteral("ZizAdudo-test");
        return c;
    }
};

// Declared ahead so that dropTestDatabases can be a plain function for qAddPostRoutine.
State &state();
void dropTestDatabases() { state().dropDatabases(); }

State &state()
{
    static State s;
    // Runs on the first call only: it registers cleanup, makes the temporary directory and moves
    // the application's home into it.
    if (!s.dir) {
        qAddPostRoutine(dropTestDatabases);
        s.dir = std::make_unique<QTemporaryDir>();
        AppPaths::setHomeDirOverride(s.dir->path());
        // No modal boxes in tests: answer every question with 是.
        if (!Messages::hasHandler()) Messages::setHandler([](const Messages::Shown &) { return true; });
    }
    return s;
}

QString uniqueName(const QString &prefix)
{
    // Prefix, process id, underscore and counter, e.g. test_4321_3; the process id keeps tests
    // running at the same time apart.
    return prefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') + QString::number(++state().counter);
}

} // namespace

bool TestDb::isPostgres()
{
    // Accepts three spellings in any case; any other value, or none, means SQLite.
    const QString e = qEnvironmentVariable("VANDREL_TEST_ENGINE").toLower();
    return e == QLatin1String("postgresql") || e == QLatin1String("postgres") || e == QLatin1String("pg");
}

QString TestDb::homeDir() { return state().dir->path(); }

QString TestDb::todaysErrorLog()
{
    // Returns an empty string when today's log cannot be opened, for example when nothing has been
    // logged.
    QFile f(AppPaths::errorLogPath(QDate::currentDate()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

Database TestDb::fresh()
{
    State &s = state();
    const QString conn = uniqueName(QStringLiteral("test_"));
    if (!isPostgres()) {
        if (s.sqliteTemplate.isEmpty()) {
            DbConfig c;
            c.sqliteFile = QDir(s.dir->path()).filePath(QStringLiteral("template.db"));
            Database db = Database::open(c, QStringLiteral("template"));
            Schema::create(db, Passwords::hash(QString::fromLatin1(adminPassword)));
            // Truncating the WAL moves its contents into template.db, so copying that one file
            // carries the whole schema.
            Sql::exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
            s.sqliteTemplate = c.sqliteFile;
        }
        DbConfig c;
        c.sqliteFile = QDir(s.dir->path()).filePath(conn + QStringLiteral(".db"));
        QFile::copy(s.sqliteTemplate, c.sqliteFile);
        return Database::open(c, conn);
    }
    if (s.pgTemplate.isEmpty()) {
        // The name uses the process id and is dropped first in case a run with the same id left it
        // behind.
        const QString tpl = QStringLiteral("vt_tpl_") + QString::number(QCoreApplication::applicationPid());
        Database admin = Database::open(State::pgConfig(QStringLiteral("postgres")), QStringLiteral("testdb_admin"));
        Sql::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + tpl);
        Sql::exec(admin, QStringLiteral("CREATE DATABASE ") + tpl + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
        admin.close();
        // Recorded before the schema is created, so cleanup drops it even if creation throws.
        s.pgDatabases << tpl;
        Database db = Database::open(State::pgConfig(tpl), QStringLiteral("template"));
        Schema::create(db, Passwords::hash(QString::fromLatin1(adminPassword)));
        // PostgreSQL will not copy a template while a session is connected to it, so this close
        // must come before any CREATE DATABASE … TEMPLATE.
        db.close();
        s.pgTemplate = tpl;
    }
    // Lowercased because it is used unquoted and PostgreSQL folds unquoted names to lower case,
    // e.g. vt_test_4321_3.
    const QString name = QStringLiteral("vt_") + conn.toLower();
    Database admin = Database::open(State::pgConfig(QStringLiteral("postgres")), QStringLiteral("testdb_admin"));
    Sql::exec(admin, QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" TEMPLATE ") + s.pgTemplate + QStringLiteral(" STRATEGY FILE_COPY"));
    admin.close();
    s.pgDatabases << name;
    return Database::open(State::pgConfig(name), conn);
}

// Gives a configuration for a database with no schema: an SQLite path that is not created yet, or
// a new empty UTF8 PostgreSQL database.
DbConfig TestDb::emptyConfig()
{
    State &s = state();
    const QString conn = uniqueName(QStringLiteral("empty_"));
    if (!isPostgres()) {
        DbConfig c;
        c.sqliteFile = QDir(s.dir->path()).filePath(conn + QStringLiteral(".db"));
        return c;
    }
    const QString name = QStringLiteral("vt_") + conn.toLower();
    Database admin = Database::open(State::pgConfig(QStringLiteral("postgres")), QStringLiteral("testdb_admin"));
    Sql::exec(admin, QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
    admin.close();
    s.pgDatabases << name;
    return State::pgConfig(name);
}

Database TestDb::sibling(const Database &db)
{
    // A second connection, with its own unique name, to the same database.
    return db.openSibling(uniqueName(QStringLiteral("sibling_")));
}

void TestDb::installDataModule(const Database &db, const QString &userId)
{
    // The data module is created once per process and reattached to each test's database, with the
    // user id used as the user name too.
    if (!DM_data) DM_data = new TDM_data();
    DM_data->attach(db);
    DM_data->UserId = userId;
    DM_data->UserName = userId;
}

void TestDb::failOn(const Database &db, const QString &table, const QString &event)
{
    // Adds a trigger that aborts the given event on the table, e.g. failOn(db, "Foo", "INSERT")
    // gives test_fail_Foo BEFORE INSERT; the table and event go into the SQL as plain text.
    if (db.isPostgres()) {
        Sql::exec(db, QStringLiteral("CREATE OR REPLACE FUNCTION test_fail() RETURNS trigger AS $$ BEGIN "
                                     "RAISE EXCEPTION 'write refused'; END; $$ LANGUAGE plpgsql"));
        Sql::exec(db, QStringLiteral("CREATE TRIGGER test_fail_%1 BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION test_fail()")
                          .arg(table, event));
    } else {
        Sql::exec(db, QStringLiteral("CREATE TRIGGER test_fail_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                          .arg(table, event));
    }
}

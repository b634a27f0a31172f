// vandrel-admin: creates or checks the schema on the configured database,
// prints what it holds, and fills a sample shop.
#include "admin/DemoData.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/Passwords.h"
#include "shell/Startup.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

static int usage()
{
    fprintf(stderr,
            "usage: vandrel-admin <command>\n"
            "  init   create the schema on an empty database, or check it\n"
            "  info   engine, schema version and rows per table\n"
            "  demo   fill a small sample shop (on a new database)\n"
            "  hash-password   read a password from standard input, print its hash\n"
            "                  (for SYS.INI [Security] MasterPasswordHash)\n"
            "The database is the one SYS.INI [Database] names (folder: $VANDREL_HOME).\n");
    return 2;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) return usage();
    const QString cmd = args.first();
    if (cmd == QLatin1String("hash-password")) {
        QTextStream in(stdin);
        const QString password = in.readLine().trimmed();
        if (password.isEmpty()) {
            fprintf(stderr, "vandrel-admin: empty password\n");
            return 1;
        }
        out << Passwords::hash(password) << "\n";
        return 0;
    }
    if (cmd != QLatin1String("init") && cmd != QLatin1String("info") && cmd != QLatin1String("demo")) return usage();

    IniFile ini(AppPaths::iniPath());
    const DbConfig config = databaseConfigFromIni(ini, AppPaths::homeDir());
    try {
        Database db = Database::open(config, QStringLiteral("admin"));
        Schema::Check check = Schema::check(db);
        if (cmd == QLatin1String("init") || cmd == QLatin1String("demo")) {
            if (check.state == Schema::State::Empty) {
                Schema::create(db, Passwords::hash(Startup::defaultOperatorPassword()));
                out << "schema version " << Schema::CurrentVersion << " created on " << config.describe() << "\n";
            } else if (check.state == Schema::State::Current) {
                out << "schema version " << Schema::CurrentVersion << " is in place on " << config.describe() << "\n";
            } else {
                fprintf(stderr, "%s\n", check.message.toUtf8().constData());
                return 1;
            }
            if (cmd == QLatin1String("demo")) {
                DemoData::fill(db);
                out << "sample shop added\n";
            }
            return 0;
        }
        out << "engine:  " << db.dialect().name() << "\n";
        out << "database: " << config.describe() << "\n";
        if (check.state == Schema::State::Empty) {
            out << "schema:  none (run vandrel-admin init)\n";
            return 0;
        }
        if (check.state != Schema::State::Current) {
            out << "schema:  " << check.message << "\n";
            return 1;
        }
        out << "schema version: " << check.version << "\n";
        const auto counts = Schema::rowCounts(db);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            out << QStringLiteral("  %1 %2\n").arg(it.key(), -28).arg(it.value());
        return 0;
    } catch (const DbError &e) {
        fprintf(stderr, "vandrel-admin: %s\n", e.message().toUtf8().constData());
        return 1;
    }
}

// The save loop the crash suite kills: opens orders, collects deposits and
// rent, refunds and tops up on the database named by its arguments until it
// is killed. Usage:
//   crash_saver sqlite <file> <seed>
//   crash_saver postgresql <host> <port> <database> <user> <seed>
#include "Workload.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    DbConfig config;
    quint64 seed = 0;
    if (a.size() == 4 && a.at(1) == QLatin1String("sqlite")) {
        config.engine = Dialect::Engine::Sqlite;
        config.sqliteFile = a.at(2);
        seed = a.at(3).toULongLong();
    } else if (a.size() == 7 && a.at(1) == QLatin1String("postgresql")) {
        config.engine = Dialect::Engine::Postgres;
        config.host = a.at(2);
        config.port = a.at(3).toInt();
        config.name = a.at(4);
        config.user = a.at(5);
        seed = a.at(6).toULongLong();
    } else {
        std::fprintf(stderr, "usage: crash_saver sqlite <file> <seed> | postgresql <host> <port> <database> <user> <seed>\n");
        return 2;
    }
    try {
        Database db = Database::open(config, QStringLiteral("saver"));
        const Workload::Shop shop = Workload::load(db);
        std::mt19937_64 rng(seed);
        Workload::Tally tally;
        for (qint64 n = 1;; ++n) {
            Workload::run(db, shop, Workload::saverStep(rng), rng, QStringLiteral("saver"), tally);
            if (n == 1) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

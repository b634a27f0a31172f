// vandrel-admin: creates or checks the schema on the configured database,
// prints what it holds, and fills a sample shop.
#include "admin/DemoData.h"
#include "admin/Generator.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/Passwords.h"
#include "shell/Startup.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "sms/SmsGatewayHttp.h"
#include "sms/SmsWorker.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <optional>

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// Prints the help text to stderr and returns 2, which each caller passes on as the exit code for
// bad arguments.
static int usage()
{
    fprintf(stderr,
            "usage: vandrel-admin <command>\n"
            "  init   create the schema on an empty database, or check it\n"
            "  info   engine, schema version and rows per table\n"
            "  demo   fill a small sample shop (on a new database)\n"
            "  generate --scale tiny|small|large [--seed N] [--years N]\n"
            "         fill a new database with years of a generated shop\n"
            "  hash-password   read a password from standard input, print its hash\n"
            "  sms-send [--loop]   send the queued text messages once (or keep sending)\n"
            "                  through the gateway of SYS.INI [SmsGateway]\n"
            "                  (for SYS.INI [Security] MasterPasswordHash)\n"
            "The database is the one SYS.INI [Database] names (folder: $VANDREL_HOME).\n");
    return 2;
}

// Set by the SIGTERM and SIGINT handlers and polled by the sms-send loop; volatile sig_atomic_t is
// the type a handler may write.
static volatile std::sig_atomic_t g_stop = 0;

// Creates the schema when the database is empty, then generates a shop of
// the chosen size, showing the progress on stderr.
static int generate(const QStringList &args, QTextStream &out)
{
    // --scale is required; seed defaults to 1, and years 0 keeps the scale's own sizes.
    std::optional<Generator::Scale> scale;
    quint64 seed = 1;
    int years = 0;
    for (int i = 0; i < args.size(); ++i) {
        // An option given last with no value fails this test and reaches the usage branch.
        const bool hasValue = i + 1 < args.size();
        if (args.at(i) == QLatin1String("--scale") && hasValue) {
            // ++i consumes the option's value, so the loop resumes after it.
            scale = Generator::scaleFromName(args.at(++i));
            if (!scale) return usage();
        } else if (args.at(i) == QLatin1String("--seed") && hasValue) {
            bool ok = false;
            seed = args.at(++i).toULongLong(&ok);
            if (!ok) return usage();
        } else if (args.at(i) == QLatin1String("--years") && hasValue) {
            bool ok = false;
            years = args.at(++i).toInt(&ok);
            // Years must lie in 1..20; anything else, or a non-number, prints usage.
            if (!ok || years < 1 || years > 20) return usage();
        } else {
            return usage();
        }
    }
    if (!scale) return usage();
    Generator::Sizes sizes = Generator::sizesFor(*scale);
    // Stretches the sizes over whole years, e.g. --years 2 spans 730 days.
    if (years) sizes = Generator::overDays(sizes, years * 365);
    IniFile ini(AppPaths::iniPath());
    const DbConfig config = databaseConfigFromIni(ini, AppPaths::homeDir());
    try {
        Database db = Database::open(config, QStringLiteral("admin"));
        const Schema::Check check = Schema::check(db);
        // An empty database gets the schema, with the default operator password hashed; a current
        // one is used as is; any other state prints the check message and exits 1.
        if (check.state == Schema::State::Empty) {
            Schema::create(db, Passwords::hash(Startup::defaultOperatorPassword()));
        } else if (check.state != Schema::State::Current) {
            fprintf(stderr, "%s\n", check.message.toUtf8().constData());
            return 1;
        }
        // \r rewrites the same stderr line on every report, and a newline ends it once a stage
        // reaches its total.
        const Generator::Summary sum = Generator::generate(db, sizes, seed, [](const QString &stage, qint64 done, qint64 total) {
            fprintf(stderr, "\r%s %lld/%lld   ", stage.toUtf8().constData(), done, total);
            if (done == total) fprintf(stderr, "\n");
        });
        out << "generated the " << Generator::scaleName(*scale) << " shop (seed " << seed << ") on " << config.describe() << " in "
            << sum.ms / 1000.0 << " s\n";
        // Table names are left-aligned in 28 columns, then the row count.
        for (const auto &r : sum.rows) out << QStringLiteral("  %1 %2\n").arg(r.first, -28).arg(r.second);
        return 0;
    } catch (const DbError &e) {
        fprintf(stderr, "vandrel-admin: %s\n", e.message().toUtf8().constData());
        return 1;
    }
}

// Sends what is due; with --loop keeps going every IntervalSeconds until
// SIGTERM or SIGINT. Exit 0 when every attempted message went out.
static int smsSend(const QStringList &args, QTextStream &out)
{
    const bool loop = args.contains(QStringLiteral("--loop"));
    // The only argument accepted is a single --loop, so "--loop --loop" or any other word prints
    // usage.
    if (args.size() > 1 || (args.size() == 1 && !loop)) return usage();
    IniFile ini(AppPaths::iniPath());
    const HttpGatewayConfig cfg = HttpGatewayConfig::fromIni(ini);
    // Without a gateway URL it exits 1 before any database is opened.
    if (!cfg.isConfigured()) {
        fprintf(stderr, "vandrel-admin: SYS.INI [SmsGateway] Url is not set\n");
        return 1;
    }
    // Capture-free lambdas convert to plain function pointers, and each handler only sets the
    // flag.
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    SmsGatewayHttp gateway(cfg);
    SmsWorker::Options o;
    // A fresh UUID gives each run its own worker id.
    o.workerId = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    o.ratePerMinute = cfg.ratePerMinute;
    try {
        Database db = Database::open(databaseConfigFromIni(ini, AppPaths::homeDir()), QStringLiteral("sms"));
        int failedLast = 0;
        // do-while makes the first pass run even without --loop.
        do {
            const auto res = SmsWorker::runPass(db, gateway, o);
            // Switched-off sending is reported but does not count as a failure.
            if (!res.enabled) out << "sending is switched off (Dxqiyong)\n";
            else if (res.sent || res.failed) out << "sent " << res.sent << ", failed " << res.failed << "\n";
            out.flush();
            // Only the last pass's failures decide the exit code.
            failedLast = res.failed;
            // Sleeps in 100 ms steps and checks the stop flag between them, so a 30-second
            // interval is 300 steps and a signal ends the wait within about 100 ms.
            for (int i = 0; loop && !g_stop && i < cfg.intervalSeconds * 10; ++i) QThread::msleep(100);
        } while (loop && !g_stop);
        // Exit 3 tells a failed last pass apart from argument (2) and database (1) errors.
        return failedLast ? 3 : 0;
    } catch (const DbError &e) {
        fprintf(stderr, "vandrel-admin: %s\n", e.message().toUtf8().constData());
        return 1;
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString cmd = args.first();
    // These two commands parse their own arguments, so they are dispatched before the single-word
    // check.
    if (cmd == QLatin1String("sms-send")) return smsSend(args.mid(1), out);
    if (cmd == QLatin1String("generate")) return generate(args.mid(1), out);
    // Every remaining command takes no arguments.
    if (args.size() != 1) return usage();
    if (cmd == QLatin1String("hash-password")) {
        QTextStream in(stdin);
        // Only the first line is read, with surrounding whitespace removed.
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
        // init and demo share the schema step; demo adds its sample data once the schema was
        // created or found current.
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
        // No schema is not an error for info, so it exits 0.
        if (check.state == Schema::State::Empty) {
            out << "schema:  none (run vandrel-admin init)\n";
            return 0;
        }
        // Any other state exits 1 with the check's message.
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

#include "TestDb.h"
#include "Workload.h"

#include "admin/Invariants.h"
#include "db/Sql.h"

#include <QProcess>
#include <QtTest>
#include <random>

// The save loop killed (SIGKILL) at random moments: after every kill the
// database passes the engine's integrity check and keeps the shop's
// promises. VANDREL_CRASH_KILLS sets how many kills (a handful by default).
class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void killedSaverLeavesASoundShop();
};

void TestCrash::killedSaverLeavesASoundShop()
{
    Database db = TestDb::fresh();
    const quint64 seed = 23;
    Workload::prepare(db, seed);
    const DbConfig config = db.config();
    const qint64 bookedTwiceBefore = Invariants::doubleBookings(db);
    db.close();

    bool ok = false;
    int kills = qEnvironmentVariableIntValue("VANDREL_CRASH_KILLS", &ok);
    if (!ok || kills <= 0) kills = 5;
    std::mt19937_64 rng(seed);
    qint64 orders = 0;
    for (int k = 0; k < kills; ++k) {
        QStringList args;
        if (config.engine == Dialect::Engine::Postgres)
            args << QStringLiteral("postgresql") << config.host << QString::number(config.port) << config.name << config.user;
        else
            args << QStringLiteral("sqlite") << config.sqliteFile;
        args << QString::number(seed * 100 + quint64(k));
        QProcess saver;
        saver.setProcessChannelMode(QProcess::SeparateChannels);
        saver.start(QStringLiteral(CRASH_SAVER), args);
        QVERIFY2(saver.waitForStarted(10000), qPrintable(saver.errorString()));
        // Wait until it saved once, then let it save a while more.
        QElapsedTimer t;
        t.start();
        while (!saver.canReadLine() && saver.state() == QProcess::Running && t.elapsed() < 20000) saver.waitForReadyRead(100);
        QVERIFY2(saver.state() == QProcess::Running, qPrintable(QString::fromUtf8(saver.readAllStandardError())));
        QTest::qWait(int(50 + rng() % 700));
        QVERIFY2(saver.state() == QProcess::Running, qPrintable(QString::fromUtf8(saver.readAllStandardError())));
        saver.kill();   // SIGKILL: no cleanup, a transaction may be half done
        QVERIFY(saver.waitForFinished(10000));

        // A new connection after the crash: on PostgreSQL the server ended
        // the dead session and rolled its transaction back.
        Database after = Database::open(config, QStringLiteral("after_%1").arg(k));
        if (!after.isPostgres()) {
            QCOMPARE(Sql::scalar(after, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        const QStringList broken = Invariants::check(after);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("after kill %1:\n").arg(k + 1) + broken.join(QLatin1Char('\n'))));
        QCOMPARE(Invariants::doubleBookings(after), bookedTwiceBefore);
        orders = Sql::scalar(after, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE CarBeginDate >= ?"),
                             {Workload::load(after).since})
                     .toLongLong();
        after.close();
    }
    QVERIFY2(orders > 0, "the saver never saved an order");
    qInfo("%d kills; %lld orders saved by the killed savers", kills, orders);
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"

/*
 * Sends queued dx rows through an SMS gateway. runPass checks the Dxqiyong switch, loads the
 * account settings and claims a batch through claim(). For each claimed row it re-reads the row
 * under its own claim, waits to respect the rate and sends, then either marks the row sent or
 * counts a failure and schedules the next try with backoffSeconds. Each update after a send is
 * guarded by ClaimBy = workerId. Background runs passes on its own thread and connection, sleeping
 * intervalSeconds between passes unless woken or stopped, and startInProgram builds it from the
 * INI file and publishes it as current.
 */
#include "sms/SmsWorker.h"

#include "core/ErrorLog.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "settings/SmsSettings.h"
#include "sms/SmsGatewayHttp.h"

#include <QAtomicPointer>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QUuid>

namespace SmsWorker {

namespace {
// Shared by every query here: a row counts as unsent only while it is neither flagged sent nor
// dated, so a row marked by hand is never claimed or resent.
const QString kUnsent = QStringLiteral("FsFlag = 0 AND fsrq IS NULL");
}

// Doubles the base delay tries-1 times and stops at the cap, computing in qint64. With the
// defaults 60 and 3600, tries 1 gives 60, 2 gives 120, 3 gives 240, and 7 reaches 3840, which is
// cut to 3600; tries 0 also gives 60.
int backoffSeconds(int tries, const Options &o)
{
    qint64 delay = o.baseDelaySeconds;
    for (int i = 1; i < tries && delay < o.maxDelaySeconds; ++i) delay *= 2;
    return int(qMin<qint64>(delay, o.maxDelaySeconds));
}

bool sendingEnabled(const Database &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT Dxqiyong FROM SysSetInfo WHERE Infocode = 1")).toInt() == 1;
}

QList<qint64> claim(const Database &db, const Options &o)
{
    // Server time rather than the local clock, so workers on different machines compare NextTry
    // and ClaimAt against one clock.
    const QDateTime now = db.serverNow();
    const QDateTime staleBefore = now.addSecs(-o.staleClaimSeconds);
    // A row is due when it is unsent, has fewer than maxTries failures, its NextTry has passed,
    // and it is unclaimed or its claim is older than staleBefore; the oldest by tjrq come first,
    // at most batch rows.
    const auto due = Sql::rows(db,
                               QStringLiteral("SELECT DxRecnum FROM dx WHERE ") + kUnsent +
                                   QStringLiteral(" AND SendTries < ? AND (NextTry IS NULL OR NextTry <= ?) "
                                                  "AND (ClaimBy IS NULL OR ClaimAt < ?) ORDER BY tjrq, DxRecnum LIMIT ?"),
                               {o.maxTries, now, staleBefore, o.batch});
    QList<qint64> mine;
    for (const QSqlRecord &r : due) {
        const qint64 id = r.value(0).toLongLong();
        // Only one worker's UPDATE can find the row still free.
        const int n = Sql::execCount(db,
                                     QStringLiteral("UPDATE dx SET ClaimBy = ?, ClaimAt = ? WHERE DxRecnum = ? AND ") + kUnsent +
                                         QStringLiteral(" AND (ClaimBy IS NULL OR ClaimAt < ?)"),
                                     {o.workerId, now, id, staleBefore});
        // execCount returns the affected rows; 0 means another worker took the row between the
        // SELECT and this UPDATE, so it is skipped.
        if (n == 1) mine << id;
    }
    return mine;
}

// Clears the backoff so the next pass finds the rows due; kUnsent leaves sent rows untouched, and
// the result counts only rows actually changed.
int makeDue(const Database &db, const QList<qint64> &ids)
{
    int n = 0;
    for (qint64 id : ids)
        n += Sql::execCount(db, QStringLiteral("UPDATE dx SET NextTry = NULL, SendTries = 0 WHERE DxRecnum = ? AND ") + kUnsent, {id});
    return n;
}

PassResult runPass(const Database &db, SmsGateway &gateway, const Options &o)
{
    PassResult res;
    if (!sendingEnabled(db)) {
        res.enabled = false;
        return res;
    }
    const SmsSettings::Data settings = SmsSettings::load(db);
    SmsGateway::Account account{settings.account.trimmed(), settings.password, settings.prefix.trimmed(),
                                settings.suffix.trimmed()};
    // For example, 60 per minute gives 1000 ms between sends, and 0 turns the spacing off.
    const int gapMs = o.ratePerMinute > 0 ? 60000 / o.ratePerMinute : 0;
    QElapsedTimer sinceLast;
    for (qint64 id : claim(db, o)) {
        // Re-reading with ClaimBy skips a row that was deleted or whose claim passed to another
        // worker after claim() ran.
        const auto rows = Sql::rows(db, QStringLiteral("SELECT haoma, nr, SendTries FROM dx WHERE DxRecnum = ? AND ClaimBy = ?"),
                                    {id, o.workerId});
        if (rows.isEmpty()) continue;   // marked or removed by an operator meanwhile
        const QString mobile = rows.first().value(0).toString().trimmed();
        const QString text = rows.first().value(1).toString();
        const int tries = rows.first().value(2).toInt();
        // Before the first send the timer is invalid, so there is no wait; after that only the
        // rest of the gap is waited.
        if (gapMs > 0 && sinceLast.isValid() && sinceLast.elapsed() < gapMs) {
            const int wait = int(gapMs - sinceLast.elapsed());
            if (o.pause) o.pause(wait);
            else QThread::msleep(wait);
        }
        QString error;
        bool ok = false;
        // An empty number fails without calling the gateway or restarting the rate timer, and is
        // retried with backoff like a gateway error.
        if (mobile.isEmpty()) error = QStringLiteral("接收号码为空");
        else {
            ok = gateway.send(account, mobile, text, &error);
            sinceLast.start();
        }
        if (ok) {
            Sql::exec(db, QStringLiteral("UPDATE dx SET fsrq = ?, FsFlag = 1, SendError = NULL, NextTry = NULL, "
                                         "ClaimBy = NULL, ClaimAt = NULL WHERE DxRecnum = ? AND ClaimBy = ?"),
                      {db.serverNow(), id, o.workerId});
            ++res.sent;
        } else {
            // tries is the stored count before this failure, so the first failure waits
            // baseDelaySeconds and later ones double.
            const QDateTime next = db.serverNow().addSecs(backoffSeconds(tries + 1, o));
            // The reason is cut to 250 characters and the claim cleared, so the row can be claimed
            // again once NextTry passes, until SendTries reaches maxTries.
            Sql::exec(db, QStringLiteral("UPDATE dx SET SendTries = SendTries + 1, NextTry = ?, SendError = ?, "
                                         "ClaimBy = NULL, ClaimAt = NULL WHERE DxRecnum = ? AND ClaimBy = ?"),
                      {next, error.left(250), id, o.workerId});
            ++res.failed;
        }
    }
    return res;
}

// ---------------------------------------------------------------- background

namespace {
// Accessed with acquire and release ordering, so other threads see the worker that startInProgram
// stores.
QAtomicPointer<Background> g_current;
}

Background *Background::current() { return g_current.loadAcquire(); }
void Background::setCurrent(Background *w) { g_current.storeRelease(w); }

Background::Background(DbConfig config, const HttpGatewayConfig &gateway, QObject *parent)
    : QThread(parent), m_config(std::move(config)), m_gateway(std::make_unique<HttpGatewayConfig>(gateway))
{
}

// stop then wait, so the thread finishes its current send before the members go away; current is
// cleared only if it still points here.
Background::~Background()
{
    stop();
    wait();
    if (current() == this) setCurrent(nullptr);
}

// m_woken is set under the mutex, so a wake that arrives during a pass is not lost: the loop sees
// it and skips the next wait.
void Background::wake()
{
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_wait.wakeAll();
}

void Background::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wait.wakeAll();
}

void Background::run()
{
    // The unique name serves as both the claim id and the connection name, so two workers never
    // share a claim.
    const QString name = QStringLiteral("sms-worker-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Options o;
    o.workerId = name;
    o.ratePerMinute = m_gateway->ratePerMinute;
    SmsGatewayHttp gateway(*m_gateway);
    {
        Database db;
        try {
            // If the connection cannot be opened, the thread logs the error and ends without
            // retrying.
            db = Database::open(m_config, name);
        } catch (const DbError &e) {
            LogError(e, QStringLiteral("SmsWorker"), QStringLiteral("run"), QString());
            return;
        }
        QString lastError;
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                if (m_stop) break;
            }
            // A DbError is logged only when its message differs from the previous one; a good pass
            // clears lastError, so the same failure after a recovery is logged again.
            try {
                runPass(db, gateway, o);
                lastError.clear();
            } catch (const DbError &e) {
                // Written once per distinct failure, not every pass.
                if (e.message() != lastError)
                    LogError(e, QStringLiteral("SmsWorker"), QStringLiteral("runPass"), QString());
                lastError = e.message();
            }
            QMutexLocker lock(&m_mutex);
            // Sleeps up to intervalSeconds; wake or stop ends the wait early through wakeAll, and
            // m_stop is checked again afterwards.
            if (!m_stop && !m_woken) m_wait.wait(&m_mutex, QDeadlineTimer(qint64(m_gateway->intervalSeconds) * 1000));
            m_woken = false;
            if (m_stop) break;
        }
        db.close();
    }
}

} // namespace SmsWorker

#include "core/AppPaths.h"
#include "core/IniFile.h"

namespace SmsWorker {
// Returns null unless the gateway is configured and in-program sending is on; current is set
// before start, so the worker is visible at once, and destroying the returned pointer stops it.
std::unique_ptr<Background> startInProgram(const Database &db)
{
    const HttpGatewayConfig cfg = HttpGatewayConfig::fromIni(IniFile(AppPaths::iniPath()));
    if (!cfg.isConfigured() || !cfg.inProgram) return nullptr;
    auto w = std::make_unique<Background>(db.config(), cfg);
    Background::setCurrent(w.get());
    w->start(QThread::LowPriority);
    return w;
}
} // namespace SmsWorker

#pragma once
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <thread>

// Another workstation in a test: one piece of work on its own connection
// and thread, so that the test can hold a transaction open and watch the
// other side wait for it.
namespace WorkstationDetail {

inline int onBusy(void *flag, int attempts)
{
    static_cast<std::atomic_bool *>(flag)->store(true);
    if (attempts > 6000) return 0;
    sqlite3_sleep(5);
    return 1;
}

} // namespace WorkstationDetail

// One workstation running one piece of work on its own connection and thread.
class Station {
public:
    using Work = std::function<void(const Database &)>;

    Station(const DbConfig &config, Work work)
    {
        m_thread = std::thread([this, config, work] {
            try {
                Database db = Database::open(config, QStringLiteral("station_%1").arg(quintptr(this)));
                if (db.isPostgres()) {
                    m_pid = Sql::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
                } else {
                    const QVariant h = db.qdb().driver()->handle();
                    sqlite3_busy_handler(*static_cast<sqlite3 *const *>(h.data()), &WorkstationDetail::onBusy, &m_busy);
                }
                m_started = true;
                try {
                    work(db);
                    m_outcome = QStringLiteral("done");
                } catch (const RuleError &e) {
                    m_outcome = QStringLiteral("refused: ") + e.message();
                } catch (const std::exception &e) {
                    m_outcome = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
                }
                db.close();
            } catch (const std::exception &e) {
                m_outcome = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
            }
            m_finished = true;
        });
    }
    ~Station()
    {
        if (m_thread.joinable()) m_thread.join();
    }

    // Waits until the station's work either finished or waits for a lock
    // held by another connection (observer: a connection outside any
    // transaction, which sees the server's current activity).
    bool waitBlockedOrFinished(const Database &observer)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            if (m_finished) return true;
            if (m_started && (m_busy || (m_pid > 0 && isWaitingForLock(observer)))) return true;
            QThread::msleep(5);
        }
        return false;
    }
    QString outcome()
    {
        if (m_thread.joinable()) m_thread.join();
        return m_outcome;
    }

private:
    bool isWaitingForLock(const Database &observer) const
    {
        return Sql::scalar(observer, QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = ?"), {m_pid.load()})
                   .toString()
            == QLatin1String("Lock");
    }

    std::thread m_thread;
    std::atomic_bool m_started{false}, m_finished{false}, m_busy{false};
    std::atomic_int m_pid{0};
    QString m_outcome;
};

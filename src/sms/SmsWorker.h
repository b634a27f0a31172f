#pragma once
#include "db/Database.h"
#include "settings/SmsGateway.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <functional>

struct HttpGatewayConfig;

// Delivers the queued messages. A row is claimed with one conditional
// UPDATE (only while nobody holds it), so two workers, on one machine or
// on two, never send the same row; a claim left by a worker that died is
// taken over after StaleClaimSeconds.
namespace SmsWorker {

struct Options {
    QString workerId;            // unique per worker; names the claim
    int batch = 50;              // rows claimed per pass
    int ratePerMinute = 60;      // 0 = no limit
    int maxTries = 8;            // a row that failed this often waits for an operator
    int baseDelaySeconds = 60;   // first retry after this, doubling per failure
    int maxDelaySeconds = 3600;
    int staleClaimSeconds = 600;
    // Waits between two sends to respect the rate; a test may count instead.
    std::function<void(int ms)> pause;
};

struct PassResult {
    bool enabled = true;         // false: sending is switched off, nothing was touched
    int sent = 0;
    int failed = 0;
};

// Seconds to wait before the next attempt after `tries` failed ones.
int backoffSeconds(int tries, const Options &o);
// Claims up to o.batch due rows for o.workerId; returns their ids.
QList<qint64> claim(const Database &db, const Options &o);
// One pass: does nothing unless Dxqiyong is 1; otherwise claims due rows
// and sends them, marking fsrq and FsFlag = 1 on success or recording the
// gateway's reason and the next attempt on failure. Throws DbError.
PassResult runPass(const Database &db, SmsGateway &gateway, const Options &o);
// Makes the given unsent rows due at once (the records screen's "发送").
int makeDue(const Database &db, const QList<qint64> &ids);
// Whether the settings switch Dxqiyong is on.
bool sendingEnabled(const Database &db);

// Runs passes on a thread of its own with its own connection while the
// program is open, so a slow gateway never holds up the interface.
class Background : public QThread {
public:
    Background(DbConfig config, const HttpGatewayConfig &gateway, QObject *parent = nullptr);
    ~Background() override;
    void wake();                 // run a pass now
    void stop();                 // finish the current send and end
    static Background *current();   // the program's worker, if running
    static void setCurrent(Background *w);

protected:
    void run() override;

private:
    DbConfig m_config;
    std::unique_ptr<HttpGatewayConfig> m_gateway;
    QMutex m_mutex;
    QWaitCondition m_wait;
    bool m_stop = false;
    bool m_woken = false;
};

} // namespace SmsWorker

namespace SmsWorker {
// Starts the program's own worker when SYS.INI [SmsGateway] names a gateway
// and does not leave sending to vandrel-admin (InProgram=0). The returned
// worker stops when destroyed.
std::unique_ptr<Background> startInProgram(const Database &db);
}

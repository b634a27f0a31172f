#pragma once
#include <QByteArray>
#include <QFile>

// Resident memory of this process from /proc, for the benchmarks.
namespace BenchMemory {

inline long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}
inline long rssKb() { return statusKb("VmRSS:"); }
inline long peakKb() { return statusKb("VmHWM:"); }
// Starts a new peak (VmHWM) from the current resident size.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

} // namespace BenchMemory

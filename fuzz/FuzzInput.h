#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

// The fuzz input as a file, since the reader opens files by path. One file
// per process, rewritten for every input.
inline QString fuzzFile(const char *suffix, const QByteArray &bytes)
{
    static const QString base = QDir::tempPath() + QStringLiteral("/vandrel-fuzz-%1").arg(getpid());
    const QString path = base + QLatin1String(suffix);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
    f.write(bytes);
    f.close();
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <unzip.h>

// One file of a zip archive (an .xlsx workbook), empty when missing.
inline QByteArray zipEntry(const QString &path, const char *name)
{
    unzFile z = unzOpen(QFile::encodeName(path).constData());
    if (!z) return {};
    QByteArray out;
    if (unzLocateFile(z, name, 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[8192];
        int n = 0;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

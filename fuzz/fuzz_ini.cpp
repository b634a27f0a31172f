// Fuzzes the settings-file parser: any text parses, writing it back is
// stable after one round, and a value the setter accepts reads back as
// itself (less the spaces the file format trims) without adding sections.
#include "FuzzInput.h"
#include "core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini;
    ini.parse(QString::fromUtf8(bytes));
    const QString once = ini.toText();
    IniFile again;
    again.parse(once);
    if (again.toText() != once) abort();

    // The input's last three lines (split at NUL) as a section, key and value.
    const QList<QByteArray> parts = bytes.split('\0');
    if (parts.size() < 4) return 0;
    const QString section = QString::fromUtf8(parts.at(parts.size() - 3));
    const QString key = QString::fromUtf8(parts.at(parts.size() - 2));
    const QString value = QString::fromUtf8(parts.at(parts.size() - 1));
    const int sections = int(again.sections().size());
    if (!again.setValue(section, key, value)) return 0;
    IniFile written;
    written.parse(again.toText());
    if (written.value(section.trimmed(), key.trimmed()) != value.trimmed()) abort();
    if (written.sections().size() > sections + 1) abort();
    return 0;
}

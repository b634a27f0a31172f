/*
 * Reads, edits and writes an INI-style settings file while keeping its layout. Lines before the
 * first section form a preamble, each section keeps its lines in order, and lines that are not
 * key=value pairs are stored raw and written back unchanged. load resets all state and parse fills
 * it; lookups, setValue and the remove functions match section and key names trimmed and in any
 * letter case. save writes through QSaveFile with CRLF endings, and a file over MaxFileBytes is
 * refused, leaving defaults and making every later save fail.
 */
#include "core/IniFile.h"
#include "core/ErrorLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace {

// Says once per file and process that a settings file was too large to read.
void logRefusal(const QString &path)
{
    // The statics are shared across threads; the lock guards only the set, and the warning and log
    // write happen outside it.
    static QMutex mutex;
    static QSet<QString> told;
    {
        QMutexLocker lock(&mutex);
        // Each path is reported at most once per process.
        if (told.contains(path)) return;
        told.insert(path);
    }
    const QString message = QStringLiteral("设置文件过大（超过 %1 KB），未读取，程序使用默认设置：%2")
                                .arg(IniFile::MaxFileBytes / 1024)
                                .arg(path);
    qWarning("%s", qPrintable(message));
    const QDateTime now = QDateTime::currentDateTime();
    // Written only to the day's error log; no error listener is told.
    appendErrorLog(errorLogBlock(now, message, QStringLiteral("EIniFile"), QStringLiteral("IniFile"),
                                 QStringLiteral("load"), path),
                   now.date());
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString &path) { load(path); }

bool IniFile::load(const QString &path)
{
    m_path = path;
    // Cleared first, so a failed or refused load leaves an empty file rather than earlier
    // contents.
    m_preamble.clear();
    m_sections.clear();
    m_dirty = false;
    m_refused = false;
    QFile f(path);
    // A missing file is not an error: it loads as empty, and a later save creates it.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Read one byte past the limit: the size a file reports is not always
    // what it holds (a device, a file still growing).
    QByteArray data = f.read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes) {
        m_refused = true;
        logRefusal(path);
        return false;
    }
    // A UTF-8 byte order mark is dropped so it does not become part of the first line.
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    parse(QString::fromUtf8(data));
    return true;
}

void IniFile::parse(const QString &text)
{
    m_preamble.clear();
    m_sections.clear();
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // The final newline yields an empty last element; dropping it stops each save-and-reload round
    // trip from adding a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString &raw : lines) {
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // " [ Main ] " gives the name "Main"; a repeated name gets its own entry, but lookups
            // find only the first.
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line;
        const int eq = raw.indexOf(QLatin1Char('='));
        // A line without a key ("  =x") is kept as it stands.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !raw.left(eq).trimmed().isEmpty()) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1);
            // Windows trims spaces around the value; keep everything else.
            line.value = line.value.trimmed();
        } else {
            // raw keeps the original spacing for writing back.
            line.raw = raw;
        }
        if (m_sections.isEmpty())
            m_preamble.append(line);
        else
            m_sections.last().lines.append(line);
    }
}

QString IniFile::toText() const
{
    QString out;
    auto writeLines = [&out](const QVector<Line> &lines) {
        for (const Line &l : lines) {
            // Keyed lines are rebuilt as key=value, so spacing around '=' is not preserved.
            if (l.key.isEmpty())
                out += l.raw;
            else
                out += l.key + QLatin1Char('=') + l.value;
            out += QStringLiteral("\r\n");
        }
    };
    writeLines(m_preamble);
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        writeLines(s.lines);
    }
    return out;
}

bool IniFile::save() const { return saveAs(m_path); }

bool IniFile::saveAs(const QString &path) const
{
    // A refused file is never overwritten with the defaults.
    if (path.isEmpty() || m_refused) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // QSaveFile replaces the target only on commit, so a failed save leaves the old file in place.
    f.write(toText().toUtf8());
    if (!f.commit()) return false;
    const_cast<IniFile *>(this)->m_dirty = false;
    return true;
}

// Names are compared as the file reads them back: trimmed, any letter case.
int IniFile::sectionIndex(const QString &name) const
{
    const QString n = name.trimmed();
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int IniFile::lineIndex(const Section &s, const QString &key)
{
    const QString k = key.trimmed();
    for (int i = 0; i < s.lines.size(); ++i)
        if (!s.lines[i].key.isEmpty() && s.lines[i].key.compare(k, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int si = sectionIndex(section);
    if (si < 0) return defaultValue;
    const int li = lineIndex(m_sections[si], key);
    return li < 0 ? defaultValue : m_sections[si].lines[li].value;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const int si = sectionIndex(section);
    return si >= 0 && lineIndex(m_sections[si], key) >= 0;
}

bool IniFile::isWritable(const QString &section, const QString &key, const QString &value)
{
    const QString k = key.trimmed();
    // A line break in any part would split the entry on reload; '=' in a key, or a leading '[' or
    // ';', would make it read back as something else.
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) && !k.isEmpty()
        && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char('[')) && !k.startsWith(QLatin1Char(';'));
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!isWritable(section, key, value)) return false;
    // Stored as the file will read them back.
    const QString v = value.trimmed();
    int si = sectionIndex(section);
    if (si < 0) {
        m_sections.append(Section{section.trimmed(), {}});
        si = m_sections.size() - 1;
    }
    Section &s = m_sections[si];
    const int li = lineIndex(s, key);
    if (li >= 0) {
        // An unchanged value leaves m_dirty as it was.
        if (s.lines[li].value == v) return true;
        s.lines[li].value = v;
    } else {
        // New keys go after the last key of the section, before trailing blanks.
        int at = s.lines.size();
        while (at > 0 && s.lines[at - 1].key.isEmpty() && s.lines[at - 1].raw.trimmed().isEmpty()) --at;
        s.lines.insert(at, Line{key.trimmed(), v, {}});
    }
    m_dirty = true;
    return true;
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    const int si = sectionIndex(section);
    if (si < 0) return;
    const int li = lineIndex(m_sections[si], key);
    if (li < 0) return;
    // Only the first matching key is removed.
    m_sections[si].lines.remove(li);
    m_dirty = true;
}

void IniFile::removeSection(const QString &section)
{
    const int si = sectionIndex(section);
    if (si < 0) return;
    m_sections.remove(si);
    m_dirty = true;
}

bool IniFile::hasSection(const QString &section) const { return sectionIndex(section) >= 0; }

QStringList IniFile::sections() const
{
    QStringList out;
    // Names in file order, trimmed as parsed.
    for (const Section &s : m_sections) out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int si = sectionIndex(section);
    if (si < 0) return out;
    for (const Line &l : m_sections[si].lines)
        if (!l.key.isEmpty()) out << l.key;
    return out;
}

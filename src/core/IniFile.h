#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// A Windows-style INI file read and written verbatim: values are kept as
// written (grid layouts store "1,1,120,"), sections and keys keep their
// order, other lines are kept, the text is UTF-8. Section and key lookups
// ignore letter case, as Windows does.
//
// A settings file larger than MaxFileBytes is not read (no real one comes
// near it): every key takes its default, the refusal is written once to the
// day's error log, and the file is never saved over.
class IniFile {
public:
    static constexpr qint64 MaxFileBytes = qint64(1) << 20;

    IniFile() = default;
    explicit IniFile(const QString &path);

    // Reads the file; a missing file gives an empty one. Returns false when
    // the file exists but cannot be read or is too large (isRefused()).
    bool load(const QString &path);
    // Writes the file atomically. Returns false when it cannot be written,
    // or when it was refused at loading (the file is kept as it is).
    bool save() const;
    bool saveAs(const QString &path) const;

    QString path() const { return m_path; }
    bool isDirty() const { return m_dirty; }
    bool isRefused() const { return m_refused; }

    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    // Sets a value. A line break in the section, key or value, or a key that
    // would not read back as itself (empty, holding "=", starting with "["
    // or ";") would change the file's structure on save: such a write is
    // refused, returns false and changes nothing.
    bool setValue(const QString &section, const QString &key, const QString &value);
    static bool isWritable(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);
    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString toText() const;
    void parse(const QString &text);

private:
    struct Line {
        QString key;     // empty for comments and blank lines
        QString value;
        QString raw;     // the line as read, for comments and blank lines
    };
    struct Section {
        QString name;
        QVector<Line> lines;
    };
    int sectionIndex(const QString &name) const;
    static int lineIndex(const Section &s, const QString &key);

    QString m_path;
    QVector<Line> m_preamble;   // lines before the first section
    QVector<Section> m_sections;
    bool m_dirty = false;
    bool m_refused = false;
};

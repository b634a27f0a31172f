/*
 * Reads .xlsx workbooks and CSV files row by row and refuses old binary .xls files, as well as any
 * file that goes past the size, row, column or length limits held in Limits. An xlsx file is
 * opened as a zip archive through minizip. open() loads the workbook relationships, the sheet
 * list, the cell styles and the shared strings once into an Xlsx object. Each later readRows() or
 * usedRange() call streams one sheet's XML through a ZipEntryDevice, whose XmlShapeGuard checks
 * the raw bytes before QXmlStreamReader parses them. A file that does not start with "PK" is taken
 * as CSV: open() checks its size and whether it is wholly UTF-8, and readRows() reads it again in
 * chunks through CsvDecoder and CsvParser. Both paths pass the callback only rows holding a value,
 * with their row number and a cell list whose index i is column i+1, gaps being invalid QVariants;
 * m_error keeps the message of the last failure.
 */
#include "core/SpreadsheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <unzip.h>

namespace {

using Limits = SpreadsheetReader::Limits;

// Sizes from 1 MiB up are shown in whole megabytes, truncated by the shift, so 3,500,000 bytes
// reads "3 MB"; smaller sizes are shown in bytes.
QString sizeText(qint64 bytes)
{
    return bytes >= (1 << 20) ? QStringLiteral("%1 MB").arg(bytes >> 20) : QStringLiteral("%1 字节").arg(bytes);
}
// These messages are what the operator sees when a limit or a structure check stops reading; the
// row-numbered ones take the sheet row where it happened.
QString entryTooLarge(qint64 limit) { return QStringLiteral("文件过大，无法导入（解压后超过 %1）。").arg(sizeText(limit)); }
QString entryLies() { return QStringLiteral("文件已损坏，无法导入（压缩内容与文件中声明的大小或校验值不符）。"); }
QString csvTooLarge(qint64 limit) { return QStringLiteral("文件过大，无法导入（CSV 文件超过 %1）。").arg(sizeText(limit)); }
QString tooManyRows(int limit) { return QStringLiteral("行数过多，无法导入（超过 %1 行）。").arg(limit); }
QString tooManyColumns(qint64 row, int limit)
{
    return QStringLiteral("第 %1 行列数过多，无法导入（超过 %2 列）。").arg(row).arg(limit);
}
QString cellTooLong(qint64 row, int limit)
{
    // Shared strings are read before any row, so they pass row 0 and get the message without a row
    // number.
    return row > 0 ? QStringLiteral("第 %1 行有单元格内容过长，无法导入（超过 %2 个字符）。").arg(row).arg(limit)
                   : QStringLiteral("单元格内容过长，无法导入（超过 %1 个字符）。").arg(limit);
}
QString rowTooLong(qint64 row, int limit)
{
    return QStringLiteral("第 %1 行内容过多，无法导入（超过 %2 个字符）。").arg(row).arg(limit);
}
QString badStructure() { return QStringLiteral("文件格式不正确，无法导入（内容结构异常）。"); }

// Empty text is not all digits, so a row whose r attribute is missing or empty falls back to
// counting on from the previous row.
bool allDigits(QStringView t)
{
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return !t.isEmpty();
}

// Watches the raw bytes of an XML part as they are read and stops a part
// whose shape no spreadsheet program writes: a tag longer than tagBytes (the
// XML reader checks attributes against each other, so their number must stay
// small), text or a comment longer than textBytes (the XML reader holds a
// whole text run in memory), elements nested deeper than depth.
class XmlShapeGuard {
public:
    explicit XmlShapeGuard(const Limits &limits) : m_limits(limits) {}

    // Works byte by byte and keeps its state between calls, so a tag or text run split across two
    // reads of the entry is measured as one run. Example: "<a><b/></a>" raises the depth to 1 at
    // <a>, leaves it at 1 for <b/> because the byte before '>' is '/', and lowers it to 0 at </a>.
    bool feed(const char *data, qint64 n)
    {
        for (qint64 i = 0; i < n; ++i) {
            const char c = data[i];
            ++m_run;
            switch (m_state) {
            case Text:
                if (c == '<') {
                    m_state = TagStart;
                    // The '<' itself is counted, so a tag's length includes its opening bracket.
                    m_run = 1;
                } else if (m_run > m_limits.textBytes) {
                    return fail(textTooLong());
                }
                continue;
            case TagStart:
                // Only the byte after '<' decides the kind: "</" marks an end tag, while "<!" and
                // "<?" runs are passed over up to the next '>' under the text limit, not the tag
                // limit.
                m_endTag = c == '/';
                m_state = c == '!' || c == '?' ? Special : Tag;
                if (c != '>') {
                    m_prev = c;
                    continue;
                }
                break;   // "<>": ends like a tag
            case Quoted:
                // Inside quotes a '>' does not end the tag, and the quoted bytes still count
                // against tagBytes.
                if (c == m_quote) m_state = Tag;
                if (m_run > m_limits.tagBytes) return fail(badStructure());
                continue;
            case Special:
                if (c == '>') {
                    m_state = Text;
                    m_run = 0;
                } else if (m_run > m_limits.textBytes) {
                    return fail(textTooLong());
                }
                continue;
            case Tag:
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_state = Quoted;
                }
                if (c != '>') {
                    if (m_run > m_limits.tagBytes) return fail(badStructure());
                    // The last byte before '>' is kept so that a self-closing "<x/>" does not
                    // raise the depth.
                    m_prev = c;
                    continue;
                }
                break;
            }
            // The end of a tag.
            if (m_endTag) {
                // An end tag at depth 0 does not take the count below zero.
                if (m_depth > 0) --m_depth;
            } else if (m_prev != '/' && ++m_depth > m_limits.depth) {
                return fail(badStructure());
            }
            m_state = Text;
            m_run = 0;
        }
        return true;
    }
    // Which limit stopped the part.
    QString error() const { return m_error; }

private:
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }
    QString textTooLong() const
    {
        return QStringLiteral("文件中有内容过长，无法导入（一段文字超过 %1）。").arg(sizeText(m_limits.textBytes));
    }

    enum State { Text, TagStart, Tag, Quoted, Special };
    const Limits &m_limits;
    State m_state = Text;
    qint64 m_run = 0;
    int m_depth = 0;
    char m_quote = 0;
    char m_prev = 0;
    bool m_endTag = false;
    QString m_error;
};

// One entry of an open zip archive as a sequential device, so the XML
// reader pulls the sheet as it goes instead of holding it whole. The entry's
// declared size is checked against the limit before reading; reading stops
// at the declared size, and an entry that holds more (the header lied) or
// other than its checksum says is refused; reading never goes past the
// limit whatever the header says.
class ZipEntryDevice : public QIODevice {
public:
    // The device neither opens nor closes the archive; zip stays owned by the caller, and the
    // guard applies the same limits.
    ZipEntryDevice(unzFile zip, const Limits &limits) : m_zip(zip), m_limits(limits), m_guard(limits) {}
    ~ZipEntryDevice() override { close(); }

    bool openEntry(const QString &name)
    {
        // Case sensitivity 2 asks minizip to match the name without regard to case. A missing
        // entry returns false with no limit error, which readEntry takes as an absent part.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK) return false;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        // The declared size is refused here, before anything is decompressed. The limit is checked
        // again in readData against the bytes actually produced, because the header need not be
        // true.
        if (info.uncompressed_size > quint64(m_limits.entryBytes)) {
            m_limitError = entryTooLarge(m_limits.entryBytes);
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
        m_declared = qint64(info.uncompressed_size);
        m_entryOpen = true;
        // m_entryOpen is set before the device opens, so close() still undoes unzOpenCurrentFile
        // if QIODevice::open fails.
        return QIODevice::open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    void close() override
    {
        // The guard matters because readData closes the entry itself at its end, and the
        // destructor must not close it a second time.
        if (m_entryOpen) unzCloseCurrentFile(m_zip);
        m_entryOpen = false;
        QIODevice::close();
    }
    bool failed() const { return m_failed; }
    // Why reading stopped at a limit; empty when it did not.
    QString limitError() const { return m_limitError; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once a limit error is recorded, every later read fails as well, so the XML reader cannot
        // resume past it.
        if (!m_entryOpen || !m_limitError.isEmpty()) return -1;
        if (maxSize <= 0) return 0;
        // Each read is capped at 1 MiB so the length fits minizip's unsigned parameter, however
        // large a buffer the caller offers.
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        if (n == 0) {
            // The end: minizip stops at the declared size, and the checksum
            // of what came out tells whether the entry held more (or else).
            const int closed = unzCloseCurrentFile(m_zip);
            m_entryOpen = false;
            // The CRC error shows only at close, after all bytes were read; any other result of
            // the close counts as a clean end.
            if (closed == UNZ_CRCERROR) m_limitError = entryLies();
            return m_limitError.isEmpty() ? 0 : -1;
        }
        m_total += n;
        // The order matters: the absolute limit is reported first, then a size beyond the header,
        // and only bytes that pass both reach the shape guard. With entryBytes at 10 MB and a
        // header claiming 1 MB, the read that takes the total past 1 MB is refused as lying,
        // although it is under the limit.
        if (m_total > m_limits.entryBytes) m_limitError = entryTooLarge(m_limits.entryBytes);
        else if (m_total > m_declared) m_limitError = entryLies();
        else if (!m_guard.feed(data, n)) m_limitError = m_guard.error();
        // Returning -1 makes QXmlStreamReader see a broken stream; readEntry reports m_limitError
        // ahead of the parse error that follows.
        return m_limitError.isEmpty() ? n : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    const Limits &m_limits;
    XmlShapeGuard m_guard;
    qint64 m_total = 0;
    qint64 m_declared = 0;
    bool m_entryOpen = false;
    bool m_failed = false;
    QString m_limitError;
};

// Appends the text of the current element (and of elements inside it) to
// *out, as QXmlStreamReader::readElementText would; false, with the reader
// left inside the element, when *out would pass `limit` characters.
bool appendText(QXmlStreamReader &xml, qsizetype limit, QString *out)
{
    // The caller stands on the element's start tag, so depth starts at 1 and the loop ends on the
    // matching end tag. Text is checked before it is appended: with 30 characters in *out, a
    // 20-character run and a limit of 40, it returns false and *out keeps its 30.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (out->size() + xml.text().size() > limit) return false;
            out->append(xml.text());
            break;
        default:
            break;
        }
    }
    return true;
}

// Compares the local name only, so the namespace prefixes in a part make no difference.
bool isName(const QXmlStreamReader &xml, const char16_t *name) { return xml.name() == QStringView(name); }

// Built-in number formats that show a date or time.
bool builtinDateFormat(int id)
{
    // The styles pass below takes ids 18 to 22 and 45 to 47 of this set as carrying a time, and
    // the rest as dates only.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Whether a custom format code shows a date (and whether a time): letters
// d, m, y, h, s outside quotes, brackets and escapes.
void classifyFormat(const QString &code, bool *isDate, bool *hasTime)
{
    // Worked cases: "yyyy-mm-dd hh:mm" sets both flags, giving kind 2; "[Red]0.00" sets neither
    // because the bracket is skipped; 0"d" stays a number because its d is inside quotes.
    bool date = false, time = false, quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            if (c == u'"') quoted = false;
            continue;
        }
        if (bracket) {
            if (c == u']') bracket = false;
            continue;
        }
        if (c == u'"') quoted = true;
        else if (c == u'[') bracket = true;
        else if (c == u'\\' || c == u'_' || c == u'*') ++i;
        else {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'y') date = true;
            else if (l == u'h' || l == u's') time = true;
            else if (l == u'm') date = true;   // month or minute: a date-time either way
        }
    }
    *isDate = date || time;
    *hasTime = time;
}

QString lastError(const QString &what) { return QStringLiteral("无法读取文件（%1）。").arg(what); }

} // namespace

// Holds what open() loads from an xlsx file, so each later scan only streams one sheet part. names
// and paths run in parallel, index i being sheet i; shared holds the shared strings by index, and
// xfKind holds the date kind by cell style index.
struct SpreadsheetReader::Xlsx {
    explicit Xlsx(const Limits &l) : limits(l) {}

    // Held as a copy: each ZipEntryDevice and guard made in readEntry refers to this member, which
    // lives as long as the Xlsx.
    const Limits limits;
    unzFile zip = nullptr;
    QStringList names;
    QStringList paths;
    QStringList shared;
    QVector<char> xfKind;   // per cell style: 0 not a date, 1 date, 2 date and time
    bool date1904 = false;
    QString refusal;        // a limit the part being read went past

    ~Xlsx()
    {
        if (zip) unzClose(zip);
    }

    // Stops the reader at a limit; readEntry() reports `why`.
    void refuse(QXmlStreamReader &xml, const QString &why)
    {
        // Only the first reason is kept, so an error raised while the reader winds down cannot
        // replace it.
        if (refusal.isEmpty()) refusal = why;
        xml.raiseError(why);
    }

    // A missing optional entry counts as success with nothing read; a missing required one fails,
    // with its name in the message. Causes are checked in order: a device limit, then a refusal
    // from fn, then a plain XML or read error. refusal is cleared first, so one part's limit is
    // not reported for the next part.
    bool readEntry(const QString &name, const std::function<void(QXmlStreamReader &)> &fn, bool required, QString *error)
    {
        refusal.clear();
        ZipEntryDevice dev(zip, limits);
        if (!dev.openEntry(name)) {
            if (!dev.limitError().isEmpty()) {
                *error = dev.limitError();
                return false;
            }
            if (required) *error = lastError(name);
            return !required;
        }
        QXmlStreamReader xml(&dev);
        fn(xml);
        if (!dev.limitError().isEmpty()) *error = dev.limitError();
        else if (!refusal.isEmpty()) *error = refusal;
        else if (xml.hasError() || dev.failed()) *error = lastError(name + QStringLiteral(": ") + xml.errorString());
        else return true;
        return false;
    }

    bool load(QString *error)
    {
        // One limit, limits.parts, caps each list the workbook parts build: worksheet
        // relationships, sheets, custom formats and cell styles.
        const QString tooComplex = QStringLiteral("文件格式不正确，无法导入（结构过于复杂）。");
        QHash<QString, QString> targets;
        // The relationships are read first so that the sheets in workbook.xml can be resolved to
        // archive paths. Only worksheet relationships are kept.
        if (!readEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader &xml) {
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && isName(xml, u"Relationship")) {
                        const auto a = xml.attributes();
                        if (a.value(QLatin1String("Type")).endsWith(u"/worksheet")) {
                            if (targets.size() >= limits.parts) return refuse(xml, tooComplex);
                            QString t = a.value(QLatin1String("Target")).toString();
                            // A leading '/' means a path from the archive root, and anything else
                            // is relative to xl/, so "worksheets/sheet1.xml" becomes
                            // "xl/worksheets/sheet1.xml".
                            t = t.startsWith(u'/') ? t.mid(1) : QStringLiteral("xl/") + t;
                            targets.insert(a.value(QLatin1String("Id")).toString(), t);
                        }
                    }
                }
            }, true, error))
            return false;
        if (!readEntry(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader &xml) {
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (!xml.isStartElement()) continue;
                    if (isName(xml, u"workbookPr")) {
                        const auto v = xml.attributes().value(QLatin1String("date1904"));
                        date1904 = v == u"1" || v == u"true";
                    } else if (isName(xml, u"sheet")) {
                        QString rid;
                        // The attribute is matched by its local name id, whatever namespace prefix
                        // it carries.
                        for (const auto &at : xml.attributes())
                            if (at.name() == u"id") rid = at.value().toString();
                        // Sheets whose id names no worksheet relationship are left out, so sheet
                        // indices count only worksheets, in the workbook's order.
                        if (targets.contains(rid)) {
                            if (names.size() >= limits.parts) return refuse(xml, tooComplex);
                            names << xml.attributes().value(QLatin1String("name")).toString();
                            paths << targets.value(rid);
                        }
                    }
                }
            }, true, error))
            return false;
        QHash<int, char> customKinds;
        // The part is optional: without it xfKind stays empty and every number cell is read as a
        // plain number.
        if (!readEntry(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader &xml) {
                bool inXfs = false;
                while (!xml.atEnd()) {
                    xml.readNext();
                    // The end of cellXfs is checked before non-start tokens are skipped, so only
                    // xf elements inside cellXfs are counted, and xfKind index i matches the cell
                    // attribute s="i".
                    if (xml.isEndElement() && isName(xml, u"cellXfs")) inXfs = false;
                    if (!xml.isStartElement()) continue;
                    if (isName(xml, u"numFmt")) {
                        if (customKinds.size() >= limits.parts) return refuse(xml, tooComplex);
                        bool d = false, t = false;
                        classifyFormat(xml.attributes().value(QLatin1String("formatCode")).toString(), &d, &t);
                        customKinds.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), d ? (t ? 2 : 1) : 0);
                    } else if (isName(xml, u"cellXfs")) {
                        inXfs = true;
                    } else if (inXfs && isName(xml, u"xf")) {
                        if (xfKind.size() >= limits.parts) return refuse(xml, tooComplex);
                        const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                        char kind = 0;
                        // customKinds holds only the numFmt entries met earlier in the part, and a
                        // custom id takes precedence over the built-in set.
                        if (customKinds.contains(id)) kind = customKinds.value(id);
                        else if (builtinDateFormat(id)) kind = (id >= 18 && id <= 22) || id == 45 || id == 46 || id == 47 ? 2 : 1;
                        xfKind << kind;
                    }
                }
            }, false, error))
            return false;
        // The part is optional; when it is absent, shared stays empty and every "s" cell becomes
        // invalid in cellValue.
        return readEntry(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader &xml) {
            QString current;
            qint64 total = 0;
            bool inSi = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (isName(xml, u"si")) {
                        inSi = true;
                        current.clear();
                    } else if (isName(xml, u"rPh")) {
                        xml.skipCurrentElement();   // phonetic guide, not part of the text
                    } else if (inSi && isName(xml, u"t")) {
                        // A string made of several runs collects all its t elements, and cellChars
                        // caps the whole string: with a limit of 1000, two runs of 600 characters
                        // are refused at the second run.
                        if (!appendText(xml, limits.cellChars, &current)) return refuse(xml, cellTooLong(0, limits.cellChars));
                    }
                } else if (xml.isEndElement() && isName(xml, u"si")) {
                    // The count and the running total are checked as each string completes, so a
                    // part past either limit stops without building the rest.
                    if (shared.size() >= limits.sharedStrings)
                        return refuse(xml, QStringLiteral("文件中的文字过多，无法导入（超过 %1 条）。").arg(limits.sharedStrings));
                    total += current.size();
                    if (total > limits.sharedChars)
                        return refuse(xml, QStringLiteral("文件中的文字过多，无法导入（合计超过 %1 个字符）。").arg(limits.sharedChars));
                    shared << current;
                    inSi = false;
                }
            }
        }, false, error);
    }

    // Inline text and "str" cells keep their raw text even when it is empty; the scan drops empty
    // strings afterwards.
    QVariant cellValue(const QString &type, int style, const QString &raw, bool inlineText) const
    {
        if (inlineText || type == u"str") return raw;
        if (raw.isEmpty()) return {};
        if (type == u"s") {
            const int i = raw.toInt();
            // An index outside the table yields an invalid value, which the scan treats as an
            // empty cell.
            return i >= 0 && i < shared.size() ? QVariant(shared.at(i)) : QVariant();
        }
        if (type == u"b") return raw == u"1";
        if (type == u"e") return raw;
        if (type == u"d") {
            const QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        bool ok = false;
        const double d = raw.toDouble(&ok);
        // A cell with no type whose text is not a number is kept as text.
        if (!ok) return raw;
        // A style index outside xfKind, as when styles.xml is missing, counts as not a date.
        const char kind = style >= 0 && style < xfKind.size() ? xfKind.at(style) : 0;
        if (kind == 0) return d;
        const QDateTime dt = fromSerial(d, date1904);
        if (!dt.isValid()) return d;
        // With kind 2, "1.5" becomes the QDateTime 1900-01-01 12:00 and "1" becomes the QDate
        // 1900-01-01; with kind 1, "1.5" also gives only the QDate.
        return kind == 1 || dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }

    // The range the sheet declares in <dimension ref="A1:AB100"/>, read from
    // the head of the sheet; empty when it declares none, just "A1" (which
    // some writers put on any sheet) or more than the limits allow.
    SpreadsheetReader::UsedRange declaredRange(int sheet)
    {
        SpreadsheetReader::UsedRange r;
        if (sheet < 0 || sheet >= paths.size()) return r;
        QString ignored;
        // Reading stops at sheetData, so only the head of the sheet is read. Errors are ignored,
        // which leaves the range empty so that usedRange() scans the sheet instead.
        readEntry(paths.at(sheet), [&](QXmlStreamReader &xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement()) continue;
                if (isName(xml, u"sheetData")) return;
                if (!isName(xml, u"dimension")) continue;
                const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
                // Only the part after ':' is used: "A1:AB100" gives the last cell "AB100", which
                // is 28 columns and 100 rows. A ref without ':' leaves the range empty.
                const QString last = ref.section(u':', 1, 1);
                if (last.isEmpty()) return;
                int i = 0;
                while (i < last.size() && last.at(i).isLetter()) ++i;
                const qint64 rows = last.mid(i).toLongLong();
                r.columns = SpreadsheetReader::columnNumber(last.left(i));
                // A row count outside 1..limits.rows becomes 0, and the check below turns that
                // into an empty range.
                r.rows = rows > 0 && rows <= limits.rows ? int(rows) : 0;
                return;
            }
        }, true, &ignored);
        if (r.rows < 1 || r.columns < 1 || r.columns > limits.columns) return {};
        return r;
    }

    // Streams the sheet; fn gets each row with values. Stops when fn says so.
    bool scan(int sheet, int firstRow, int lastRow, const RowFn &fn, QString *error)
    {
        if (sheet < 0 || sheet >= paths.size()) {
            *error = QStringLiteral("工作表不存在。");
            return false;
        }
        // A row reaches fn only when complete, at its end tag, and only if it holds a value and
        // lies at or after firstRow.
        return readEntry(paths.at(sheet), [&](QXmlStreamReader &xml) {
            QVariantList cells;
            int row = 0, col = 0;
            qint64 rowChars = 0;
            bool rowHasValue = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (isName(xml, u"row")) {
                        // Row and column numbers stay within the limits, so
                        // the int arithmetic on them cannot overflow.
                        const auto a = xml.attributes();
                        const QStringView r = a.value(QLatin1String("r"));
                        qint64 number = qint64(row) + 1;
                        // A number too large for qint64 is refused as too many rows, and a zero r
                        // falls back to counting on from the previous row.
                        if (allDigits(r)) {
                            bool ok = false;
                            const qint64 given = r.toLongLong(&ok);
                            if (!ok) return refuse(xml, tooManyRows(limits.rows));
                            if (given > 0) number = given;
                        }
                        if (number > limits.rows) return refuse(xml, tooManyRows(limits.rows));
                        row = int(number);
                        col = 0;
                        cells.clear();
                        rowChars = 0;
                        rowHasValue = false;
                        // lastRow 0 means no end. Otherwise the first row numbered past lastRow
                        // ends the whole scan, whatever follows it.
                        if (lastRow > 0 && row > lastRow) return;
                        // Rows before firstRow are skipped whole, so their cells are neither
                        // converted nor counted against rowChars.
                        if (row < firstRow) xml.skipCurrentElement();
                    } else if (isName(xml, u"c")) {
                        const auto a = xml.attributes();
                        const QStringView ref = a.value(QLatin1String("r"));
                        qsizetype letters = 0;
                        while (letters < ref.size() && ref[letters] >= u'A' && ref[letters] <= u'Z') ++letters;
                        // A reference past the last column a sheet can have
                        // (or a cell list longer than that) is refused.
                        const int n = letters > 0 ? SpreadsheetReader::columnNumber(ref.left(letters).toString()) : col + 1;
                        // r="C2" gives column 3, while "XFE1" or "AAAA1" get 0 from columnNumber
                        // and are refused.
                        if (n == 0 || n > limits.columns) return refuse(xml, tooManyColumns(row, limits.columns));
                        col = n;
                        const QString type = a.value(QLatin1String("t")).toString();
                        // A cell with no s attribute uses style 0.
                        const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
                        QString raw;
                        bool inlineText = false;
                        bool fits = true;
                        // Walks the cell's children: v holds the value, and any other child, such
                        // as a formula, is skipped. is holds inline text, either directly in t or
                        // split over r runs whose t parts are joined.
                        while (fits && xml.readNextStartElement()) {
                            if (isName(xml, u"v")) {
                                // A later v replaces an earlier one rather than adding to it.
                                raw.clear();
                                fits = appendText(xml, limits.cellChars, &raw);
                            } else if (isName(xml, u"is")) {
                                inlineText = true;
                                while (fits && xml.readNextStartElement()) {
                                    if (isName(xml, u"t")) fits = appendText(xml, limits.cellChars, &raw);
                                    else if (isName(xml, u"r")) {
                                        while (fits && xml.readNextStartElement()) {
                                            if (isName(xml, u"t")) fits = appendText(xml, limits.cellChars, &raw);
                                            else xml.skipCurrentElement();
                                        }
                                    } else xml.skipCurrentElement();
                                }
                            } else {
                                xml.skipCurrentElement();
                            }
                        }
                        if (!fits) return refuse(xml, cellTooLong(row, limits.cellChars));
                        const QVariant v = cellValue(type, style, raw, inlineText);
                        // Invalid values and empty strings leave no cell, so a row holding only
                        // such cells is not passed on. Only text counts toward rowChars; numbers
                        // and dates do not.
                        if (v.isValid() && !(v.userType() == QMetaType::QString && v.toString().isEmpty())) {
                            if (v.userType() == QMetaType::QString) {
                                rowChars += v.toString().size();
                                if (rowChars > limits.rowChars) return refuse(xml, rowTooLong(row, limits.rowChars));
                            }
                            while (cells.size() < col) cells.append(QVariant());
                            cells[col - 1] = v;
                            rowHasValue = true;
                        }
                    }
                } else if (xml.isEndElement() && isName(xml, u"row")) {
                    // fn returning false ends the scan without an error.
                    if (rowHasValue && row >= firstRow && !fn(row, cells)) return;
                }
            }
        }, true, error);
    }
};

namespace {

// Turns the bytes of a CSV file into text chunk by chunk, a character split
// between two chunks included.
class CsvDecoder {
public:
    // Qt's decoders keep state between decode() calls, which covers a character split between
    // chunks.
    explicit CsvDecoder(bool utf8)
    {
        if (utf8) {
            m_qt = QStringDecoder(QStringDecoder::Utf8);
            return;
        }
        m_qt = QStringDecoder("GB18030");
        // Qt built without ICU knows no GB18030: the C library converts it.
        if (!m_qt.isValid()) m_iconv = iconv_open("UTF-8", "GB18030");
    }
    ~CsvDecoder()
    {
        if (m_iconv != iconv_t(-1)) iconv_close(m_iconv);
    }
    CsvDecoder(const CsvDecoder &) = delete;
    CsvDecoder &operator=(const CsvDecoder &) = delete;

    QString decode(const QByteArray &bytes)
    {
        if (m_qt.isValid()) return m_qt.decode(bytes);
        // When neither Qt nor iconv knows the encoding, each chunk is read as local 8-bit text on
        // its own.
        if (m_iconv == iconv_t(-1)) return QString::fromLocal8Bit(bytes);
        QByteArray data = m_carry + bytes;
        m_carry.clear();
        // The buffer starts at twice the input plus slack and doubles on E2BIG, keeping the bytes
        // already written.
        QByteArray out(data.size() * 2 + 16, '\0');
        char *in = data.data();
        size_t inLeft = size_t(data.size());
        char *outPtr = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            // iconv returns something other than -1 only when all input is consumed, so continue
            // then ends the loop.
            if (iconv(m_iconv, &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) continue;
            if (errno == EINVAL) {
                m_carry = QByteArray(in, qsizetype(inLeft));   // completed by the next chunk
                break;
            }
            if (errno == E2BIG) {
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // A byte that is no character: keep a replacement and go on.
            ++in;
            --inLeft;
            if (outLeft < 3) break;
            memcpy(outPtr, "\xEF\xBF\xBD", 3);
            outPtr += 3;
            outLeft -= 3;
        }
        out.truncate(outPtr - out.data());
        return QString::fromUtf8(out);
    }

private:
    QStringDecoder m_qt;
    iconv_t m_iconv = iconv_t(-1);
    QByteArray m_carry;
};

// CSV text fed in pieces: commas, quoted fields, doubled quotes, line
// breaks inside quotes; each finished row goes to the callback with its row
// number, while the limits on rows, fields, field and row length hold.
class CsvParser {
public:
    using RowFn = std::function<bool(int row, const QStringList &fields)>;
    // The limits are held by reference and must outlive the parser.
    CsvParser(const Limits &limits, RowFn fn) : m_limits(limits), m_fn(std::move(fn)) {}

    // False when the callback stopped or a limit was passed (error() says which).
    bool feed(QStringView text)
    {
        for (const QChar c : text)
            if (!put(c)) return false;
        return true;
    }
    bool finish()
    {
        // An open quote at the end of the text is dropped, and the last row still ends.
        m_quoted = m_quotePending = false;
        // A last line without a line break is emitted here; after a final break nothing is
        // pending, so no extra empty row appears.
        if (m_started || !m_field.isEmpty() || !m_row.isEmpty()) return endRow();
        return true;
    }
    QString error() const { return m_error; }

private:
    bool put(QChar c)
    {
        if (m_afterCr) {
            m_afterCr = false;
            // CR followed by LF counts as one line break; a lone CR or a lone LF also ends a row.
            if (c == u'\n') return true;
        }
        if (m_quoted) {
            if (!m_quotePending) {
                // A quote inside a quoted field is either the close or the first of a doubled
                // pair, and the next character decides which. "a""b",c gives the fields a"b and c.
                if (c == u'"') m_quotePending = true;
                else return append(c);
                return true;
            }
            m_quotePending = false;
            if (c == u'"') return append(c);
            m_quoted = false;   // the closing quote; c is read as usual
        }
        // A quote opens a quoted field only at the field's start; in ab"c it is kept as a plain
        // character.
        if (c == u'"' && m_field.isEmpty()) {
            // m_started marks content even when the fields are empty, so a last line such as "" or
            // , still ends as a row in finish().
            m_quoted = m_started = true;
        } else if (c == u',') {
            m_started = true;
            return endField();
        } else if (c == u'\r' || c == u'\n') {
            m_afterCr = c == u'\r';
            // A blank line also ends a row, one with a single empty field, which readCsv drops.
            return endRow();
        } else {
            m_started = true;
            return append(c);
        }
        return true;
    }
    bool append(QChar c)
    {
        // Messages use m_rowNumber + 1 because the row being built is not counted yet. Field
        // length is checked before the character is added, and row length after it is counted.
        if (m_field.size() >= m_limits.cellChars) return fail(cellTooLong(m_rowNumber + 1, m_limits.cellChars));
        if (++m_rowChars > m_limits.rowChars) return fail(rowTooLong(m_rowNumber + 1, m_limits.rowChars));
        m_field += c;
        return true;
    }
    bool endField()
    {
        // A row may hold at most limits.columns fields, the field being ended included.
        if (m_row.size() >= m_limits.columns) return fail(tooManyColumns(m_rowNumber + 1, m_limits.columns));
        m_row << m_field;
        m_field.clear();
        return true;
    }
    bool endRow()
    {
        if (!endField()) return false;
        // The row limit is checked before counting, so the row after the last one allowed is
        // refused before the callback sees it.
        if (m_rowNumber >= m_limits.rows) return fail(tooManyRows(m_limits.rows));
        ++m_rowNumber;
        const bool go = m_fn(m_rowNumber, m_row);
        m_row.clear();
        m_rowChars = 0;
        m_started = false;
        // The callback's answer is returned after the row state is reset, so false stops parsing
        // with no error set.
        return go;
    }
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    const Limits &m_limits;
    RowFn m_fn;
    QStringList m_row;
    QString m_field;
    QString m_error;
    int m_rowNumber = 0;
    qint64 m_rowChars = 0;
    bool m_quoted = false, m_quotePending = false, m_started = false, m_afterCr = false;
};

constexpr qint64 CsvChunk = 1 << 16;

} // namespace

SpreadsheetReader::SpreadsheetReader() = default;
SpreadsheetReader::~SpreadsheetReader() = default;

QString SpreadsheetReader::oldXlsMessage()
{
    return QStringLiteral("不支持旧版 .xls 文件，请另存为 .xlsx 或 .csv 后导入。");
}

void SpreadsheetReader::close()
{
    // Dropping the Xlsx closes its archive in its destructor.
    m_xlsx.reset();
    m_csvPath.clear();
    m_csvName.clear();
    m_csvUtf8 = true;
    m_isCsv = false;
}

bool SpreadsheetReader::isOpen() const { return m_isCsv || m_xlsx != nullptr; }

bool SpreadsheetReader::open(const QString &path)
{
    // Any earlier file is dropped first, so a failed open leaves the reader closed.
    close();
    m_error.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件：%1").arg(path);
        return false;
    }
    // peek() takes the first bytes without consuming them.
    const QByteArray head = f.peek(8);
    static const QByteArray oleMagic = QByteArray::fromHex("d0cf11e0a1b11ae1");
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The first bytes matching oleMagic, or the suffix alone, are enough to refuse the file.
    if (head == oleMagic || suffix == u"xls" || suffix == u"xlt") {
        m_error = oldXlsMessage();
        return false;
    }
    // The file is closed because minizip opens the path itself. Errors from load() are kept;
    // otherwise a generic message names the path.
    if (head.startsWith("PK")) {
        f.close();
        auto x = std::make_unique<Xlsx>(m_limits);
        x->zip = unzOpen64(QFile::encodeName(path).constData());
        if (!x->zip || !x->load(&m_error)) {
            if (m_error.isEmpty()) m_error = lastError(path);
            return false;
        }
        m_xlsx = std::move(x);
        return true;
    }
    // Anything else is read as CSV, whatever its suffix.
    if (f.size() > m_limits.csvBytes) {
        m_error = csvTooLarge(m_limits.csvBytes);
        return false;
    }
    // UTF-8 when every byte sequence of the file is one, else GB18030. A
    // sequence cut by the end of a chunk waits for the next one.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // carry holds the bytes of a UTF-8 sequence cut by the chunk end, and they are put in front of
    // the next chunk.
    QByteArray carry;
    qint64 total = 0;
    bool valid = true;
    while (valid) {
        const QByteArray chunk = f.read(CsvChunk);
        if (chunk.isEmpty()) break;
        total += chunk.size();
        if (total > m_limits.csvBytes) {
            m_error = csvTooLarge(m_limits.csvBytes);
            return false;
        }
        QByteArray data = carry + chunk;
        qsizetype whole = data.size();
        // Looks back at most three bytes for the lead byte of the last sequence. For a chunk
        // ending in E4 B8, the last byte is a continuation and the one before it is a three-byte
        // lead, so both bytes are carried; a chunk ending in an ASCII byte is kept whole.
        for (qsizetype back = 1; back <= 3 && back <= data.size(); ++back) {
            const uchar b = uchar(data.at(data.size() - back));
            if ((b & 0xC0) == 0x80) continue;   // a continuation byte: look further back
            const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (need > back) whole = data.size() - back;
            break;
        }
        carry = data.mid(whole);
        data.truncate(whole);
        const QString text = utf8.decode(data);   // decodes only when made a QString
        // The loop stops at the first invalid sequence, so the file is read only as far as needed
        // to decide.
        valid = !utf8.hasError();
    }
    // A file that ends in an incomplete sequence also counts as not UTF-8.
    m_csvUtf8 = valid && carry.isEmpty();
    // Only the path is kept; readRows() reads the file again on each call.
    m_csvPath = path;
    m_csvName = QFileInfo(path).completeBaseName();
    m_isCsv = true;
    return true;
}

QStringList SpreadsheetReader::sheetNames() const
{
    // A CSV file is one sheet named by its complete base name: "list.a.csv" gives "list.a".
    if (m_isCsv) return {m_csvName};
    return m_xlsx ? m_xlsx->names : QStringList();
}

SpreadsheetReader::UsedRange SpreadsheetReader::usedRange(int sheet)
{
    m_error.clear();
    if (m_xlsx) {
        // A usable declared dimension is taken as it stands; otherwise the whole sheet is scanned.
        const UsedRange declared = m_xlsx->declaredRange(sheet);
        if (declared.rows > 0) return declared;
    }
    UsedRange r;
    // lastRow 0 reads to the end. rows ends as the highest row number holding a value, and columns
    // as the longest cell list, which ends at the rightmost cell holding a value.
    const bool ok = readRows(sheet, 1, 0, [&r](int row, const QVariantList &cells) {
        r.rows = std::max(r.rows, row);
        r.columns = std::max(r.columns, int(cells.size()));
        return true;
    });
    // On failure the empty range comes back, with m_error holding the reason.
    return ok ? r : UsedRange();
}

bool SpreadsheetReader::readRows(int sheet, int firstRow, int lastRow, const RowFn &fn)
{
    m_error.clear();
    if (m_xlsx) return m_xlsx->scan(sheet, firstRow, lastRow, fn, &m_error);
    // A CSV file has only sheet 0.
    if (!m_isCsv || sheet != 0) {
        m_error = QStringLiteral("工作表不存在。");
        return false;
    }
    return readCsv(firstRow, lastRow, fn);
}

bool SpreadsheetReader::readCsv(int firstRow, int lastRow, const RowFn &fn)
{
    QFile f(m_csvPath);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件：%1").arg(m_csvPath);
        return false;
    }
    CsvParser parser(m_limits, [&](int row, const QStringList &fields) {
        // Returning false past lastRow stops the parser without an error, so readCsv still reports
        // success.
        if (lastRow > 0 && row > lastRow) return false;
        // Earlier rows are still parsed, so the numbering and the limits count them.
        if (row < firstRow) return true;
        int used = 0;
        // Trailing empty fields are cut and inner empty ones become invalid values: fields a, "",
        // b, "", "" give the three cells a, invalid, b. A row of only empty fields is skipped.
        for (int i = 0; i < fields.size(); ++i)
            if (!fields.at(i).isEmpty()) used = i + 1;
        if (used == 0) return true;
        QVariantList cells;
        cells.reserve(used);
        for (int i = 0; i < used; ++i) cells << (fields.at(i).isEmpty() ? QVariant() : QVariant(fields.at(i)));
        return fn(row, cells);
    });
    // The decoder follows the encoding that open() detected.
    CsvDecoder decoder(m_csvUtf8);
    qint64 total = 0;
    bool going = true;
    for (bool first = true; going; first = false) {
        QByteArray chunk = f.read(CsvChunk);
        if (chunk.isEmpty()) break;
        // The file may have grown since it was opened.
        total += chunk.size();
        if (total > m_limits.csvBytes) {
            m_error = csvTooLarge(m_limits.csvBytes);
            return false;
        }
        // These three bytes are dropped only from the start of the first chunk, before decoding,
        // so they never reach the first field.
        if (first && chunk.startsWith("\xEF\xBB\xBF")) chunk.remove(0, 3);
        going = parser.feed(decoder.decode(chunk));
    }
    // finish() runs only when neither the callback nor a limit stopped parsing.
    if (going) parser.finish();
    // parser.error() is empty when the callback stopped, so a stop at lastRow counts as success.
    m_error = parser.error();
    return m_error.isEmpty();
}

QDateTime SpreadsheetReader::fromSerial(double serial, bool date1904)
{
    // Non-finite serials, negative ones and those above 2958466 give an invalid QDateTime, which
    // cellValue turns back into the plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return {};
    double days = std::floor(serial);
    // The day's fraction is rounded to whole milliseconds, and a fraction that rounds up to a full
    // day moves to midnight of the next day: 0.9999999999 gives day 1 at 00:00.
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was: serials
    // before it are one day off.
    if (!date1904 && days < 61) base = QDate(1899, 12, 31);
    if (!date1904 && days == 60) return {};
    return QDateTime(base.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)));
}

int SpreadsheetReader::columnNumber(const QString &letters)
{
    // After trimming and upper-casing, one to three letters are read in base 26 with A as 1: "AB"
    // is 1*26+2 = 28 and "XFD" is 16384. Empty text, more letters, a non-letter or a column past
    // XFD gives 0.
    const QString t = letters.trimmed().toUpper();
    if (t.isEmpty() || t.size() > 3) return 0;
    int n = 0;
    for (QChar c : t) {
        if (c < u'A' || c > u'Z') return 0;
        n = n * 26 + (c.unicode() - u'A' + 1);
    }
    constexpr int lastColumn = 16384;   // "XFD"
    return n <= lastColumn ? n : 0;
}

/*
 * Reads .xlsx workbooks through minizip and QXmlStreamReader, and reads CSV files whole into
 * memory. For a workbook, open() hands the zip to Xlsx::load, which reads the relationships, the
 * sheet list, the cell styles and the shared strings in that order. Each later readRows or
 * usedRange call reopens one sheet entry and streams it through ZipEntryDevice, turning cells into
 * QVariants with the style date kinds and shared strings that load kept. For CSV, open() decodes
 * and parses the file once, and readRows walks the kept rows. close() clears both kinds of state,
 * and open() calls it first.
 */
#include "ui/SpreadsheetReader.h"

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

// One entry of an open zip archive as a sequential device, so the XML
// reader pulls the sheet as it goes instead of holding it whole.
class ZipEntryDevice : public QIODevice {
public:
    explicit ZipEntryDevice(unzFile zip) : m_zip(zip) {}
    ~ZipEntryDevice() override { close(); }

    // Locates the entry by name with case ignored (minizip's mode 2) and opens it. m_entryOpen is
    // set before the QIODevice opens, so close() always releases the zip entry.
    bool openEntry(const QString &name)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK) return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
        m_entryOpen = true;
        return QIODevice::open(QIODevice::ReadOnly);
    }
    // Sequential because the inflated zip stream cannot seek, and QXmlStreamReader reads it front
    // to back.
    bool isSequential() const override { return true; }
    void close() override
    {
        if (m_entryOpen) unzCloseCurrentFile(m_zip);
        m_entryOpen = false;
        QIODevice::close();
    }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_entryOpen) return -1;
        // unzReadCurrentFile takes an unsigned length, so each read is capped at 1 MiB. It returns
        // 0 at the end of the entry and a negative code on a zip or inflate error.
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            // Recorded so readEntry can report a read failure even when the XML read so far looked
            // well formed.
            m_failed = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    bool m_entryOpen = false;
    bool m_failed = false;
};

// Compares the element's local name, so namespace prefixes do not matter.
bool isName(const QXmlStreamReader &xml, const char16_t *name) { return xml.name() == QStringView(name); }

// Built-in number formats that show a date or time.
bool builtinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Whether a custom format code shows a date (and whether a time): letters
// d, m, y, h, s outside quotes, brackets and escapes.
void classifyFormat(const QString &code, bool *isDate, bool *hasTime)
{
    // Example: yyyy-mm-dd hh:mm sets date (y, m, d) and time (h), giving kind 2; 0.00 sets
    // neither. In [Red]0.0 and "days"0 the letters sit in brackets or quotes and are skipped.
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

// Workbook state kept from load(). names and paths are parallel lists indexed by sheet number,
// shared holds the shared strings by index, and xfKind is indexed by a cell's s attribute.
struct SpreadsheetReader::Xlsx {
    unzFile zip = nullptr;
    QStringList names;
    QStringList paths;
    QStringList shared;
    QVector<char> xfKind;   // per cell style: 0 not a date, 1 date, 2 date and time
    bool date1904 = false;

    ~Xlsx()
    {
        if (zip) unzClose(zip);
    }

    // Opens one entry, runs fn over its XML and closes the entry when dev leaves scope. A missing
    // entry that is not required counts as success and sets no error. minizip keeps one current
    // entry, so fn must not call readEntry itself.
    bool readEntry(const QString &name, const std::function<void(QXmlStreamReader &)> &fn, bool required, QString *error)
    {
        ZipEntryDevice dev(zip);
        if (!dev.openEntry(name)) {
            if (required) *error = lastError(name);
            return !required;
        }
        QXmlStreamReader xml(&dev);
        fn(xml);
        if (xml.hasError() || dev.failed()) {
            *error = lastError(name + QStringLiteral(": ") + xml.errorString());
            return false;
        }
        return true;
    }

    // The order is fixed because the worksheet targets from the relationships must be known before
    // the sheet list can map each sheet's id to a path. The relationships and the workbook are
    // required. Styles and shared strings may be absent, which leaves every cell undated and every
    // shared index out of range.
    bool load(QString *error)
    {
        QHash<QString, QString> targets;
        if (!readEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader &xml) {
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && isName(xml, u"Relationship")) {
                        const auto a = xml.attributes();
                        if (a.value(QLatin1String("Type")).endsWith(u"/worksheet")) {
                            QString t = a.value(QLatin1String("Target")).toString();
                            // Targets are relative to xl/ unless they start with a slash:
                            // worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml, and
                            // /xl/worksheets/sheet2.xml becomes xl/worksheets/sheet2.xml.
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
                        // The id attribute is namespaced (r:id), so matching its local name finds
                        // it whatever the prefix.
                        for (const auto &at : xml.attributes())
                            if (at.name() == u"id") rid = at.value().toString();
                        // Sheets whose relationship is not a worksheet are left out, so sheet
                        // numbers count worksheets only.
                        if (targets.contains(rid)) {
                            names << xml.attributes().value(QLatin1String("name")).toString();
                            paths << targets.value(rid);
                        }
                    }
                }
            }, true, error))
            return false;
        QHash<int, char> customKinds;
        if (!readEntry(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader &xml) {
                bool inXfs = false;
                while (!xml.atEnd()) {
                    xml.readNext();
                    // Only xf elements inside cellXfs are the cell styles that s indexes. The flag
                    // turns off at the end of cellXfs, so xf elements elsewhere, such as in
                    // cellStyleXfs, are not counted.
                    if (xml.isEndElement() && isName(xml, u"cellXfs")) inXfs = false;
                    if (!xml.isStartElement()) continue;
                    if (isName(xml, u"numFmt")) {
                        bool d = false, t = false;
                        classifyFormat(xml.attributes().value(QLatin1String("formatCode")).toString(), &d, &t);
                        customKinds.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), d ? (t ? 2 : 1) : 0);
                    } else if (isName(xml, u"cellXfs")) {
                        inXfs = true;
                    } else if (inXfs && isName(xml, u"xf")) {
                        const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                        char kind = 0;
                        // A custom format read earlier in the file wins over the built-in table
                        // for the same id. Built-in ids in the listed ranges get kind 2 (with
                        // time) or kind 1.
                        if (customKinds.contains(id)) kind = customKinds.value(id);
                        else if (builtinDateFormat(id)) kind = (id >= 18 && id <= 22) || id == 45 || id == 46 || id == 47 ? 2 : 1;
                        // Appended in document order, so an xfKind index matches the style number
                        // that cells carry.
                        xfKind << kind;
                    }
                }
            }, false, error))
            return false;
        return readEntry(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader &xml) {
            QString current;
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
                        // Every t element of the item is appended, so rich-text runs join into one
                        // string: runs "Ab" and "c" give "Abc".
                        current += xml.readElementText();
                    }
                } else if (xml.isEndElement() && isName(xml, u"si")) {
                    shared << current;
                    inSi = false;
                }
            }
        }, false, error);
    }

    // Maps a cell's type attribute and raw text to a value. Inline and formula strings come back
    // as text, s as the shared string at that index (invalid when out of range), b as a bool, e as
    // its error text, d as an ISO date-time, and anything else as a number. A number becomes a
    // QDate or QDateTime when its style's kind says so and the serial converts; a date-only style,
    // or a value at midnight, yields a QDate.
    QVariant cellValue(const QString &type, int style, const QString &raw, bool inlineText) const
    {
        if (inlineText || type == u"str") return raw;
        if (raw.isEmpty()) return {};
        if (type == u"s") {
            const int i = raw.toInt();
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
        // Non-numeric text under a numeric type is handed back as text.
        if (!ok) return raw;
        const char kind = style >= 0 && style < xfKind.size() ? xfKind.at(style) : 0;
        if (kind == 0) return d;
        const QDateTime dt = fromSerial(d, date1904);
        if (!dt.isValid()) return d;
        return kind == 1 || dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }

    // The range the sheet declares in <dimension ref="A1:AB100"/>, read from
    // the head of the sheet; empty when it declares none or just "A1" (which
    // some writers put on any sheet).
    SpreadsheetReader::UsedRange declaredRange(int sheet)
    {
        SpreadsheetReader::UsedRange r;
        if (sheet < 0 || sheet >= paths.size()) return r;
        QString ignored;
        readEntry(paths.at(sheet), [&](QXmlStreamReader &xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement()) continue;
                // The dimension element comes before sheetData, so reaching sheetData means none
                // was declared, and the rest of the sheet is not read.
                if (isName(xml, u"sheetData")) return;
                if (!isName(xml, u"dimension")) continue;
                const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
                // Example: ref A1:AB100 gives last AB100, columns 28 (1*26+2) and rows 100. A lone
                // A1 has no second section and yields an empty range.
                const QString last = ref.section(u':', 1, 1);
                if (last.isEmpty()) return;
                int i = 0;
                while (i < last.size() && last.at(i).isLetter()) ++i;
                r.columns = SpreadsheetReader::columnNumber(last.left(i));
                r.rows = last.mid(i).toInt();
                return;
            }
        }, true, &ignored);
        if (r.rows < 1 || r.columns < 1) return {};
        return r;
    }

    // Streams the sheet; fn gets each row with values. Stops when fn says so.
    bool scan(int sheet, int firstRow, int lastRow, const RowFn &fn, QString *error)
    {
        if (sheet < 0 || sheet >= paths.size()) {
            *error = QStringLiteral("工作表不存在。");
            return false;
        }
        return readEntry(paths.at(sheet), [&](QXmlStreamReader &xml) {
            QVariantList cells;
            int row = 0, col = 0;
            bool rowHasValue = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (isName(xml, u"row")) {
                        const int r = xml.attributes().value(QLatin1String("r")).toInt();
                        row = r > 0 ? r : row + 1;
                        col = 0;
                        cells.clear();
                        rowHasValue = false;
                        // Rows appear in ascending order, so the first row past lastRow ends the
                        // read.
                        if (lastRow > 0 && row > lastRow) return;
                        // Rows before firstRow are read past without parsing their cells. Their
                        // end tag is consumed here, so they never reach fn.
                        if (row < firstRow) xml.skipCurrentElement();
                    } else if (isName(xml, u"c")) {
                        const auto a = xml.attributes();
                        const QStringView ref = a.value(QLatin1String("r"));
                        qsizetype letters = 0;
                        while (letters < ref.size() && ref[letters] >= u'A' && ref[letters] <= u'Z') ++letters;
                        const int n = letters > 0 ? SpreadsheetReader::columnNumber(ref.left(letters).toString()) : 0;
                        // A reference past the last possible column names no cell.
                        const bool beyondLastColumn = letters > 0 && n == 0;
                        col = n > 0 ? n : col + 1;
                        const QString type = a.value(QLatin1String("t")).toString();
                        // A cell without an s attribute uses style 0.
                        const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
                        QString raw;
                        bool inlineText = false;
                        while (xml.readNextStartElement()) {
                            if (isName(xml, u"v")) {
                                raw = xml.readElementText();
                            } else if (isName(xml, u"is")) {
                                inlineText = true;
                                while (xml.readNextStartElement()) {
                                    if (isName(xml, u"t")) raw += xml.readElementText();
                                    else if (isName(xml, u"r")) {
                                        while (xml.readNextStartElement()) {
                                            if (isName(xml, u"t")) raw += xml.readElementText();
                                            else xml.skipCurrentElement();
                                        }
                                    } else xml.skipCurrentElement();
                                }
                            } else {
                                xml.skipCurrentElement();
                            }
                        }
                        const QVariant v = cellValue(type, style, raw, inlineText);
                        // Invalid values and empty text are not stored, so a row of only empty
                        // cells never sets rowHasValue. Example: a lone value in C5 pads cells to
                        // size 3 and stores the value at index 2.
                        if (!beyondLastColumn && v.isValid() && !(v.userType() == QMetaType::QString && v.toString().isEmpty())) {
                            while (cells.size() < col) cells.append(QVariant());
                            cells[col - 1] = v;
                            rowHasValue = true;
                        }
                    }
                } else if (xml.isEndElement() && isName(xml, u"row")) {
                    if (rowHasValue && row >= firstRow && !fn(row, cells)) return;
                }
            }
        }, true, error);
    }
};

SpreadsheetReader::SpreadsheetReader() = default;
SpreadsheetReader::~SpreadsheetReader() = default;

QString SpreadsheetReader::oldXlsMessage()
{
    return QStringLiteral("不支持旧版 .xls 文件，请另存为 .xlsx 或 .csv 后导入。");
}

// Drops both the workbook, whose destructor closes the zip, and the CSV rows, so isOpen() turns
// false.
void SpreadsheetReader::close()
{
    m_xlsx.reset();
    m_csvRows.clear();
    m_csvName.clear();
    m_isCsv = false;
}

bool SpreadsheetReader::isOpen() const { return m_isCsv || m_xlsx != nullptr; }

// Sorts the file by its first bytes. The OLE signature or an xls/xlt suffix is refused, a PK zip
// header is opened as a workbook, and anything else is read as CSV whatever its suffix.
bool SpreadsheetReader::open(const QString &path)
{
    close();
    m_error.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件：%1").arg(path);
        return false;
    }
    const QByteArray head = f.peek(8);
    static const QByteArray oleMagic = QByteArray::fromHex("d0cf11e0a1b11ae1");
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (head == oleMagic || suffix == u"xls" || suffix == u"xlt") {
        m_error = oldXlsMessage();
        return false;
    }
    if (head.startsWith("PK")) {
        // minizip opens the path itself, so the QFile handle is no longer needed.
        f.close();
        auto x = std::make_unique<Xlsx>();
        x->zip = unzOpen64(QFile::encodeName(path).constData());
        if (!x->zip || !x->load(&m_error)) {
            // A failed unzOpen64 sets no message, so a generic one naming the path is used.
            if (m_error.isEmpty()) m_error = lastError(path);
            return false;
        }
        // Stored only after a full load, so a failed open leaves isOpen() false.
        m_xlsx = std::move(x);
        return true;
    }
    m_csvRows = parseCsv(decodeText(f.readAll()));
    m_csvName = QFileInfo(path).completeBaseName();
    m_isCsv = true;
    return true;
}

QStringList SpreadsheetReader::sheetNames() const
{
    if (m_isCsv) return {m_csvName};
    return m_xlsx ? m_xlsx->names : QStringList();
}

SpreadsheetReader::UsedRange SpreadsheetReader::usedRange(int sheet)
{
    if (m_xlsx) {
        const UsedRange declared = m_xlsx->declaredRange(sheet);
        // A declared range is used as is; the whole sheet is scanned only when there is none.
        if (declared.rows > 0) return declared;
    }
    UsedRange r;
    // Scans from row 1 to the end. cells.size() equals the column of the last stored value in that
    // row.
    readRows(sheet, 1, 0, [&r](int row, const QVariantList &cells) {
        r.rows = std::max(r.rows, row);
        r.columns = std::max(r.columns, int(cells.size()));
        return true;
    });
    return r;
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
    // lastRow is clamped to the rows read, and a firstRow below 1 starts at row 1. Blank CSV lines
    // still count as row numbers, so a skipped empty line advances them.
    const int last = lastRow > 0 ? std::min<int>(lastRow, m_csvRows.size()) : int(m_csvRows.size());
    for (int row = std::max(firstRow, 1); row <= last; ++row) {
        const QStringList &fields = m_csvRows.at(row - 1);
        QVariantList cells;
        int used = 0;
        for (int i = 0; i < fields.size(); ++i)
            if (!fields.at(i).isEmpty()) used = i + 1;
        if (used == 0) continue;
        cells.reserve(used);
        for (int i = 0; i < used; ++i) cells << (fields.at(i).isEmpty() ? QVariant() : QVariant(fields.at(i)));
        if (!fn(row, cells)) break;
    }
    return true;
}

QDateTime SpreadsheetReader::fromSerial(double serial, bool date1904)
{
    // Serials that are not finite, are negative or exceed the upper bound give an invalid
    // date-time.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return {};
    double days = std::floor(serial);
    // The day fraction becomes milliseconds: 0.5 gives 43200000, which is noon. A fraction that
    // rounds up to a full day rolls into the next day.
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was: serials
    // before it are one day off.
    if (!date1904 && days < 61) base = QDate(1899, 12, 31);
    // Serial 60 is that nonexistent day and gives an invalid result. Example: serial 1 gives
    // 1899-12-31 + 1 = 1900-01-01, and serial 61 gives 1899-12-30 + 61 = 1900-03-01.
    if (!date1904 && days == 60) return {};
    return QDateTime(base.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)));
}

int SpreadsheetReader::columnNumber(const QString &letters)
{
    const QString t = letters.trimmed().toUpper();
    // More than three letters lies past the last column and returns 0, as does any character
    // outside A-Z after upper-casing.
    if (t.isEmpty() || t.size() > 3) return 0;
    int n = 0;
    for (QChar c : t) {
        if (c < u'A' || c > u'Z') return 0;
        // Base 26 with A = 1: AB gives 1*26+2 = 28, and AAA gives 703.
        n = n * 26 + (c.unicode() - u'A' + 1);
    }
    return n;
}

QString SpreadsheetReader::decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // A leading UTF-8 byte-order mark is dropped before decoding.
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    {
        // A stateless decoder with hasError() tells valid UTF-8 apart from other bytes. Any
        // invalid sequence sends the whole text on to GB18030.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(data);
        if (!utf8.hasError()) return text;
    }
    QStringDecoder gb("GB18030");
    if (gb.isValid()) return gb.decode(data);
    // Qt built without ICU knows no GB18030: the C library converts it.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // With neither converter available, the local 8-bit encoding is the last resort.
    if (cd == iconv_t(-1)) return QString::fromLocal8Bit(data);
    // Sized at twice the input plus slack. On E2BIG the buffer doubles, and the write pointer is
    // rebuilt from the used count because resize may move the data.
    QByteArray out(data.size() * 2 + 16, '\0');
    char *in = data.data();
    size_t inLeft = size_t(data.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
            } else {
                // A byte that is no character: keep a replacement and go on.
                ++in;
                --inLeft;
                if (outLeft >= 3) {
                    memcpy(outPtr, "\xEF\xBF\xBD", 3);
                    outPtr += 3;
                    outLeft -= 3;
                }
            }
        }
    }
    iconv_close(cd);
    // Only the bytes actually written are kept.
    out.truncate(outPtr - out.data());
    return QString::fromUtf8(out);
}

// A quote opens a quoted field only at the start of a field. Inside it, a doubled quote is one
// quote and a single quote closes it; any text after that is appended as is, so "a""b" gives a"b
// and "a"b gives ab. CR, LF and CRLF each end a row.
QVector<QStringList> SpreadsheetReader::parseCsv(const QString &text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // An empty line still yields a row of one empty field.
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Flushes the last row when the text does not end with a line break. fieldStarted keeps a
    // final line holding only "" from being lost.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

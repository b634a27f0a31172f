// Fuzzes the .xlsx side of the spreadsheet reader. An input that is a zip
// file is read as it is; any other input is split at NUL bytes into the
// sheet, the shared strings, the styles and the workbook, and stored in a
// zip, so the fuzzer works on the XML rather than on compressed bytes.
#include "FuzzInput.h"
#include "core/SpreadsheetReader.h"

#include <zip.h>

namespace {

QByteArray part(const QList<QByteArray> &parts, int i, const char *fallback)
{
    return i < parts.size() ? parts.at(i) : QByteArray(fallback);
}

void writeStoredZip(const QString &path, const QList<QByteArray> &parts)
{
    const QList<QPair<const char *, QByteArray>> entries = {
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/workbook.xml", part(parts, 3, "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/><sheet name=\"T\" r:id=\"rId2\"/></sheets></workbook>")},
        {"xl/worksheets/sheet1.xml", part(parts, 0, "")},
        {"xl/sharedStrings.xml", part(parts, 1, "<sst/>")},
        {"xl/styles.xml", part(parts, 2, "<styleSheet/>")},
    };
    zipFile z = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z) abort();
    for (const auto &[name, bytes] : entries) {
        zipOpenNewFileInZip(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);   // stored
        zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString path;
    if (bytes.startsWith("PK\x03\x04")) {
        path = fuzzFile(".xlsx", bytes);
    } else {
        path = fuzzFile(".xlsx", QByteArray());
        QFile::remove(path);
        writeStoredZip(path, bytes.split('\0'));
    }
    SpreadsheetReader reader;
    SpreadsheetReader::Limits limits;
    limits.columns = 64;   // small limits, so the fuzzer reaches them
    limits.rows = 256;
    limits.cellChars = 512;
    limits.rowChars = 2048;
    limits.sharedStrings = 64;
    limits.sharedChars = 4096;
    limits.parts = 64;
    limits.depth = 32;
    limits.tagBytes = 1024;
    limits.textBytes = 4096;
    limits.entryBytes = 8 << 20;
    reader.setLimits(limits);
    if (!reader.open(path)) return 0;
    for (int sheet = 0; sheet < reader.sheetNames().size(); ++sheet) {
        const SpreadsheetReader::UsedRange used = reader.usedRange(sheet);
        if (used.rows < 0 || used.rows > limits.rows || used.columns < 0 || used.columns > 16384) abort();
        reader.readRows(sheet, 1, 0, [&](int row, const QVariantList &cells) {
            if (row < 1 || row > limits.rows || cells.isEmpty() || cells.size() > limits.columns) abort();
            return true;
        });
    }
    return 0;
}

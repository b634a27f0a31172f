// Reading a large workbook for the spreadsheet import: a sheet of 100,000
// rows (10 columns: codes, names, numbers, dates) written in a temporary
// folder, then opened, its used range taken and every row read; the same as
// CSV; then files built to exhaust memory (a 20 MB line of commas, a shared
// string of 200 MB, a row of 14 million cells without references, a 20 MB
// settings file), which are refused. Prints times, memory and the refusals;
// asserts nothing.
//
//   bench_import [rows]
#include "BenchMemory.h"
#include "core/IniFile.h"
#include "core/SpreadsheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

using namespace BenchMemory;

// With sharedStrings false the workbook is written in libxlsxwriter's constant-memory mode, which
// stores each string inline in its cell. Otherwise the strings go to the shared-string table. The
// two files therefore cover both layouts the reader must handle.
bool writeWorkbook(const QString &path, int rows, bool sharedStrings)
{
    lxw_workbook_options opts = {};
    opts.constant_memory = sharedStrings ? LXW_FALSE : LXW_TRUE;
    // Null when the workbook cannot be created, which main reports before stopping.
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opts);
    if (!wb) return false;
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "人员");
    // Cells are written row by row, column 0 to 9. Constant-memory mode requires this order
    // because it flushes each row when the next one begins.
    for (int r = 0; r < rows; ++r) {
        // Codes run S1, S2, …, so each row's first cell is distinct; the other text cells repeat,
        // which the shared-string layout stores only once.
        const QByteArray code = QByteArray("S") + QByteArray::number(r + 1);
        worksheet_write_string(ws, lxw_row_t(r), 0, code.constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, "张三丰", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, r % 2 ? "总店" : "东门店", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, r % 3 ? "男" : "女", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, 13800000000.0 + r, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, "110101199001010011", nullptr);
        // The fields cycle so that every date is valid: the day stays within 1–28 for any month.
        // Row 31 gives year 1981, month 8, day 4.
        lxw_datetime d = {1980 + r % 30, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(r), 6, &d, date);
        worksheet_write_string(ws, lxw_row_t(r), 7, "店长", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 8, 3000.5 + r % 100, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 9, "备注文字", nullptr);
    }
    // The file is only complete once closed, and any error at closing counts as failure.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A workbook of one sheet whose XML (and shared strings) are streamed into
// the zip by the given writers, so a part of hundreds of megabytes costs no
// memory to make.
using PartWriter = std::function<void(const std::function<void(const QByteArray &)> &)>;
// Each part is deflated at level 9, so hundreds of megabytes of repeated bytes make a small file
// on disk that the reader must still inflate.
bool writeStreamedXlsx(const QString &path, const PartWriter &sheet, const PartWriter &shared)
{
    zipFile z = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z) return false;
    // Opens one entry, lets `fill` stream bytes into it through `put`, then closes it. The return
    // codes of these three calls are not checked; only the final zipClose decides the result.
    const auto entry = [&](const char *name, const PartWriter &fill) {
        zipOpenNewFileInZip(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9);
        fill([&](const QByteArray &bytes) { zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())); });
        zipCloseFileInZip(z);
    };
    // Only the relationship part and the workbook part are written, and they point sheet S at
    // worksheets/sheet1.xml.
    entry("xl/_rels/workbook.xml.rels", [](const auto &put) {
        put("<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    });
    entry("xl/workbook.xml", [](const auto &put) { put("<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"); });
    entry("xl/worksheets/sheet1.xml", sheet);
    // An empty writer leaves the shared-string part out.
    if (shared) entry("xl/sharedStrings.xml", shared);
    return zipClose(z, nullptr) == ZIP_OK;
}

void measure(const QString &path, const char *label)
{
    malloc_trim(0);   // what writing the file left in the heap goes back first
    // Resetting after the trim makes the peak count only what opening and reading cost.
    resetPeak();
    const long before = rssKb();
    QElapsedTimer t;
    t.start();
    SpreadsheetReader reader;
    // A file refused at opening is reported with the reader's error and the elapsed time; its
    // range and rows are not read.
    if (!reader.open(path)) {
        std::printf("%-16s file %6lld KB  refused at opening in %lld ms: %s  RSS before %ld KB, peak %ld KB (+%ld KB)\n", label,
                    QFileInfo(path).size() / 1024, t.elapsed(), qPrintable(reader.errorString()), before, peakKb(),
                    peakKb() - before);
        return;
    }
    const qint64 openMs = t.elapsed();
    t.restart();
    // The used range of the first sheet, timed on its own.
    const SpreadsheetReader::UsedRange used = reader.usedRange(0);
    const qint64 rangeMs = t.elapsed();
    t.restart();
    long cells = 0;
    // The callback counts each row's cells and returns true for every row, so reading goes on
    // until the rows end or the reader stops by itself.
    reader.readRows(0, 1, 0, [&](int, const QVariantList &row) {
        cells += row.size();
        return true;
    });
    const qint64 readMs = t.elapsed();
    // An error string after reading means the reader stopped part-way. Both this line and the
    // usual figures are then printed.
    if (!reader.errorString().isEmpty()) std::printf("%s: refused: %s\n", label, qPrintable(reader.errorString()));
    std::printf("%-16s file %6lld KB  open %5lld ms  used range %d x %d in %5lld ms  read %ld cells in %5lld ms  "
                "RSS before %ld KB, peak %ld KB (+%ld KB)\n",
                label, QFileInfo(path).size() / 1024, openMs, used.rows, used.columns, rangeMs, cells, readMs, before,
                peakKb(), peakKb() - before);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 100,000 rows by default; a non-numeric argument gives 0.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    // The inline-string workbook is measured first, then the shared-string one. A file that cannot
    // be written ends the run with exit code 1.
    for (bool shared : {false, true}) {
        const QString path = dir.filePath(shared ? QStringLiteral("shared.xlsx") : QStringLiteral("inline.xlsx"));
        if (!writeWorkbook(path, rows, shared)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        measure(path, shared ? "shared strings" : "inline strings");
    }
    {
        // The same rows as CSV: read as a stream.
        const QString path = dir.filePath(QStringLiteral("rows.csv"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        // The same ten columns per row as the workbook, with CRLF endings and UTF-8 text; only the
        // code and the number vary, and the date column is fixed.
        for (int r = 0; r < rows; ++r)
            f.write(QStringLiteral("S%1,张三丰,总店,男,%2,110101199001010011,1990-01-01,店长,3000.5,备注文字\r\n")
                        .arg(r + 1).arg(13800000000LL + r).toUtf8());
        f.close();
        measure(path, "csv");
    }

    // Files made to exhaust memory.
    const QByteArray mb(1 << 20, 'x');
    {
        const QString path = dir.filePath(QStringLiteral("commas.csv"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        // Twenty 1 MiB blocks of commas with no line break: a single line of about 21 million
        // empty fields.
        for (int i = 0; i < 20; ++i) f.write(QByteArray(1 << 20, ','));
        f.close();
        measure(path, "20 MB of commas");
    }
    {
        const QString path = dir.filePath(QStringLiteral("huge-string.xlsx"));
        // The sheet holds one cell, A1, which points at shared string 0; that string is 200 blocks
        // of 1 MiB of 'x'.
        writeStreamedXlsx(path, [](const auto &put) { put("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>"); },
                          [&](const auto &put) {
                              put("<sst><si><t>");
                              for (int i = 0; i < 200; ++i) put(mb);
                              put("</t></si></sst>");
                          });
        measure(path, "200 MB string");
    }
    {
        const QString path = dir.filePath(QStringLiteral("no-references.xlsx"));
        writeStreamedXlsx(path, [](const auto &put) {
            put("<worksheet><sheetData><row r=\"1\">");
            // 1 << 18 is 262,144 empty cells per block, and 54 blocks make 14,155,776 cells. None
            // of them has an r attribute giving its position.
            const QByteArray cells = QByteArray("<c/>").repeated(1 << 18);
            for (int i = 0; i < 54; ++i) put(cells);   // 14 million cells
            put("</row></sheetData></worksheet>");
        }, {});
        measure(path, "14 M cells");
    }
    {
        // A settings file: a section header, then 20 MiB of 'x' with no line break.
        const QString path = dir.filePath(QStringLiteral("SYS.INI"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("[Self_Set]\r\n");
        for (int i = 0; i < 20; ++i) f.write(mb);
        f.close();
        // This is measured here rather than through measure(), which only drives the spreadsheet
        // reader; the trim and the peak reset follow the same steps.
        malloc_trim(0);
        resetPeak();
        const long before = rssKb();
        QElapsedTimer t;
        t.start();
        IniFile ini;
        // The result of load decides whether "read" or "refused" is printed.
        const bool read = ini.load(path);
        std::printf("%-16s file %6lld KB  %s in %lld ms  RSS before %ld KB, peak %ld KB (+%ld KB)\n", "20 MB SYS.INI",
                    QFileInfo(path).size() / 1024, read ? "read" : "refused", t.elapsed(), before, peakKb(), peakKb() - before);
    }
    return 0;
}

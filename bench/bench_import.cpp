// Reading a large workbook for the spreadsheet import: a sheet of 100,000
// rows (10 columns: codes, names, numbers, dates) written in a temporary
// folder, then opened, its used range taken and every row read. Prints
// times and memory; asserts nothing.
//
//   bench_import [rows]
#include "BenchMemory.h"
#include "core/SpreadsheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

using namespace BenchMemory;

bool writeWorkbook(const QString &path, int rows, bool sharedStrings)
{
    lxw_workbook_options opts = {};
    opts.constant_memory = sharedStrings ? LXW_FALSE : LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opts);
    if (!wb) return false;
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "人员");
    for (int r = 0; r < rows; ++r) {
        const QByteArray code = QByteArray("S") + QByteArray::number(r + 1);
        worksheet_write_string(ws, lxw_row_t(r), 0, code.constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, "张三丰", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, r % 2 ? "总店" : "东门店", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, r % 3 ? "男" : "女", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, 13800000000.0 + r, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, "110101199001010011", nullptr);
        lxw_datetime d = {1980 + r % 30, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(r), 6, &d, date);
        worksheet_write_string(ws, lxw_row_t(r), 7, "店长", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 8, 3000.5 + r % 100, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 9, "备注文字", nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

void measure(const QString &path, const char *label)
{
    resetPeak();
    const long before = rssKb();
    QElapsedTimer t;
    t.start();
    SpreadsheetReader reader;
    if (!reader.open(path)) {
        std::printf("%s: %s\n", label, qPrintable(reader.errorString()));
        return;
    }
    const qint64 openMs = t.elapsed();
    t.restart();
    const SpreadsheetReader::UsedRange used = reader.usedRange(0);
    const qint64 rangeMs = t.elapsed();
    t.restart();
    long cells = 0;
    reader.readRows(0, 1, 0, [&](int, const QVariantList &row) {
        cells += row.size();
        return true;
    });
    const qint64 readMs = t.elapsed();
    std::printf("%-16s file %6lld KB  open %5lld ms  used range %d x %d in %5lld ms  read %ld cells in %5lld ms  "
                "RSS before %ld KB, peak %ld KB (+%ld KB)\n",
                label, QFileInfo(path).size() / 1024, openMs, used.rows, used.columns, rangeMs, cells, readMs, before,
                peakKb(), peakKb() - before);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    for (bool shared : {false, true}) {
        const QString path = dir.filePath(shared ? QStringLiteral("shared.xlsx") : QStringLiteral("inline.xlsx"));
        if (!writeWorkbook(path, rows, shared)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        measure(path, shared ? "shared strings" : "inline strings");
    }
    return 0;
}

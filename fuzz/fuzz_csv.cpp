// Fuzzes the CSV side of the spreadsheet reader: encoding detection, the
// streamed parser and its limits.
#include "FuzzInput.h"
#include "core/SpreadsheetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(".csv", QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    SpreadsheetReader reader;
    SpreadsheetReader::Limits limits;
    limits.columns = 64;   // small limits, so the fuzzer reaches them
    limits.rows = 256;
    limits.cellChars = 512;
    limits.rowChars = 2048;
    reader.setLimits(limits);
    if (!reader.open(path)) return 0;
    const SpreadsheetReader::UsedRange used = reader.usedRange(0);
    int rows = 0;
    const bool read = reader.readRows(0, 1, 0, [&](int row, const QVariantList &cells) {
        if (row < 1 || row > limits.rows || cells.isEmpty() || cells.size() > limits.columns) abort();
        ++rows;
        return true;
    });
    // The used range and the rows agree: both come from one pass.
    if (read && used.rows < rows) abort();
    return 0;
}

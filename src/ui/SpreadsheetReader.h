#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

// Reads the rows of a spreadsheet file for the import screens: .xlsx
// workbooks (sheets streamed straight out of the zip, so a large sheet needs
// little more memory than its shared strings) and .csv files (UTF-8 with or
// without a byte-order mark, or GB18030 as the Chinese spreadsheet programs
// save it). The old binary .xls format is refused with a clear message.
//
// Cell values: QString for text, double for numbers, bool for booleans,
// QDate / QDateTime for numbers shown with a date format, and an invalid
// QVariant for an empty cell. Rows and columns count from 1, as the
// spreadsheet shows them; in the cell lists column 1 is index 0.
class SpreadsheetReader {
public:
    SpreadsheetReader();
    ~SpreadsheetReader();
    SpreadsheetReader(const SpreadsheetReader &) = delete;
    SpreadsheetReader &operator=(const SpreadsheetReader &) = delete;

    // Opens the file; false with errorString() when it cannot be read.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString errorString() const { return m_error; }

    // Worksheet names in workbook order; a CSV file has one sheet named
    // after the file.
    QStringList sheetNames() const;

    // The used range of a sheet: the last row and the last column in use, as
    // the workbook declares it, else found by scanning the sheet for the last
    // row and column holding a value. Zero for an empty sheet.
    struct UsedRange {
        int rows = 0;
        int columns = 0;
    };
    UsedRange usedRange(int sheet);

    // Calls fn(row, cells) for every row from firstRow to lastRow (lastRow
    // < 1: to the end) that holds at least one value, in order; fn returns
    // false to stop early. Returns false when the sheet cannot be read
    // (errorString() says why).
    using RowFn = std::function<bool(int row, const QVariantList &cells)>;
    bool readRows(int sheet, int firstRow, int lastRow, const RowFn &fn);

    // A spreadsheet serial day number as a date-time (1900 or 1904 system).
    static QDateTime fromSerial(double serial, bool date1904 = false);
    // Column number of "A", "AB", ...; 0 when the text is not column letters.
    static int columnNumber(const QString &letters);
    // Text of a CSV file's bytes: UTF-8 (byte-order mark optional), else GB18030.
    static QString decodeText(const QByteArray &bytes);
    // Parses CSV text: commas, quoted fields, doubled quotes, line breaks
    // inside quotes.
    static QVector<QStringList> parseCsv(const QString &text);

    static QString oldXlsMessage();

private:
    struct Xlsx;
    std::unique_ptr<Xlsx> m_xlsx;
    QVector<QStringList> m_csvRows;
    QString m_csvName;
    bool m_isCsv = false;
    QString m_error;
};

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
// save it; read as a stream, never whole). The old binary .xls format is
// refused with a clear message.
//
// Files come from outside: every size the reader keeps in memory or loops
// over is bounded by limits() (far above any real shop file), and a file
// beyond one is refused with a message for the operator.
//
// Cell values: QString for text, double for numbers, bool for booleans,
// QDate / QDateTime for numbers shown with a date format, and an invalid
// QVariant for an empty cell. Rows and columns count from 1, as the
// spreadsheet shows them; in the cell lists column 1 is index 0.
class SpreadsheetReader {
public:
    struct Limits {
        qint64 entryBytes = qint64(256) << 20;   // one part of an .xlsx, uncompressed
        qint64 csvBytes = qint64(64) << 20;      // a .csv file
        int rows = 1048576;                      // the last row a sheet can have
        int columns = 16384;                     // the last column a sheet can have (XFD)
        int cellChars = 32767;                   // the most a spreadsheet cell holds
        int rowChars = 1000000;                  // the text of one row
        int sharedStrings = 1000000;             // shared strings of a workbook
        qint64 sharedChars = 32000000;           // their text together
        int parts = 65536;                       // sheets, relations, styles, number formats
        int tagBytes = 16384;                    // one XML tag with its attributes
        int textBytes = 1 << 20;                 // text between two XML tags
        int depth = 256;                         // nesting of XML elements
    };

    SpreadsheetReader();
    ~SpreadsheetReader();
    SpreadsheetReader(const SpreadsheetReader &) = delete;
    SpreadsheetReader &operator=(const SpreadsheetReader &) = delete;

    // The limits of the next open() (tests and fuzzing lower them).
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // Opens the file; false with errorString() when it cannot be read or is
    // beyond the limits.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString errorString() const { return m_error; }

    // Worksheet names in workbook order; a CSV file has one sheet named
    // after the file.
    QStringList sheetNames() const;

    // The used range of a sheet: the last row and the last column in use, as
    // the workbook declares it (within the limits), else found by scanning
    // the sheet for the last row and column holding a value. Zero for an
    // empty sheet, and zero with errorString() set when the sheet cannot be
    // read or is beyond the limits.
    struct UsedRange {
        int rows = 0;
        int columns = 0;
    };
    UsedRange usedRange(int sheet);

    // Calls fn(row, cells) for every row from firstRow to lastRow (lastRow
    // < 1: to the end) that holds at least one value, in order; fn returns
    // false to stop early. Returns false when the sheet cannot be read or
    // goes beyond the limits (errorString() says why); rows before that
    // point have been handed to fn.
    using RowFn = std::function<bool(int row, const QVariantList &cells)>;
    bool readRows(int sheet, int firstRow, int lastRow, const RowFn &fn);

    // A spreadsheet serial day number as a date-time (1900 or 1904 system).
    static QDateTime fromSerial(double serial, bool date1904 = false);
    // Column number of "A", "AB", ... up to "XFD" (16384), the last column a
    // sheet can have; 0 when the text is not such column letters.
    static int columnNumber(const QString &letters);

    static QString oldXlsMessage();

private:
    struct Xlsx;
    bool readCsv(int firstRow, int lastRow, const RowFn &fn);

    Limits m_limits;
    std::unique_ptr<Xlsx> m_xlsx;
    QString m_csvPath;
    QString m_csvName;
    bool m_csvUtf8 = true;
    bool m_isCsv = false;
    QString m_error;
};

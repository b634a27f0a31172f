#pragma once
#include "db/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class SpreadsheetReader;

// The spreadsheet import over the mapping table ExcelInsertList: which
// items of a target table can be imported, from which column, with which
// data type; the conversion of cells; and the run that hands each sheet row
// to the importer registered for the target table, one transaction per row.
namespace SpreadsheetImport {

// ExcelInsertList.LType
enum DataType { Text = 0, Number = 1, MoneyType = 2, DateType = 3, Staff = 4, ServiceStaff = 5, DocNumber = 6 };
DataType dataTypeOf(int lType);
// "字符类型", "数字类型", ... as the mapping grid shows them.
QString typeName(int lType);

// One row of ExcelInsertList.
struct ImportItem {
    qint64 LRecnum = 0;
    QString TableName;
    int PX = 0;
    QString LCaption;
    QString LField;     // the field of the target table the item fills
    QString LExcel;     // column letters, empty when not assigned
    bool msgflag = false;
    int LType = 0;
    QString LTypeName;
    QString LNote;
    int ZDCodeFlag = 0;
};

// The items of a target table, ordered by PX, LRecnum.
QList<ImportItem> loadMapping(const Database &db, const QString &table);
// Writes LExcel and msgflag of the given items in one transaction.
void saveMapping(const Database &db, const QList<ImportItem> &items);

enum class Mode { Add = 0, Update = 1 };           // "新增" / "修改"
enum class Duplicate { Skip = 0, NewNumber = 1 };  // "不导入" / "按新单号导入"
struct Options {
    Mode mode = Mode::Add;
    Duplicate duplicate = Duplicate::Skip;
    QString userId;   // the operator running the import
    QVariant target;  // where the screen files the rows (a partner directory), when it does
};

// The converted values of one sheet row, keyed by the items' LField. Only
// items whose cell holds a value are present.
struct Row {
    int number = 0;
    QHash<QString, QVariant> values;
    bool has(const QString &field) const { return values.contains(field); }
    QString text(const QString &field) const { return values.value(field).toString().trimmed(); }
};

enum class Outcome { Imported, Skipped };

// Writes one row into its table. Runs inside the row's transaction; throws
// RuleError (or DbError) to refuse the row with a message for the operator.
class TableImporter {
public:
    virtual ~TableImporter() = default;
    virtual Outcome importRow(const Database &db, const Row &row, const Options &options) = 0;
};
using ImporterFactory = std::function<std::unique_ptr<TableImporter>()>;
void registerImporter(const QString &table, const ImporterFactory &factory);
bool hasImporter(const QString &table);

// Converts a cell by data type: QString for text and document numbers,
// double for numbers, Money for money, QDate (QDateTime when a time is
// given) for dates, the staff code for staff members. An invalid QVariant
// with *error set when the cell does not fit the type.
QVariant convert(const Database &db, DataType type, const QVariant &cell, QString *error);

// Why the run cannot start (no item chosen, a bad column, bad rows), or empty.
QString checkRun(const QList<ImportItem> &items, int firstRow, int lastRow);

struct Result {
    int imported = 0;
    int skipped = 0;   // blank rows and rows the importer passed over
    int failed = 0;
    bool cancelled = false;
    QStringList errors;   // "第 N 行：..."
    QString summary() const;
};

// Called after each row with the rows done and the rows of the range;
// returning false cancels the run (rows already imported stay).
using Progress = std::function<bool(int done, int total)>;

// Imports rows firstRow..lastRow of the sheet into the table. Each row is
// its own transaction: a refused row is counted and reported, the others
// are kept. A value longer than its column's declared length refuses its row
// ("<item>长度不能超过<n>个字符!"). Throws RuleError, with nothing imported,
// when checkRun() objects, no importer is registered for the table, or the
// rows cannot be read or go beyond the reader's limits.
Result run(const Database &db, SpreadsheetReader &reader, int sheet, const QString &table,
           const QList<ImportItem> &items, int firstRow, int lastRow, const Options &options,
           const Progress &progress = {});

} // namespace SpreadsheetImport

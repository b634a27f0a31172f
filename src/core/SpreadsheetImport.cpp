/*
 * Imports spreadsheet rows into a table. The mapping rows in ExcelInsertList link each item's
 * field to a sheet column and a data type. Per-table importers are registered as factories under
 * the table name. run checks the mapping, reads the range once without writing, then reads it
 * again, converting each mapped cell by its type and passing each row to the importer in its own
 * transaction. It counts imported, failed and skipped rows, and a progress callback can cancel the
 * run between rows.
 */
#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "core/SpreadsheetReader.h"

#include <QDateTime>
#include <cmath>
#include <QLocale>
#include <QRegularExpression>

namespace SpreadsheetImport {

namespace {

QHash<QString, ImporterFactory> &importers()
{
    // A function-local static is created on first use, so registrations made during static
    // initialisation find it ready. Registering the same table again replaces the earlier factory.
    static QHash<QString, ImporterFactory> map;
    return map;
}

// A cell as the operator sees it, for messages and text items.
QString cellText(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double d = cell.toDouble();
        // Whole numbers (telephone numbers, codes) without an exponent or ".0".
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return cell.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    default:
        return cell.toString().trimmed();
    }
}

QVariant toDate(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime) return cell;
    if (cell.typeId() == QMetaType::Double) {
        // A numeric cell is read as a spreadsheet serial. If its time is midnight it becomes a
        // date, otherwise a date-time.
        const QDateTime dt = SpreadsheetReader::fromSerial(cell.toDouble());
        if (!dt.isValid()) return {};
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }
    const QString t = cell.toString().trimmed();
    // Formats are tried in order and the first valid one wins. Date-only formats come first, so
    // "2024-05-01" gives a QDate.
    for (const char *f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy/MM/dd", "yyyy.M.d", "yyyy年M月d日"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf8(f));
        if (d.isValid()) return d;
    }
    for (const char *f : {"yyyy-MM-dd hh:mm", "yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:mm", "yyyy-M-d h:mm:ss", "yyyy/M/d h:mm",
                          "yyyy/M/d h:mm:ss", "yyyy.M.d h:mm", "yyyy年M月d日 h:mm", "yyyy年M月d日 h:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromUtf8(f));
        if (dt.isValid()) return dt;
    }
    // An invalid QVariant tells convert that the text is not a date.
    return {};
}

QString staffCode(const Database &db, const QString &text, QString *error)
{
    // An exact code match wins. Otherwise a name is accepted only if it is unique, and LIMIT 2 is
    // enough to tell one name from several.
    const QVariant byCode = Sql::scalar(db, QStringLiteral("SELECT C_code FROM DepartPeson WHERE C_code = ?"), {text});
    if (!byCode.isNull()) return byCode.toString().trimmed();
    const auto rows = Sql::rows(db, QStringLiteral("SELECT C_code FROM DepartPeson WHERE C_name = ? LIMIT 2"), {text});
    if (rows.size() == 1) return rows.first().value(0).toString().trimmed();
    *error = rows.isEmpty() ? QStringLiteral("人员“%1”不存在").arg(text)
                            : QStringLiteral("有多个人员名为“%1”，请填写人员编号").arg(text);
    return {};
}

} // namespace

DataType dataTypeOf(int lType)
{
    // Any LType outside the Text..ServiceStaff range is treated as DocNumber.
    return lType >= Text && lType <= ServiceStaff ? DataType(lType) : DocNumber;
}

QString typeName(int lType)
{
    switch (dataTypeOf(lType)) {
    case Text: return QStringLiteral("字符类型");
    case Number: return QStringLiteral("数字类型");
    case MoneyType: return QStringLiteral("金额类型");
    case DateType: return QStringLiteral("日期类型");
    case Staff: return QStringLiteral("人员类型");
    case ServiceStaff: return QStringLiteral("服务人员类型");
    case DocNumber: break;
    }
    return QStringLiteral("单号");
}

QList<ImportItem> loadMapping(const Database &db, const QString &table)
{
    // COALESCE turns a null LType or ZDCodeFlag into 0. Items come back ordered by PX, then
    // LRecnum.
    const auto rows = Sql::rows(db,
        QStringLiteral("SELECT LRecnum, TableName, PX, LCaption, LField, LExcel, msgflag, COALESCE(LType, 0), "
                       "CASE COALESCE(LType, 0) WHEN 0 THEN '字符类型' WHEN 1 THEN '数字类型' WHEN 2 THEN '金额类型' "
                       "WHEN 3 THEN '日期类型' WHEN 4 THEN '人员类型' WHEN 5 THEN '服务人员类型' ELSE '单号' END AS LTypeName, "
                       "LNote, COALESCE(ZDCodeFlag, 0) FROM ExcelInsertList a WHERE 1 = 1 AND TableName = ? "
                       "ORDER BY PX, LRecnum"),
        {table});
    QList<ImportItem> items;
    for (const QSqlRecord &r : rows) {
        ImportItem it;
        it.LRecnum = r.value(0).toLongLong();
        it.TableName = r.value(1).toString().trimmed();
        it.PX = r.value(2).toInt();
        it.LCaption = r.value(3).toString().trimmed();
        it.LField = r.value(4).toString().trimmed();
        // Column letters are stored upper-case.
        it.LExcel = r.value(5).toString().trimmed().toUpper();
        it.msgflag = r.value(6).toInt() != 0;
        it.LType = r.value(7).toInt();
        it.LTypeName = r.value(8).toString();
        it.LNote = r.value(9).toString().trimmed();
        it.ZDCodeFlag = r.value(10).toInt();
        items << it;
    }
    return items;
}

void saveMapping(const Database &db, const QList<ImportItem> &items)
{
    // All the updates share one transaction, and only LExcel and msgflag are written.
    inTransaction(db, [&] {
        for (const ImportItem &it : items)
            Sql::exec(db, QStringLiteral("UPDATE ExcelInsertList SET LExcel = ?, msgflag = ? WHERE LRecnum = ?"),
                      {it.LExcel.trimmed().toUpper(), it.msgflag ? 1 : 0, it.LRecnum});
    });
}

void registerImporter(const QString &table, const ImporterFactory &factory) { importers().insert(table, factory); }
bool hasImporter(const QString &table) { return importers().contains(table); }

QVariant convert(const Database &db, DataType type, const QVariant &cell, QString *error)
{
    // The operator's text of the cell is made once and used both as the value for text types and
    // in the messages.
    const QString text = cellText(cell);
    switch (type) {
    case Text:
    case DocNumber:
        return text;
    case Number: {
        if (cell.typeId() == QMetaType::Double) return cell;
        bool ok = false;
        // Thousands separators are removed and the C locale is used. For example, "1,234.5" gives
        // 1234.5.
        const double d = QLocale::c().toDouble(QString(text).remove(QLatin1Char(',')), &ok);
        if (ok) return d;
        *error = QStringLiteral("“%1”不是有效的数字").arg(text);
        return {};
    }
    case MoneyType: {
        if (cell.typeId() == QMetaType::Double) return QVariant::fromValue(Money::fromDouble(cell.toDouble()));
        bool ok = false;
        const Money m = Money::parse(text, &ok);
        if (ok) return QVariant::fromValue(m);
        *error = QStringLiteral("“%1”不是有效的金额").arg(text);
        return {};
    }
    case DateType: {
        const QVariant d = toDate(cell);
        if (d.isValid()) return d;
        *error = QStringLiteral("“%1”不是有效的日期").arg(text);
        return {};
    }
    case Staff:
    case ServiceStaff: {
        const QString code = staffCode(db, text, error);
        // An empty code gives an invalid value, which run counts as a failure using staffCode's
        // message.
        return code.isEmpty() ? QVariant() : QVariant(code);
    }
    }
    return text;
}

QString checkRun(const QList<ImportItem> &items, int firstRow, int lastRow)
{
    bool any = false;
    for (const ImportItem &it : items) {
        // Only ticked items with a column are checked, and each column must map to a number of at
        // least 1.
        if (!it.msgflag || it.LExcel.trimmed().isEmpty()) continue;
        if (SpreadsheetReader::columnNumber(it.LExcel) < 1)
            return QStringLiteral("“%1”的对应列“%2”不是有效的列！").arg(it.LCaption, it.LExcel.trimmed());
        any = true;
    }
    if (!any) return QStringLiteral("请勾选要导入的内容并选择对应列！");
    // Row numbers start at 1.
    if (firstRow < 1 || lastRow < 1) return QStringLiteral("请输入导入起始行和导入终止行！");
    if (firstRow > lastRow) return QStringLiteral("导入起始行不能大于导入终止行！");
    return {};
}

QString Result::summary() const
{
    QString s = cancelled ? QStringLiteral("导入已取消。") : QStringLiteral("导入完成。");
    s += QStringLiteral("成功导入 %1 行，跳过 %2 行，失败 %3 行。").arg(imported).arg(skipped).arg(failed);
    constexpr int shown = 30;
    // At most 30 error lines are listed. For example, 45 errors show 30 lines followed by "另有 15
    // 行失败".
    for (int i = 0; i < errors.size() && i < shown; ++i) s += QLatin1Char('\n') + errors.at(i);
    if (errors.size() > shown) s += QStringLiteral("\n……另有 %1 行失败。").arg(errors.size() - shown);
    return s;
}

Result run(const Database &db, SpreadsheetReader &reader, int sheet, const QString &table,
           const QList<ImportItem> &items, int firstRow, int lastRow, const Options &options, const Progress &progress)
{
    // Every check runs before anything is read or written.
    const QString problem = checkRun(items, firstRow, lastRow);
    if (!problem.isEmpty()) throw RuleError(problem);
    const auto factory = importers().value(table);
    if (!factory) throw RuleError(QStringLiteral("没有“%1”的导入程序！").arg(table));
    const std::unique_ptr<TableImporter> importer = factory();

    struct Column {
        int index;   // 0-based
        const ImportItem *item;
    };
    QList<Column> columns;
    // Column keeps pointers into items, which outlives the run.
    for (const ImportItem &it : items)
        if (it.msgflag && !it.LExcel.trimmed().isEmpty())
            columns << Column{SpreadsheetReader::columnNumber(it.LExcel) - 1, &it};

    // The range is read through once before anything is written, so a file
    // beyond the reader's limits (or broken half-way) imports nothing.
    if (!reader.readRows(sheet, firstRow, lastRow, [](int, const QVariantList &) { return true; }))
        throw RuleError(reader.errorString());

    Result result;
    const int total = lastRow - firstRow + 1;
    int reached = firstRow - 1;
    // The second pass does the writing. `reached` records the last row delivered, so the skipped
    // count can follow a cancel.
    const bool read = reader.readRows(sheet, firstRow, lastRow, [&](int number, const QVariantList &cells) {
        reached = number;
        Row row;
        row.number = number;
        QString error;
        for (const Column &c : columns) {
            // Cells past the end of a short row, or empty, are left out rather than treated as
            // errors.
            if (c.index >= cells.size()) continue;
            const QVariant cell = cells.at(c.index);
            if (!cell.isValid() || cellText(cell).isEmpty()) continue;
            QString why;
            const QVariant v = convert(db, dataTypeOf(c.item->LType), cell, &why);
            if (!v.isValid()) {
                // Only the first failing item's message is reported, though later cells are still
                // converted.
                if (error.isEmpty()) error = c.item->LCaption + QStringLiteral("：") + why;
                continue;
            }
            row.values.insert(c.item->LField, v);
        }
        // A row with no values to import is neither imported nor failed.
        if (error.isEmpty() && row.values.isEmpty()) {
            // Nothing to import on this row; it counts as skipped below.
        } else if (!error.isEmpty()) {
            ++result.failed;
            result.errors << QStringLiteral("第 %1 行：%2").arg(number).arg(error);
        } else {
            try {
                // SQLite keeps any length: a value longer than its column is
                // refused here, naming the item, before the row is written.
                SchemaCatalog::checkLengths(table, row.values);
                // Each row has its own transaction, so a failing row leaves the rows before it
                // written. The commit is not reached when importRow throws.
                TransactionGuard tx(db);
                const Outcome outcome = importer->importRow(db, row, options);
                tx.commit();
                // Any outcome other than Imported ends up in the skipped count.
                if (outcome == Outcome::Imported) ++result.imported;
            } catch (const ColumnTooLong &e) {
                QString caption = e.column();
                for (const Column &c : columns)
                    if (c.item->LField.compare(e.column(), Qt::CaseInsensitive) == 0) caption = c.item->LCaption;
                ++result.failed;
                result.errors << QStringLiteral("第 %1 行：%2").arg(number).arg(ColumnTooLong::messageFor(caption, e.maxLength()));
            } catch (const DbError &e) {
                ++result.failed;
                result.errors << QStringLiteral("第 %1 行：%2").arg(number).arg(e.message());
            }
        }
        // Progress is reported after each row, counted from 1. A false return stops the read and
        // marks the run as cancelled.
        if (progress && !progress(number - firstRow + 1, total)) {
            result.cancelled = true;
            return false;
        }
        return true;
    });
    if (!read) throw RuleError(reader.errorString());
    const int rowsDone = result.cancelled ? reached - firstRow + 1 : total;
    // For example, with rows 2 to 11 (10 rows) cancelled after row 6, rowsDone is 5; with 3
    // imported and 1 failed, 1 row is skipped.
    result.skipped = std::max(0, rowsDone - result.imported - result.failed);
    // The final progress call is made only when the run was not cancelled.
    if (progress && !result.cancelled) progress(total, total);
    return result;
}

} // namespace SpreadsheetImport

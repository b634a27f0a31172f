#pragma once
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>
#include <xlsxwriter.h>
#include <zip.h>

// Writes small workbooks for reader and import tests. Each sheet is a list
// of rows; a cell is a QString, a number (int or double), a bool, a QDate
// or QDateTime (written as a serial number with a date format), or an
// invalid QVariant for an empty cell.
struct XlsxSheet {
    QString name;
    QVector<QVariantList> rows;
};

inline bool writeXlsx(const QString &path, const QVector<XlsxSheet> &sheets, bool constantMemory = false)
{
    lxw_workbook_options opts = {};
    opts.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;   // inline strings instead of shared ones
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opts);
    if (!wb) return false;
    lxw_format *dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy-mm-dd");
    lxw_format *timeFmt = workbook_add_format(wb);
    format_set_num_format(timeFmt, "yyyy-mm-dd hh:mm");
    for (const XlsxSheet &s : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant &v = s.rows[r][c];
                const auto row = lxw_row_t(r);
                const auto col = lxw_col_t(c);
                switch (v.typeId()) {
                case QMetaType::QString:
                    worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Double:
                    worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
                    break;
                case QMetaType::Bool:
                    worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
                    break;
                case QMetaType::QDate:
                case QMetaType::QDateTime: {
                    const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                    lxw_datetime d = {dt.date().year(), dt.date().month(), dt.date().day(),
                                      dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                    worksheet_write_datetime(ws, row, col, &d, v.typeId() == QMetaType::QDate ? dateFmt : timeFmt);
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A workbook written by hand, for sheets no spreadsheet program makes: one
// sheet "S" with the given XML, and shared strings when given.
inline bool writeRawXlsx(const QString &path, const QByteArray &sheetXml, const QByteArray &sharedXml = {})
{
    QList<QPair<const char *, QByteArray>> entries = {
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    if (!sharedXml.isEmpty()) entries.append({"xl/sharedStrings.xml", sharedXml});
    zipFile z = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z) return false;
    for (const auto &[entry, data] : entries) {
        zipOpenNewFileInZip(z, entry, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK;
}

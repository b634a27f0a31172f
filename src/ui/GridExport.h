#pragma once
#include <QString>
#include <QStringList>

class DataGrid;
class QWidget;

struct ExportOptions {
    QString fileName;             // empty: a new file in the temporary folder
    bool openAfterwards = true;   // with the desktop's spreadsheet program (never when VANDREL_NO_OPEN is set)
    bool valuesAsText = false;    // every value written as its display text
    QStringList fields;           // these result columns instead of the grid's visible ones
};

// Copies a grid's whole result into a new .xlsx workbook: row 1 the title,
// row 2 the subtitle, row 3 the captions of the exported columns (visible,
// width not zero, with a field name, in grid order), data from row 4, every
// cell in blue. Numbers and money are numbers, dates text as shown. The rows
// are streamed from the database with a progress dialog that can cancel.
// Returns the file written; empty when cancelled or failed ("Excel 文件保存失败!").
QString ExportGridToExcel(DataGrid *grid, const QString &title, const QString &subtitle,
                          const ExportOptions &options = {}, QWidget *parent = nullptr);

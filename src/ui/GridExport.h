#pragma once
#include <QString>
#include <QStringList>

class DataGrid;
class QAbstractItemModel;
class QHeaderView;
class QWidget;

struct ExportOptions {
    QString fileName;             // empty: a new file in the temporary folder
    bool openAfterwards = true;   // with the desktop's spreadsheet program (never when VANDREL_NO_OPEN is set)
    bool valuesAsText = false;    // every value written as its display text
    QStringList fields;           // these result columns instead of the grid's visible ones (query models only)
};

// Copies a model's rows into a new .xlsx workbook: row 1 the title, row 2 the
// subtitle, row 3 the captions of the exported columns (not hidden by the
// header, width not zero, in the header's order), data from row 4, every
// cell in blue. A PagedQueryModel streams its whole result from the database
// (numbers and money as numbers, dates as shown); another GridModel gives
// its rows in the grid's order with their stored values (a totals row
// included); any other model gives its shown texts, numbers as numbers. A progress dialog can cancel.
// Returns the file written; empty when cancelled or failed ("Excel 文件保存失败!").
QString ExportModelToExcel(QAbstractItemModel *model, const QHeaderView *header, const QString &title,
                           const QString &subtitle, const ExportOptions &options = {}, QWidget *parent = nullptr);

// A list grid's whole result (the columns with a field name): the export above.
QString ExportGridToExcel(DataGrid *grid, const QString &title, const QString &subtitle,
                          const ExportOptions &options = {}, QWidget *parent = nullptr);

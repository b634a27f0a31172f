#include "ui/GridExport.h"
#include "app/Messages.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "ui/DataGrid.h"
#include "ui/PagedQueryModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QUrl>

#include <xlsxwriter.h>

namespace {

constexpr int kMaxSheetRows = 1048576;
constexpr int kFirstDataRow = 3;            // zero-based: sheet row 4
constexpr int kMaxCellText = 32767;
constexpr lxw_color_t kBlue = 0x0000FF;     // colour index 5 of the classic palette

struct ExportColumn {
    GridColumn column;
    int recordIndex = -1;
    lxw_format *format = nullptr;
};

// Cell text: no control characters the file format cannot hold, no more
// than a cell takes.
QByteArray cellText(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n')) s += c;
    if (s.size() > kMaxCellText) s.truncate(kMaxCellText);
    return s.toUtf8();
}

QString defaultFileName(const QString &title)
{
    QString base = title.trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : base)
        if (forbidden.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    if (base.isEmpty()) base = QStringLiteral("export");
    return QDir(QDir::tempPath()).filePath(base + QLatin1Char('_')
                                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"))
                                           + QStringLiteral(".xlsx"));
}

} // namespace

QString ExportGridToExcel(DataGrid *grid, const QString &title, const QString &subtitle, const ExportOptions &options,
                          QWidget *parent)
{
    PagedQueryModel *model = grid ? grid->queryModel() : nullptr;
    if (!model) return {};

    QVector<ExportColumn> columns;
    if (!options.fields.isEmpty()) {
        for (const QString &f : options.fields) {
            const int c = model->columnOfField(f);
            if (c >= 0) columns.append(ExportColumn{model->column(c)});
        }
    } else {
        for (int p = 0; p < grid->positionCount(); ++p)
            if (grid->isVisibleAt(p) && grid->widthAt(p) != 0 && !grid->fieldAt(p).trimmed().isEmpty())
                columns.append(ExportColumn{model->column(grid->logicalAt(p))});
    }

    const QString path = options.fileName.isEmpty() ? defaultFileName(title) : options.fileName;
    lxw_workbook_options wbOptions{};
    wbOptions.constant_memory = LXW_TRUE;   // rows go straight to disk
    QByteArray tmpDir = QDir::tempPath().toUtf8();
    wbOptions.tmpdir = tmpDir.data();
    const QByteArray pathBytes = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(pathBytes.constData(), &wbOptions);
    if (!wb) {
        ShowInfo(QStringLiteral("Excel 文件保存失败!"), parent);
        return {};
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *blue = workbook_add_format(wb);
    format_set_font_color(blue, kBlue);
    format_set_font_name(blue, "宋体");
    format_set_font_size(blue, 9);
    for (int i = 0; i < columns.size(); ++i) {
        ExportColumn &ec = columns[i];
        ec.format = blue;
        const GridColumn &gc = ec.column;
        if (!options.valuesAsText && (gc.kind == ColumnKind::Money || gc.kind == ColumnKind::Float) && !gc.format.isEmpty()) {
            ec.format = workbook_add_format(wb);
            format_set_font_color(ec.format, kBlue);
            format_set_font_name(ec.format, "宋体");
            format_set_font_size(ec.format, 9);
            format_set_num_format(ec.format, QString(gc.format).remove(QLatin1Char('#')).toUtf8().constData());
        }
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), qBound(4.0, gc.width / 7.0, 80.0), blue);
    }

    bool failed = false;
    bool cancelled = false;
    bool truncated = false;
    const int total = model->rowCount();
    QProgressDialog progress(QStringLiteral("正在导出数据..."), QStringLiteral("取消"), 0, qMax(1, total), parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(800);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    auto writeText = [&](int row, int col, const QString &text) {
        if (worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), cellText(text).constData(), blue) != LXW_NO_ERROR)
            failed = true;
    };
    writeText(0, 0, title);
    if (!subtitle.isEmpty()) writeText(1, 0, subtitle);
    for (int i = 0; i < columns.size(); ++i) writeText(2, i, columns[i].column.caption);

    // The grid fetches nothing while the rows stream on the same connection.
    model->setSuspended(true);
    int row = kFirstDataRow;
    try {
        bool first = true;
        model->forEachRow([&](const QSqlRecord &rec) {
            if (first) {
                for (ExportColumn &ec : columns) ec.recordIndex = rec.indexOf(ec.column.field);
                first = false;
            }
            if (row >= kMaxSheetRows) {
                truncated = true;
                return false;
            }
            for (int i = 0; i < columns.size(); ++i) {
                const ExportColumn &ec = columns[i];
                if (ec.recordIndex < 0) continue;
                const QVariant v = rec.value(ec.recordIndex);
                if (v.isNull()) continue;
                lxw_error rc = LXW_NO_ERROR;
                const ColumnKind kind = ec.column.kind;
                if (!options.valuesAsText && kind == ColumnKind::Int) {
                    rc = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(i), double(v.toLongLong()), ec.format);
                } else if (!options.valuesAsText && (kind == ColumnKind::Money || kind == ColumnKind::Float)) {
                    rc = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(i), Money::fromVariant(v).toDouble(), ec.format);
                } else {
                    const QString text = PagedQueryModel::formatValue(v, ec.column);
                    if (text.isEmpty()) continue;
                    rc = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(i), cellText(text).constData(), ec.format);
                }
                if (rc != LXW_NO_ERROR) failed = true;
            }
            ++row;
            if ((row & 255) == 0) {
                progress.setValue(qMin(row - kFirstDataRow, total));
                QCoreApplication::processEvents();
                if (progress.wasCanceled()) {
                    cancelled = true;
                    return false;
                }
            }
            return !failed;
        });
    } catch (const DbError &) {
        failed = true;
    }
    model->setSuspended(false);
    progress.close();

    const lxw_error closed = workbook_close(wb);
    if (cancelled) {
        QFile::remove(path);
        return {};
    }
    if (failed || closed != LXW_NO_ERROR) {
        QFile::remove(path);
        ShowInfo(QStringLiteral("Excel 文件保存失败!"), parent);
        return {};
    }
    if (truncated)
        ShowInfo(QStringLiteral("数据超过电子表格的最大行数，只导出了前 ") + QString::number(kMaxSheetRows - kFirstDataRow)
                     + QStringLiteral(" 行。"), parent);
    if (options.openAfterwards && !qEnvironmentVariableIsSet("VANDREL_NO_OPEN"))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

/*
 * Writes a model's rows into a new .xlsx workbook through libxlsxwriter in constant-memory mode,
 * so every sheet row must be written in ascending order. ExportModelToExcel first chooses the
 * exported columns: the asked-for fields of a PagedQueryModel, or else the header's visible
 * columns in visual order. It then builds one SheetWriter, which writes the title, subtitle and
 * caption rows and opens the progress dialog. One of three loops feeds it data rows through
 * writeRow: a database stream, a GridModel's stored values, or another model's display texts.
 * Finally it calls finish to close the file and report the outcome.
 */
#include "ui/GridExport.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "ui/DataGrid.h"
#include "core/PagedQueryModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QUrl>
#include <functional>

#include <xlsxwriter.h>

namespace {

// The sheet limit counts rows from zero, so the last usable index is 1048575 and 1048573 data rows
// fit below the three heading rows.
constexpr int kMaxSheetRows = 1048576;
constexpr int kFirstDataRow = 3;            // zero-based: sheet row 4
// Longer cell text is cut to this many UTF-16 units.
constexpr int kMaxCellText = 32767;
constexpr lxw_color_t kBlue = 0x0000FF;     // colour index 5 of the classic palette

// One exported column: its description, where its value sits in the model, where it sits in a
// streamed record (resolved from the first record), and the cell format used for its data.
struct ExportColumn {
    GridColumn column;
    int modelColumn = -1;
    int recordIndex = -1;
    lxw_format *format = nullptr;
};

// Cell text: no control characters the file format cannot hold, no more
// than a cell takes.
QByteArray cellText(const QString &text)
{
    // Only tab and newline survive among characters below 0x20; every other control character is
    // dropped.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n')) s += c;
    if (s.size() > kMaxCellText) s.truncate(kMaxCellText);
    return s.toUtf8();
}

// Characters not allowed in file names and control characters become '_', and a blank title falls
// back to "export". For example, the title "a/b" gives "a_b_" plus a millisecond timestamp and
// ".xlsx" in the temporary folder.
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

// True only when Money::parse accepts the text and the text is not blank, so an empty string never
// counts as a number.
bool looksNumeric(const QString &text)
{
    bool ok = false;
    Money::parse(text, &ok);
    return ok && !text.trimmed().isEmpty();
}

// One export: the workbook, its formats, the progress dialog and the
// outcome. Both kinds of model write through it.
class SheetWriter {
public:
    // The progress range is at least 0..1, even for an empty model.
    SheetWriter(QVector<ExportColumn> columns, const QString &title, const QString &subtitle, const ExportOptions &options,
                int total, QWidget *parent)
        : m_columns(std::move(columns)), m_options(options), m_total(total), m_parent(parent),
          m_progress(QStringLiteral("正在导出数据..."), QStringLiteral("取消"), 0, qMax(1, total), parent)
    {
        m_path = options.fileName.isEmpty() ? defaultFileName(title) : options.fileName;
        lxw_workbook_options wbOptions{};
        // Constant memory means a row cannot be revisited once a later row is written, which is
        // why the three heading rows are written here before any data row.
        wbOptions.constant_memory = LXW_TRUE;   // rows go straight to disk
        // The byte array is a member so the pointer stored in the options stays valid for the
        // writer's life.
        m_tmpDir = QDir::tempPath().toUtf8();
        wbOptions.tmpdir = m_tmpDir.data();
        m_wb = workbook_new_opt(QFile::encodeName(m_path).constData(), &wbOptions);
        // On a failed open no sheet or format exists; isOpen reports false and finish shows the
        // failure.
        if (!m_wb) return;
        m_ws = workbook_add_worksheet(m_wb, nullptr);
        m_blue = blueFormat();
        for (int i = 0; i < m_columns.size(); ++i) {
            ExportColumn &ec = m_columns[i];
            ec.format = m_blue;
            const GridColumn &gc = ec.column;
            // Money and float columns that have a display mask get a format object of their own,
            // so setting its number format leaves the shared blue format untouched. Every '#' is
            // removed from the mask first; for example, "#0.00" becomes "0.00".
            if (!options.valuesAsText && (gc.kind == ColumnKind::Money || gc.kind == ColumnKind::Float) && !gc.format.isEmpty()) {
                ec.format = blueFormat();
                format_set_num_format(ec.format, QString(gc.format).remove(QLatin1Char('#')).toUtf8().constData());
            }
            // The grid width in pixels is divided by 7 and bounded to 4..80 character widths; for
            // example, 140 px gives 20.
            worksheet_set_column(m_ws, lxw_col_t(i), lxw_col_t(i), qBound(4.0, gc.width / 7.0, 80.0), m_blue);
        }
        m_progress.setWindowTitle(title);
        m_progress.setWindowModality(Qt::WindowModal);
        m_progress.setMinimumDuration(800);
        m_progress.setAutoClose(false);
        m_progress.setAutoReset(false);
        writeText(0, 0, title);
        if (!subtitle.isEmpty()) writeText(1, 0, subtitle);
        for (int i = 0; i < m_columns.size(); ++i) writeText(2, i, m_columns[i].column.caption);
    }

    bool isOpen() const { return m_wb != nullptr; }
    QVector<ExportColumn> &columns() { return m_columns; }

    // One data row; value(i) is the value of exported column i. False when
    // the export must stop (cancelled, failed, sheet full).
    bool writeRow(const std::function<QVariant(int)> &value)
    {
        // Once the last sheet row is used, the next row offered sets the truncation flag, so the
        // notice appears only when rows were really left out.
        if (m_row >= kMaxSheetRows) {
            m_truncated = true;
            return false;
        }
        for (int i = 0; i < m_columns.size(); ++i) {
            const ExportColumn &ec = m_columns[i];
            const QVariant v = value(i);
            // Null and invalid values leave the cell empty.
            if (v.isNull() || !v.isValid()) continue;
            lxw_error rc = LXW_NO_ERROR;
            // A label in a number column (the totals row's "合计") stays text.
            const ColumnKind kind = v.typeId() == QMetaType::QString && GridModel::isNumeric(ec.column.kind)
                    && !looksNumeric(v.toString())
                ? ColumnKind::Text
                : ec.column.kind;
            // Integers and money or float values are written as numbers unless valuesAsText is
            // set; every other case is written as the model's formatted text, and empty text
            // leaves the cell blank.
            if (!m_options.valuesAsText && kind == ColumnKind::Int) {
                rc = worksheet_write_number(m_ws, lxw_row_t(m_row), lxw_col_t(i), double(v.toLongLong()), ec.format);
            } else if (!m_options.valuesAsText && (kind == ColumnKind::Money || kind == ColumnKind::Float)) {
                rc = worksheet_write_number(m_ws, lxw_row_t(m_row), lxw_col_t(i), Money::fromVariant(v).toDouble(), ec.format);
            } else {
                const QString text = PagedQueryModel::formatValue(v, ec.column);
                if (text.isEmpty()) continue;
                rc = worksheet_write_string(m_ws, lxw_row_t(m_row), lxw_col_t(i), cellText(text).constData(), ec.format);
            }
            // A failing cell does not stop this row; it makes this and every later call return
            // false.
            if (rc != LXW_NO_ERROR) m_failed = true;
        }
        ++m_row;
        // Progress is updated and events are processed every 256 rows. processEvents is what lets
        // the cancel button be seen at all. The value shown is the number of rows written so far,
        // capped at the total.
        if ((m_row & 255) == 0) {
            m_progress.setValue(qMin(m_row - kFirstDataRow, m_total));
            QCoreApplication::processEvents();
            if (m_progress.wasCanceled()) {
                m_cancelled = true;
                return false;
            }
        }
        return !m_failed;
    }

    void fail() { m_failed = true; }

    // Closes the workbook and tells the operator how it went; the file, or
    // empty when cancelled or failed.
    QString finish()
    {
        // The dialog is closed first, so the message boxes below are not hidden behind it.
        m_progress.close();
        if (!m_wb) {
            ShowInfo(QStringLiteral("Excel 文件保存失败!"), m_parent);
            return {};
        }
        // The file is written only on workbook_close. The handle is cleared because the workbook
        // may not be closed twice.
        const lxw_error closed = workbook_close(m_wb);
        m_wb = nullptr;
        // Cancelling removes the partial file without a message.
        if (m_cancelled) {
            QFile::remove(m_path);
            return {};
        }
        if (m_failed || closed != LXW_NO_ERROR) {
            QFile::remove(m_path);
            ShowInfo(QStringLiteral("Excel 文件保存失败!"), m_parent);
            return {};
        }
        // A truncated export still counts as success and returns its path after the notice.
        if (m_truncated)
            ShowInfo(QStringLiteral("数据超过电子表格的最大行数，只导出了前 ") + QString::number(kMaxSheetRows - kFirstDataRow)
                         + QStringLiteral(" 行。"), m_parent);
        if (m_options.openAfterwards && !qEnvironmentVariableIsSet("VANDREL_NO_OPEN"))
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_path));
        return m_path;
    }

private:
    // Each call adds a new format object to the workbook, so it needs an open workbook.
    lxw_format *blueFormat()
    {
        lxw_format *f = workbook_add_format(m_wb);
        format_set_font_color(f, kBlue);
        format_set_font_name(f, "宋体");
        format_set_font_size(f, 9);
        return f;
    }
    void writeText(int row, int col, const QString &text)
    {
        if (worksheet_write_string(m_ws, lxw_row_t(row), lxw_col_t(col), cellText(text).constData(), m_blue) != LXW_NO_ERROR)
            m_failed = true;
    }

    QVector<ExportColumn> m_columns;
    ExportOptions m_options;
    int m_total;
    QWidget *m_parent;
    QProgressDialog m_progress;
    QString m_path;
    QByteArray m_tmpDir;
    lxw_workbook *m_wb = nullptr;
    lxw_worksheet *m_ws = nullptr;
    lxw_format *m_blue = nullptr;
    // Zero-based index of the next sheet row to write; data starts below the title, subtitle and
    // caption rows.
    int m_row = kFirstDataRow;
    bool m_failed = false, m_cancelled = false, m_truncated = false;
};

} // namespace

QString ExportModelToExcel(QAbstractItemModel *model, const QHeaderView *header, const QString &title,
                           const QString &subtitle, const ExportOptions &options, QWidget *parent)
{
    // With no model or header, no workbook is created and nothing is shown.
    if (!model || !header) return {};
    // A PagedQueryModel is checked first, so it takes the streaming branch even when it also casts
    // to GridModel.
    auto *paged = qobject_cast<PagedQueryModel *>(model);
    auto *grid = qobject_cast<GridModel *>(model);

    // The exported columns: visible, of some width, in the order shown (or
    // the fields asked for); a result column of a query model.
    QVector<ExportColumn> columns;
    // Requested fields that the query model does not have are skipped silently.
    if (paged && !options.fields.isEmpty()) {
        for (const QString &f : options.fields) {
            const int c = paged->columnOfField(f);
            if (c >= 0) columns.append(ExportColumn{paged->column(c), c});
        }
    } else {
        for (int p = 0; p < header->count(); ++p) {
            // p is the visual position and l the logical column, so the columns follow the order
            // the user sees.
            const int l = header->logicalIndex(p);
            if (l < 0 || l >= model->columnCount() || header->isSectionHidden(l) || header->sectionSize(l) == 0) continue;
            if (grid) {
                // GridModel columns without a field name are left out.
                if (!grid->column(l).field.trimmed().isEmpty()) columns.append(ExportColumn{grid->column(l), l});
                continue;
            }
            GridColumn gc;
            gc.caption = model->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString();
            gc.width = header->sectionSize(l);
            // A plain model's column kind is guessed from its first row's display value. Date
            // kinds are turned back into text so the shown form is exported unchanged.
            gc.kind = model->rowCount() > 0 ? GridModel::kindOfValue(model->index(0, l).data(Qt::DisplayRole)) : ColumnKind::Text;
            if (GridModel::isDate(gc.kind)) gc.kind = ColumnKind::Text;   // dates as the model shows them
            columns.append(ExportColumn{gc, l});
        }
    }

    SheetWriter sheet(columns, title, subtitle, options, model->rowCount(), parent);
    // finish on a failed open only shows the failure and returns empty.
    if (!sheet.isOpen()) return sheet.finish();
    QVector<ExportColumn> &cols = sheet.columns();
    if (paged) {
        // The whole result streams from the database in the grid's order;
        // the grid fetches nothing meanwhile on the same connection.
        paged->setSuspended(true);
        try {
            bool first = true;
            paged->forEachRow([&](const QSqlRecord &rec) {
                if (first) {
                    // Field positions are looked up once, from the first record. A field missing
                    // from the record gets -1, which gives empty cells.
                    for (ExportColumn &ec : cols) ec.recordIndex = rec.indexOf(ec.column.field);
                    first = false;
                }
                // writeRow's result is returned to forEachRow as the callback's answer.
                return sheet.writeRow([&](int i) { return cols[i].recordIndex < 0 ? QVariant() : rec.value(cols[i].recordIndex); });
            });
        } catch (const DbError &) {
            sheet.fail();
        }
        paged->setSuspended(false);
    } else if (grid) {
        // Rows as the grid shows them (its order, a totals row last), values
        // as stored so numbers stay numbers.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (!sheet.writeRow([&](int i) { return grid->rawValue(r, cols[i].modelColumn); })) break;
    } else {
        for (int r = 0; r < model->rowCount(); ++r)
            if (!sheet.writeRow([&](int i) { return model->index(r, cols[i].modelColumn).data(Qt::DisplayRole); })) break;
    }
    return sheet.finish();
}

QString ExportGridToExcel(DataGrid *grid, const QString &title, const QString &subtitle, const ExportOptions &options,
                          QWidget *parent)
{
    // Nothing is exported when the grid has no grid model.
    if (!grid || !grid->gridModel()) return {};
    return ExportModelToExcel(grid->gridModel(), grid->horizontalHeader(), title, subtitle, options, parent);
}

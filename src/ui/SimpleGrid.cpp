#include "ui/SimpleGrid.h"

#include <QFile>
#include <QHeaderView>
#include <xlsxwriter.h>

TSimpleGrid::TSimpleGrid(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #E4E4E4; }"));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    setSortingEnabled(true);
}

void TSimpleGrid::setColumns(const QStringList &captions)
{
    setColumnCount(captions.size());
    setHorizontalHeaderLabels(captions);
}

void TSimpleGrid::setRows(const QVector<QStringList> &rows, const QVariantList &keys)
{
    const QVariant current = currentKey();
    setSortingEnabled(false);
    clearContents();
    setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            auto *it = new QTableWidgetItem(c < rows.at(r).size() ? rows.at(r).at(c) : QString());
            if (c == 0) it->setData(Qt::UserRole, r < keys.size() ? keys.at(r) : QVariant(r));
            if (c == m_highlightColumn) {
                it->setBackground(m_highlight);
                it->setTextAlignment(Qt::AlignCenter);
            }
            setItem(r, c, it);
        }
    }
    setSortingEnabled(true);
    if (current.isValid()) selectKey(current);
}

QVariant TSimpleGrid::keyAt(int row) const
{
    const QTableWidgetItem *it = item(row, 0);
    return it ? it->data(Qt::UserRole) : QVariant();
}

QVariant TSimpleGrid::currentKey() const { return currentRow() >= 0 ? keyAt(currentRow()) : QVariant(); }

bool TSimpleGrid::selectKey(const QVariant &key)
{
    for (int r = 0; r < rowCount(); ++r)
        if (keyAt(r) == key) {
            setCurrentCell(r, qMax(0, currentColumn()));
            return true;
        }
    return false;
}

bool TSimpleGrid::exportXlsx(const QString &fileName, const QString &title, const QString &subtitle) const
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(fileName).constData());
    if (!wb) return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *blue = workbook_add_format(wb);
    format_set_font_color(blue, LXW_COLOR_BLUE);
    auto put = [&](int r, int c, const QString &text) { worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), blue); };
    put(0, 0, title);
    put(1, 0, subtitle);
    int out = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c) || columnWidth(c) == 0) continue;
        put(2, out, horizontalHeaderItem(c) ? horizontalHeaderItem(c)->text() : QString());
        for (int r = 0; r < rowCount(); ++r) put(3 + r, out, item(r, c) ? item(r, c)->text() : QString());
        ++out;
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

/*
 * Small helpers for list grids. Title-click sorting alternates the direction on the model's sort
 * field. Display masks are set for every numeric and date column, then the model is told once.
 * Spreadsheet column letters are built for 1..702. A delegate paints striped rows and its own
 * selection colours.
 */
#include "ui/GridHelpers.h"
#include "core/Session.h"
#include "ui/DataGrid.h"
#include "core/GridModel.h"

#include <QApplication>
#include <QPainter>

void ToggleColumnSort(DataGrid *grid, int column)
{
    if (!grid) return;
    GridModel *model = grid->gridModel();
    if (!model || !model->isOpen() || column < 0 || column >= model->columnCount()) return;
    const GridColumn &col = model->column(column);
    if (!col.sortable || col.field.isEmpty()) return;
    // The field match ignores case. A second click on an ascending column turns it descending; any
    // other click, including one on a new column, sorts ascending.
    const bool sameColumn = model->sortField().compare(col.field, Qt::CaseInsensitive) == 0;
    const Qt::SortOrder order = sameColumn && model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder;
    // The indicator changes only when the model accepts the sort.
    if (model->sortByField(col.field, order)) grid->showSortIndicator();
}

void SetFieldDisplayFormats(GridModel *model, bool dateOnly)
{
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c) {
        GridColumn &col = model->columnRef(c);
        switch (col.kind) {
        case ColumnKind::Float:
        case ColumnKind::Money: {
            const QString upper = col.field.toUpper();
            // A field such as "QTY_NUM" or "TOTAL_AMOUNT" gets an empty mask and is shown
            // unformatted; other float and money fields get MoneyDisplayFormat.
            col.format = upper.contains(QLatin1String("AMOUNT")) || upper.contains(QLatin1String("NUM"))
                ? QString() : MoneyDisplayFormat;
            break;
        }
        case ColumnKind::Date:
            col.format = QStringLiteral("yyyy-MM-dd");
            break;
        case ColumnKind::DateTime:
            col.format = dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm");
            break;
        default:
            break;
        }
    }
    // One notification after all columns change, not one per column.
    model->notifyColumnsChanged();
}

QString ColumnLetters(int n)
{
    if (n < 1 || n > 702) return {};
    auto letter = [](int i) { return QChar(QLatin1Char(char('A' + i - 1))); };
    if (n <= 26) return QString(letter(n));
    // For example, n=27 gives div 1 and mod 1, so "AA". n=52 gives div 2 and mod 0, so the first
    // letter steps back to 'A' and the second is 'Z', giving "AZ". n=702 gives "ZZ".
    const int div = n / 26;
    const int mod = n % 26;
    QString out;
    out += letter(mod != 0 ? div : div - 1);
    out += mod == 0 ? QChar(QLatin1Char('Z')) : letter(mod);
    return out;
}

QColor DrawStripedGridCell::stripeColor() { return QColor(0xE4, 0xE4, 0xE4); }

void DrawStripedGridCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // A selected cell is drawn as unselected, with the highlight brush and white text, so the
    // style does not paint its own selection over these colours.
    if (opt.state & QStyle::State_Selected) {
        opt.backgroundBrush = opt.palette.brush(QPalette::Active, QPalette::Highlight);
        opt.palette.setColor(QPalette::Text, Qt::white);
        opt.state &= ~QStyle::State_Selected;
    } else if (index.row() % 2 == 1 && opt.backgroundBrush.style() == Qt::NoBrush) {
        opt.backgroundBrush = stripeColor();
    }
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}

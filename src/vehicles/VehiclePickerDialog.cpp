/*
 * Shows a borderless popup under a plate field that lists vehicles matching what is typed, and
 * writes the chosen plate back into that field. The constructor builds the search field, a paged
 * grid over a PagedQueryModel and the count and hint labels, then runs a first search with the
 * field's current text. Each edit of the search field calls search, which asks
 * VehicleQueries::pickerList for the SQL and hands it to the model. A click or an Enter key in the
 * grid goes through choose, which sets m_chosen before accepting. The pick helper runs the dialog
 * modally and reports m_chosen back to the two Show functions.
 */
#include "vehicles/VehiclePickerDialog.h"
#include "core/CommonServices.h"
#include "core/PagedQueryModel.h"
#include "db/DbError.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "vehicles/VehicleQueries.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The plate field is the dialog's parent, and its text, size and screen position decide the
// popup's first filter, width and placement.
TFrmCarPick::TFrmCarPick(QLineEdit *plateField, bool allVehicles, int width)
    : QDialog(plateField), m_field(plateField), m_all(allVehicles)
{
    setObjectName(allVehicles ? QStringLiteral("FrmAllCarPick") : QStringLiteral("FrmCarPick"));
    // Qt::Popup grabs mouse and keyboard input and closes the window when the user clicks outside
    // it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);

    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("查找"), this);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setAccessibleName(QStringLiteral("查找"));
    caption->setBuddy(edtSearch);
    top->addWidget(caption);
    top->addWidget(edtSearch, 1);
    main->addLayout(top);

    m_model = new PagedQueryModel(appDatabase(), this);
    // The sixth grid column depends on the mode: the all-vehicles list shows the CarPailiang text
    // column, and the scoped list shows the ZuoweiNumber integer column.
    const QString sixth = allVehicles ? QStringLiteral("CarPailiang") : QStringLiteral("ZuoweiNumber");
    m_model->setColumns({
        {QStringLiteral("DepartName"), QStringLiteral("部门"), 70},
        {QStringLiteral("CarTypeName"), QStringLiteral("车辆类型"), 70},
        {QStringLiteral("CarCPH"), QStringLiteral("车牌号"), 80},
        {QStringLiteral("CarName"), QStringLiteral("车辆名称"), 100},
        {QStringLiteral("CarYanse"), QStringLiteral("颜色"), 50},
        {sixth, allVehicles ? QStringLiteral("排量") : QStringLiteral("座位"), 40,
         allVehicles ? ColumnKind::Text : ColumnKind::Int},
        {QStringLiteral("RanyouTypeName"), allVehicles ? QStringLiteral("燃油") : QStringLiteral("充电类型"), 70},
    });
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setQueryModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    main->addWidget(grid, 1);

    auto *bottom = new QHBoxLayout;
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblHint = new QLabel(allVehicles ? QStringLiteral("说明：支持车牌号、名称、颜色、排量过滤")
                                     : QStringLiteral("说明：支持车牌号、名称、颜色、过滤"),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    bottom->addWidget(lblCount);
    bottom->addStretch();
    bottom->addWidget(lblHint);
    main->addLayout(bottom);

    // Both children are filtered so that eventFilter can catch Escape, Down and Enter before the
    // widgets handle them.
    edtSearch->installEventFilter(this);
    grid->installEventFilter(this);
    // textEdited fires only on user edits and not on setText, so the programmatic prefill below
    // does not run a second search.
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString &t) { search(t); });
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { choose(i.row()); });

    // A negative width takes the field's own width. For example, -1 on a 120 px field gives
    // 120×260, and 490 gives 490×260. The height is always 260.
    resize(width < 0 ? plateField->width() : width, 260);
    // Maps the field's bottom-left corner to screen coordinates, so the popup opens directly below
    // the field.
    move(plateField->mapToGlobal(QPoint(0, plateField->height())));
    // Because setText does not emit textEdited, the first search is made explicitly. The list then
    // opens already filtered by the plate the field holds.
    edtSearch->setText(plateField->text().trimmed());
    search(edtSearch->text());
}

void TFrmCarPick::search(const QString &text)
{
    try {
        // The built order columns become ascending sort terms for the paged model, which adds its
        // own ORDER BY.
        const auto built = VehicleQueries::pickerList(m_model->database(), text, m_all);
        QVector<SortTerm> order;
        for (const QString &f : built.order) order.append({f, Qt::AscendingOrder});
        m_model->setQuery(built.sql, built.binds, QStringLiteral("Recnum"), order);
    } catch (const DbError &e) {
        // On a database error the model is closed before the error is reported, and the count
        // below is still updated from whatever rowCount then returns.
        m_model->close();
        ReportError(e, QStringLiteral("UnitCarPick"), QStringLiteral("search"), QStringLiteral("车辆选择"));
    }
    lblCount->setText(QStringLiteral("合计：%1条").arg(m_model->rowCount()));
    // Selecting row 0 lets Enter choose the first match straight away.
    if (m_model->rowCount() > 0) grid->goToRow(0);
}

bool TFrmCarPick::choose(int row)
{
    // Rejects out-of-range rows, such as -1 when Enter arrives with no current row. Nothing is
    // written and the popup stays open.
    if (row < 0 || row >= m_model->rowCount()) return false;
    m_field->setText(m_model->value(row, QStringLiteral("CarCPH")).toString().trimmed());
    // Set before accept so that pick, reading chosen() after exec returns, reports true.
    m_chosen = true;
    accept();
    return true;
}

bool TFrmCarPick::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Escape closes the popup without choosing, from either the search field or the grid.
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (watched == edtSearch && key == Qt::Key_Down && m_model->rowCount() > 0) {
            grid->setFocus();
            // qMax turns a current row of -1 into 0, so moving down from the search field always
            // lands on a row.
            grid->goToRow(qMax(0, grid->currentRow()));
            return true;
        }
        if (watched == grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            choose(grid->currentRow());
            return true;
        }
    }
    // All other events keep their normal handling.
    return QDialog::eventFilter(watched, event);
}

namespace {
// A null field gives false without showing anything. Otherwise the dialog runs modally on the
// stack and its chosen flag is the result.
bool pick(QLineEdit *field, bool all, int width)
{
    if (!field) return false;
    TFrmCarPick picker(field, all, width);
    // Focus starts in the search field, so typing filters at once.
    picker.edtSearch->setFocus();
    picker.exec();
    return picker.chosen();
}
} // namespace

// The plain picker lists in-service vehicles within the operator's scope, and the All variant
// lists every vehicle.
bool ShowVehiclePicker(QLineEdit *plateField, int width) { return pick(plateField, false, width); }
bool ShowAllVehiclePicker(QLineEdit *plateField, int width) { return pick(plateField, true, width); }

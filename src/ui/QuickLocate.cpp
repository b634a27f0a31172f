/*
 * Builds a dialog that offers one radio button per visible grid column, reads a value and moves
 * the grid to the first row where that column matches. Each button's id in the button group is the
 * column's model index, so chosenColumn returns a model column directly, or -1 when none is
 * checked. chooseColumn checks a button and shows whether the match will be exact or partial,
 * judged by the column kind. search checks the input, asks the grid model to locate the row, moves
 * the grid and closes. QuickLocate opens the dialog only for a grid with an open model.
 */
#include "ui/QuickLocate.h"
#include "ui/Widgets.h"
#include "ui/FormStyle.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "ui/DataGrid.h"
#include "core/GridModel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Buttons fill columns of ten: button n goes to row n % 10, column n / 10. The 23rd visible column
// (n = 22) lands at row 2, column 2.
constexpr int kChoicesPerColumn = 10;
// Every kind other than Text matches exactly; only Text matches partially.
bool exactKind(ColumnKind k) { return k != ColumnKind::Text; }
}

TFrmQuickLocate::TFrmQuickLocate(DataGrid *grid, int column, QWidget *parent) : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("FrmQuickLocate"));
    setWindowTitle(QStringLiteral("快速定位查询"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("请选择一个列进行快速查询"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto *grid_ = new QGridLayout(group);
    m_choices = new QButtonGroup(this);
    int n = 0;
    GridModel *model = grid->gridModel();
    // Walking display positions lists the captions in the grid's shown order, while the button ids
    // stay logical model indexes.
    for (int p = 0; p < grid->positionCount(); ++p) {
        if (!grid->isVisibleAt(p)) continue;
        const int logical = grid->logicalAt(p);
        auto *b = new QRadioButton(model->column(logical).caption, group);
        m_choices->addButton(b, logical);
        grid_->addWidget(b, n % kChoicesPerColumn, n / kChoicesPerColumn);
        ++n;
    }
    layout->addWidget(group, 1);
    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("lblMode"));
    layout->addWidget(m_mode);
    auto *row = new QHBoxLayout;
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("Edit1"));
    row->addWidget(inputLabel(QStringLiteral("输入查询条件："), m_input, this));
    row->addWidget(m_input, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("btnQuery"));
    query->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(query);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(query, &QPushButton::clicked, this, [this] { search(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int c) { chooseColumn(c); });

    // Ceiling division: 23 choices need 3 columns. The width grows by 74 pixels for each choice
    // column beyond six, so 8 columns give 460 + 148 = 608.
    const int choiceColumns = (n + kChoicesPerColumn - 1) / kChoicesPerColumn;
    resize(460 + 74 * qMax(0, choiceColumns - 6), 360);
    // A column with no button, such as a hidden one or -1, leaves nothing checked and the mode
    // label empty.
    chooseColumn(column);
    InitFormStyle(this);
    m_input->setFocus();
}

void TFrmQuickLocate::chooseColumn(int column)
{
    QAbstractButton *b = m_choices->button(column);
    if (!b) {
        m_mode->clear();
        return;
    }
    b->setChecked(true);
    m_mode->setText(exactKind(m_grid->gridModel()->column(column).kind) ? QStringLiteral("精确定位")
                                                                         : QStringLiteral("模糊定位"));
}

int TFrmQuickLocate::chosenColumn() const { return m_choices->checkedId(); }

bool TFrmQuickLocate::isExactMode() const
{
    const int c = chosenColumn();
    // With no chosen column this is false, the same answer as a text column.
    return c >= 0 && exactKind(m_grid->gridModel()->column(c).kind);
}

int TFrmQuickLocate::search()
{
    const int c = chosenColumn();
    if (c < 0) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择快速定位查询的列！"));
        return -1;
    }
    const QString text = m_input->text().trimmed();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请输入要查询的条件！"));
        m_input->setFocus();
        return -1;
    }
    int row = -1;
    try {
        // The third argument asks for a partial match, the inverse of exact mode. A DbError is
        // shown and leaves row at -1; other exceptions are not caught here.
        row = m_grid->gridModel()->locate(c, text, !isExactMode());
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical);
    }
    if (row >= 0) m_grid->goToRow(row);
    // The dialog closes whether the row was found, missing or the search failed. Only the two
    // input checks above keep it open.
    accept();
    return row;
}

void QuickLocate(DataGrid *grid, int column, QWidget *parent)
{
    // The dialog reads captions and kinds from the model, so it never opens without an open one.
    if (!grid || !grid->gridModel() || !grid->gridModel()->isOpen()) return;
    TFrmQuickLocate dlg(grid, column, parent);
    dlg.exec();
}

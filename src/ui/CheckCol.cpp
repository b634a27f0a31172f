/*
 * Builds a dialog that lists the grid's offered columns by caption, each with a check box set from
 * the column's current visibility. The buttons check or clear every entry, call ResetGridColumns
 * for the section, close without changes, or write the checks back into the grid and accept.
 * Writing back matches list entries to grid positions by trimmed caption, so the list is a
 * snapshot taken when the dialog opens, while the grid's positions are read again at save time.
 */
#include "ui/CheckCol.h"
#include "ui/FormStyle.h"
#include "ui/DataGrid.h"
#include "ui/GridColumns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char *kHint = "说明：列的宽度直接在数据显示列表拉宽或移动位置后点\r\n自定义列后保存。";
}

TCheckCol::TCheckCol(DataGrid *grid, const QString &section, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_section(section)
{
    setObjectName(QStringLiteral("TCheckCol"));
    setWindowTitle(QStringLiteral("自定义列设置"));
    auto *layout = new QVBoxLayout(this);
    // The hint text has CR LF line breaks; they become plain newlines so the label shows two lines
    // without a stray carriage return.
    auto *hint = new QLabel(QString::fromUtf8(kHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    hint->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(hint);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    layout->addWidget(m_list, 1);
    // Positions are walked in visual order, so the list follows the order of the columns as the
    // operator sees them; positions that are not offered get no entry.
    for (int p = 0; p < grid->positionCount(); ++p) {
        if (!grid->isOfferedAt(p)) continue;
        auto *item = new QListWidgetItem(grid->captionAt(p), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->isVisibleAt(p) ? Qt::Checked : Qt::Unchecked);
    }
    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // QDialog makes push buttons auto-default, so without this Enter could press one of them,
        // such as save or close.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(addButton("btnSelectAll", "全选"), &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(addButton("btnClearAll", "全清"), &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(addButton("btnSave", "保存"), &QPushButton::clicked, this, [this] {
        applyToGrid();
        accept();
    });
    // The list is not reloaded after the reset; its check boxes stay as they were.
    connect(addButton("btnDefault", "默认"), &QPushButton::clicked, this, [this] { ResetGridColumns(m_section); });
    connect(addButton("btnClose", "关闭"), &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(360, 420);
    InitFormStyle(this);
}

void TCheckCol::checkAll(bool on)
{
    for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TCheckCol::applyToGrid()
{
    // Every position is visited, not only offered ones, so a position without a checked entry of
    // equal caption is hidden; two positions sharing a caption both follow the first checked entry
    // with that caption.
    for (int p = 0; p < m_grid->positionCount(); ++p) {
        const QString caption = m_grid->captionAt(p).trimmed();
        bool visible = false;
        // The search stops at the first checked entry whose caption matches.
        for (int i = 0; i < m_list->count() && !visible; ++i) {
            const QListWidgetItem *item = m_list->item(i);
            visible = item->checkState() == Qt::Checked && item->text().trimmed() == caption;
        }
        m_grid->setVisibleAt(p, visible);
    }
}

/*
 * Three list screens on TListScreen: the data-dictionary values of one category, the editable
 * system parameter values, and the cash and bank accounts of one category. The dictionary and
 * account screens put a TPathTree beside the grid and do not query on show. They rerun openQuery
 * with the tree's current id each time the selection moves. Their edits go through Dictionary and
 * CashBank and are followed by a requery. The parameter screen edits values in the grid and saves
 * the pending edits through Parameters. GridCursor lets the account record window step through the
 * grid's rows.
 */
#include "settings/SettingsListScreens.h"
#include "ui/BaseRights.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "db/SchemaCatalog.h"
#include "settings/BasicSettings.h"
#include "settings/CashBank.h"
#include "settings/CashBankScreens.h"
#include "settings/Dictionary.h"
#include "ui/AskText.h"
#include "ui/DataGrid.h"
#include "ui/PathTree.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <limits>
#include <QLabel>
#include <QMenu>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

Database db() { return DM_data->ADOConnection1; }


// Walks the list screen's grid for the record window.
class GridCursor : public RecordCursor {
public:
    // Holds the grid without owning it; every call goes straight to the grid, so the cursor
    // follows the grid's current row.
    explicit GridCursor(DataGrid *grid) : m_grid(grid) {}
    int count() const override { return m_grid->queryModel()->rowCount(); }
    int row() const override { return m_grid->currentRow(); }
    void setRow(int row) override { m_grid->goToRow(row); }
    // Reads the raw model value of the current row, not the displayed text.
    QVariant value(int column) const override { return m_grid->queryModel()->rawValue(row(), column); }

private:
    DataGrid *m_grid;
};

} // namespace

// ---------------------------------------------------------------- 数据字典

TFrm_BJSZ::TFrm_BJSZ(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrm_BJSZ"));
    setScreenName(QStringLiteral("数据字典设置"));
    setWindowTitle(QStringLiteral("数据字典"));
    setGridSection(QStringLiteral("DBGrid1_BJSZ"));
    setColumns({{QStringLiteral("ValueOrder"), QStringLiteral("序号"), 60, ColumnKind::Int},
                {QStringLiteral("SBValues"), QStringLiteral("数据内容"), 260}});
    // ValueOrder is both the key and the sort, ascending.
    setKey(QStringLiteral("ValueOrder"), {{QStringLiteral("ValueOrder"), Qt::AscendingOrder}});
    // No query on show: the tree's first selection below opens the first category.
    setQueryOnShow(false);
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { addValue(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { changeValue(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { deleteValue(); });
    addStandardButtons(CloseButton);
    addToolbarStretch();
    m_tree = new TPathTree(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    setSidePanel(m_tree);
    QVector<TreeRow> rows;
    try {
        // Each category becomes one tree row built from its item id and name, with 0 in the second
        // field.
        for (const auto &c : Dictionary::categories(db())) rows.push_back({c.itemId, 0, c.name, c.itemId});
    } catch (const DbError &e) {
        // On a read error the tree stays empty and no category is ever queried.
        handleDbError(e, QStringLiteral("FormShow"));
    }
    m_tree->setRows(rows);
    connect(m_tree, &TPathTree::currentIdChanged, this, [this](qint64 id) { showCategory(int(id)); });
    // Selecting the first node emits currentIdChanged and so loads its values; with no categories
    // nothing is selected.
    if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

// Returns -1 when no node is current, which every handler below treats as nothing to do.
int TFrm_BJSZ::currentItemId() const { return m_tree->currentItem() ? int(m_tree->selectedId()) : -1; }

void TFrm_BJSZ::showCategory(int itemId)
{
    if (itemId < 0) return;
    openQuery(QStringLiteral("SELECT ValueOrder, SBValues FROM SBItemValue WHERE ItemID = ?"), {itemId}, QStringLiteral("TreeView1Change"));
}

void TFrm_BJSZ::addValue()
{
    const int itemId = currentItemId();
    if (itemId < 0) return;
    // The prompt is titled with the category's caption; a blank or whitespace-only answer adds
    // nothing.
    const QString text = AskText(m_tree->selectedCaption(), QStringLiteral("新增提示：请输入数据内容..."), QString(), this);
    if (text.trimmed().isEmpty()) return;
    // The text goes to Dictionary::addValue as typed, untrimmed.
    if (!attempt(QStringLiteral("btnAddClick"), QMessageBox::Critical, [&] { Dictionary::addValue(db(), itemId, text); })) return;
    showCategory(itemId);
    // Moves to the last row of the reloaded list, which is sorted by ValueOrder ascending.
    grid()->goToRow(model()->rowCount() - 1);
}

// Runs the work and reports any failure. Over-long text and rule errors show as a 提示 box with the
// caller's icon; other database errors go through handleDbError under the handler name. Returns
// true only when the work returned without throwing.
bool TFrm_BJSZ::attempt(const QString &handler, QMessageBox::Icon ruleIcon, const std::function<void()> &work)
{
    try {
        work();
    } catch (const ColumnTooLong &e) {
        // The message names the 数据内容 field and the column's maximum length.
        ShowMessage(QStringLiteral("提示"), ColumnTooLong::messageFor(QStringLiteral("数据内容"), e.maxLength()), ruleIcon, this);
        return false;
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("提示"), e.message(), ruleIcon, this);
        return false;
    } catch (const DbError &e) {
        handleDbError(e, handler);
        return false;
    }
    return true;
}

bool TFrm_BJSZ::currentValue(int *itemId, int *row, int *order, QString *text, bool forDelete)
{
    *itemId = currentItemId();
    *row = grid()->currentRow();
    // itemId and row are written even when this returns false; order and text are written only on
    // success.
    if (*itemId < 0 || *row < 0) return false;
    // Delete asks for the delete right, every other use asks for the edit right.
    if (!(forDelete ? MayDeleteBase(this) : MayEditBase(this))) return false;
    *order = model()->value(*row, QStringLiteral("ValueOrder")).toInt();
    *text = model()->value(*row, QStringLiteral("SBValues")).toString().trimmed();
    return true;
}

void TFrm_BJSZ::changeValue()
{
    int itemId, row, order;
    QString old;
    if (!currentValue(&itemId, &row, &order, &old)) return;
    const QString text = AskText(m_tree->selectedCaption(), QStringLiteral("修改提示：请输入数据内容..."), old, this);
    // Nothing happens for a blank answer or one that, after trimming, equals the old text.
    if (text.trimmed().isEmpty() || text.trimmed() == old) return;
    bool changed = false;
    const bool ok = attempt(QStringLiteral("btnEditClick"), QMessageBox::Critical, [&] {
        QVector<Dictionary::Use> byText;
        // Only uses marked byText are listed; the confirmation tells the operator those records
        // keep showing the old content.
        for (const auto &u : Dictionary::uses(db(), itemId, order))
            if (u.byText) byText << u;
        // Declining returns from the lambda only: attempt still succeeds, but changed stays false,
        // so nothing is reloaded.
        if (!byText.isEmpty()
            && !AskConfirm(QStringLiteral("该数据已被使用（") + Dictionary::describeUses(byText)
                               + QStringLiteral("），这些资料仍显示原内容“") + old + QStringLiteral("”。确定要修改吗?"),
                           this))
            return;
        Dictionary::changeValue(db(), itemId, order, text);
        changed = true;
    });
    if (!ok || !changed) return;
    refreshQuery();
    // Returns to the same row index after the requery.
    grid()->goToRow(row);
}

void TFrm_BJSZ::deleteValue()
{
    int itemId, row, order;
    QString text;
    if (!currentValue(&itemId, &row, &order, &text, true)) return;
    if (!AskConfirm(QStringLiteral("确定要删除“") + text + QStringLiteral("”吗?"), this)) return;
    // Rule refusals on delete show as information, while add and edit show them as critical.
    if (!attempt(QStringLiteral("btnDeleteClick"), QMessageBox::Information, [&] { Dictionary::deleteValue(db(), itemId, order); }))
        return;
    refreshQuery();
}

// ---------------------------------------------------------------- 配置值

TFrm_CONSet::TFrm_CONSet(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrm_CONSet"));
    setScreenName(QStringLiteral("参数配置值"));
    setWindowTitle(QStringLiteral("配置值"));
    setGridSection(QStringLiteral("DBGrid1_CONSet"));
    setExportTitle(QStringLiteral("参数配置值表"));
    // The closing line names the module differently from the opening one.
    setCloseLogName(QStringLiteral("系统参数配置值"));
    // The only editable column; its edits collect as pending edits until save().
    GridColumn value{QStringLiteral("ValueInt"), QStringLiteral("配置值"), 70, ColumnKind::Int};
    value.editable = true;
    value.background = QColor(0xE6, 0xFF, 0xFF);
    value.alignment = Qt::AlignCenter;
    setColumns({{QStringLiteral("SysID"), QStringLiteral("序号"), 50, ColumnKind::Int},
                {QStringLiteral("Name"), QStringLiteral("名称"), 200},
                value,
                {QStringLiteral("Note"), QStringLiteral("备注"), 500}});
    // Rows with a NULL name are always left out.
    setBaseQuery(QStringLiteral("SELECT SysID, Name, ValueInt, Note FROM Sysbase"), QStringLiteral("Name IS NOT NULL"));
    setKey(QStringLiteral("SysID"), {{QStringLiteral("SysID"), Qt::AscendingOrder}});
    addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), 0, [this] { runQuery(); });
    addButton(QStringLiteral("btnSave"), QStringLiteral("保存"), 0, [this] { save(); });
    addStandardButtons(ExportButton | CloseButton);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("EdtFilter"));
    addToolbarWidget(inputLabel(QStringLiteral("  过滤："), m_filter, this));
    addToolbarWidget(m_filter);
    // Each word is a link that puts itself into the filter box, which reruns the query through
    // textChanged.
    for (const char *word : {"租赁", "销售", "短信", "收付款", "客户", "工资", "提醒"}) {
        auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromUtf8(word)), this);
        connect(l, &QLabel::linkActivated, this, [this, word] { m_filter->setText(QString::fromUtf8(word)); });
        addToolbarWidget(l);
    }
    addToolbarStretch();
    // Every change of the filter text reruns the query, so the query runs once per keystroke.
    connect(m_filter, &QLineEdit::textChanged, this, &TFrm_CONSet::applyFilter);
}

void TFrm_CONSet::buildConditions(FilterBuilder &f) const
{
    // The base screen's conditions come first; contains then matches the filter text in Name or
    // Note.
    TListScreen::buildConditions(f);
    f.contains({QStringLiteral("Name"), QStringLiteral("Note")}, m_filter->text());
}

void TFrm_CONSet::applyFilter() { runQuery(); }

bool TFrm_CONSet::save()
{
    // Ends a cell edit that is still open, so its value counts among the pending edits.
    grid()->commitEdit();
    QMap<int, int> changed;
    for (const PendingEdit &e : model()->pendingEdits()) {
        const qlonglong v = e.value.toLongLong();
        // A value outside the int range stops the whole save: 3000000000 exceeds 2147483647, so
        // nothing is written and the edits stay pending.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            ShowInfo(QStringLiteral("配置值超出范围：") + QString::number(v), this);
            return false;
        }
        // Keyed by SysID; a second edit of the same row replaces the first.
        changed.insert(e.key.toInt(), int(v));
    }
    // With no pending edits nothing is written and no message is shown.
    if (changed.isEmpty()) return true;
    try {
        Parameters::save(db(), changed);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnSaveClick"));
        return false;
    }
    // Pending edits are cleared only after Parameters::save succeeded; on failure they stay for
    // another try.
    model()->clearPendingEdits();
    refreshQuery();
    ShowInfo(QStringLiteral("保存成功！配置值在下次登录后生效。"), this);
    return true;
}

// ---------------------------------------------------------------- 现金银行

TFrmCanshuInit::TFrmCanshuInit(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmCanshuInit"));
    setScreenName(QStringLiteral("现金银行"));
    setGridSection(QStringLiteral("DBGrid1_CanshuInit"));
    setExportTitle(QStringLiteral("现金银行表"));
    setColumns({{QStringLiteral("KemuCode"), QStringLiteral("编号"), 90},
                {QStringLiteral("KemuName"), QStringLiteral("名称"), 180},
                {QStringLiteral("InitMoney"), QStringLiteral("期初余额"), 100, ColumnKind::Money},
                {QStringLiteral("Notes"), QStringLiteral("说明"), 260},
                {QStringLiteral("KemuID"), QStringLiteral("ID"), 0, ColumnKind::Int, true, false, false}});
    // Keyed by KemuID but sorted by KemuCode.
    setKey(QStringLiteral("KemuID"), {{QStringLiteral("KemuCode"), Qt::AscendingOrder}});
    setQueryOnShow(false);
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { addAccount(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { editAccount(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { deleteAccount(); });
    // Refresh rereads the category last shown, which is kept in m_typeId.
    addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), 0, [this] { showCategory(m_typeId); });
    addStandardButtons(ExportButton | SearchButton | CloseButton);
    addToolbarStretch();
    m_tree = new TPathTree(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    setSidePanel(m_tree);
    try {
        m_tree->setRows(CashBank::categories(db()));
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("FormShow"));
    }
    m_tree->expandAll();
    connect(m_tree, &TPathTree::currentIdChanged, this, [this](qint64 id) { showCategory(id); });
    // As on the dictionary screen, selecting the first node loads its accounts.
    if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void TFrmCanshuInit::showCategory(qint64 typeId)
{
    if (typeId < 0) return;
    // Remembered for refresh, add and the record window; a negative id returns above and leaves
    // the previous category in place.
    m_typeId = typeId;
    openQuery(QStringLiteral("SELECT KemuID, KemuCode, KemuName, InitMoney, Notes FROM CanshuInit WHERE TypeID = ?"), {typeId},
              QStringLiteral("TreeView1Change"));
}

void TFrmCanshuInit::fillGridMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("新增"), this, &TFrmCanshuInit::addAccount);
    menu->addAction(QStringLiteral("修改"), this, &TFrmCanshuInit::editAccount);
    menu->addAction(QStringLiteral("删除"), this, &TFrmCanshuInit::deleteAccount);
    menu->addAction(QStringLiteral("刷新"), this, [this] { showCategory(m_typeId); });
    // Export is listed but disabled when exportAllowed() returns false.
    menu->addAction(QStringLiteral("导出"), this, &TFrmCanshuInit::exportGrid)->setEnabled(exportAllowed());
    menu->addAction(QStringLiteral("搜索"), this, &TFrmCanshuInit::searchGrid);
    menu->addAction(QStringLiteral("退出"), this, &TFrmCanshuInit::requestClose);
    menu->addSeparator();
    // The column settings come from the base screen, placed in a submenu.
    TListScreen::fillGridMenu(menu->addMenu(QStringLiteral("列设置")));
}

// The account kind comes from the selected category's caption through CashBank::kindForCategory.
int TFrmCanshuInit::kindOfSelected() const { return CashBank::kindForCategory(m_tree->selectedCaption()); }

void TFrmCanshuInit::addAccount()
{
    // Needs both a shown category and a current tree node.
    if (m_typeId < 0 || !m_tree->currentItem()) return;
    // Id 0 and no cursor open the entry window for a new account; the list is reloaded whether or
    // not an account was saved.
    OpenCashBankEntry(kindOfSelected(), m_typeId, 0, nullptr, 0, this);
    showCategory(m_typeId);
}

void TFrmCanshuInit::editAccount()
{
    const int row = grid()->currentRow();
    if (row < 0) return;
    const qint64 id = model()->keyAt(row).toLongLong();
    // The cursor lets the record window step through the grid's rows, and the KemuID column number
    // tells it where each row's id is.
    OpenCashBankEntry(kindOfSelected(), m_typeId, id, new GridCursor(grid()), model()->columnOfField(QStringLiteral("KemuID")), this);
    showCategory(m_typeId);
    // After the reload, moves back to the row carrying the edited id, if that row is still listed.
    for (int r = 0; r < model()->rowCount(); ++r)
        if (model()->keyAt(r).toLongLong() == id) grid()->goToRow(r);
}

// Activating a row opens it for editing.
void TFrmCanshuInit::rowActivated(int) { editAccount(); }

void TFrmCanshuInit::deleteAccount()
{
    const int row = grid()->currentRow();
    if (row < 0) return;
    const qint64 id = model()->keyAt(row).toLongLong();
    // The name is read for the confirmation before rights are checked.
    const QString name = model()->value(row, QStringLiteral("KemuName")).toString().trimmed();
    if (!MayDeleteBase(this)) return;
    try {
        // Refuse before asking when the journal already uses the account.
        if (const int n = CashBank::journalUses(db(), id); n > 0) {
            ShowInfo(QStringLiteral("该账户已有 %1 条收付款记录，不能删除!").arg(n), this);
            return;
        }
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnDeleteClick"));
        return;
    }
    if (!AskConfirm(QStringLiteral("确定要删除“") + name + QStringLiteral("”吗?"), this)) return;
    try {
        // CashBank::remove may still refuse with a RuleError, which is shown as information.
        CashBank::remove(db(), id);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnDeleteClick"));
        return;
    }
    // Reloads the category so the deleted row disappears.
    showCategory(m_typeId);
}

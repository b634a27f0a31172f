/*
 * Builds the goods screens. The main one is a list with a catalogue tree and a grid for browsing,
 * adding, editing, deleting and moving goods between catalogue nodes. Around it are a bound editor
 * dialog for one goods record, a dialog that names a catalogue node, a popup catalogue picker for
 * a combo box, a tree-and-grid chooser that returns a goods number, and a spreadsheet import
 * dialog tied to a node. The list keeps the shown node in m_node, which gates add and import and
 * becomes the target catalogue. Moving goods takes two steps: the grid menu captures rows into
 * m_taken, then the tree menu moves them. All writes go through GoodsService.
 */
#include "stock/GoodsScreens.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/CoreServices.h"
#include "core/ScreenLog.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "stock/GoodsImport.h"
#include "stock/GoodsService.h"
#include "stock/StockTables.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/PathTree.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Gives an empty string when there is no data module, so service calls and log entries then carry
// an empty user.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
// Without a data module this is false, so both delete paths refuse with the permission message.
bool canDeleteBase() { return DM_data && DM_data->CanDeleteBase; }

const QString kSysCaption = QStringLiteral("系统提示");
const QString kNeedCondition = QStringLiteral("至少输入一个条件后才能查询!");

// Every goods query here starts from this text and only appends a WHERE clause. Memos is cast and
// exposed as Note, which is the field the grids show as 备注.
QString goodsSelect()
{
    return QStringLiteral("SELECT a.*, CAST(a.Memos AS VARCHAR(500)) AS Note FROM GoodsInfoList a");
}

// The four search fields of the goods list and the goods picker.
void addGoodsSearch(QVector<FilterDef> &out)
{
    // The object names given here are what the screens later pass to findChild. If a name changes,
    // that edit pointer becomes null and anyFilled then ignores it.
    out << FilterDef{FilterKind::Text, QStringLiteral("edtSelfCode"), QStringLiteral("商品编号"), {QStringLiteral("a.SelfCode")}}
        << FilterDef{FilterKind::Text, QStringLiteral("edtGoodsName"), QStringLiteral("商品名称"), {QStringLiteral("a.GoodsName")}}
        << FilterDef{FilterKind::Text, QStringLiteral("edtChucangCode"), QStringLiteral("出厂编码"), {QStringLiteral("a.ChucangCode")}}
        << FilterDef{FilterKind::Text, QStringLiteral("edtModel"), QStringLiteral("型号"), {QStringLiteral("a.Model")}};
}

// Returns true as soon as one edit holds non-blank text. Null edits count as empty, and text that
// is only spaces trims to empty, so "  " does not meet the search condition.
bool anyFilled(std::initializer_list<QLineEdit *> edits)
{
    for (QLineEdit *e : edits)
        if (e && !e->text().trimmed().isEmpty()) return true;
    return false;
}

GridColumn moneyColumn(const char *field, const char *caption)
{
    // Every money column has a fixed width of 70. The field is read as Latin-1 and the caption as
    // UTF-8, so Chinese captions must be given as UTF-8 literals.
    return {QString::fromLatin1(field), QString::fromUtf8(caption), 70, ColumnKind::Money};
}

} // namespace

QPushButton *fullScreenButton(TListScreen *screen)
{
    // "全屏" folds the search panel away for a taller grid; "查询" brings it back.
    QPushButton *b = namedButton(screen, QStringLiteral("btnFull"), QStringLiteral("全屏"));
    QObject::connect(b, &QPushButton::clicked, screen, [screen, b] {
        // The state comes from the panel's visibility on each click rather than being stored. A
        // visible panel is hidden and the label turns to 查询; a hidden panel is shown and the label
        // returns to 全屏.
        const bool folding = screen->filterPanel()->isVisible();
        screen->filterPanel()->setVisible(!folding);
        b->setText(folding ? QStringLiteral("查询") : QStringLiteral("全屏"));
    });
    return b;
}

// ---------------------------------------------------------------- 商品资料

TFrmGoodsInfo::TFrmGoodsInfo(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmGoodsInfo"));
    setWindowTitle(QStringLiteral("商品资料"));
    setScreenName(QStringLiteral("商品基础资料"));
    setGridSection(QStringLiteral("DBGrid1_SP"));
    setExportTitle(QStringLiteral("商品信息表"));
    // Nothing loads when the screen opens. The grid fills only from a tree click, a condition
    // search or 查询全部.
    setQueryOnShow(false);
    setColumns({
        {QStringLiteral("SelfCode"), QStringLiteral("商品编号"), 90},
        {QStringLiteral("ChucangCode"), QStringLiteral("出厂编码"), 90},
        {QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 140},
        {QStringLiteral("Model"), QStringLiteral("型号"), 80},
        {QStringLiteral("Style"), QStringLiteral("规格"), 80},
        {QStringLiteral("Unit"), QStringLiteral("单位"), 50},
        moneyColumn("BuyPrice", "采购价"),
        moneyColumn("SalePrice", "销售价"),
        moneyColumn("SalePrice2", "销售价2"),
        {QStringLiteral("Changjia"), QStringLiteral("品牌"), 80},
        {QStringLiteral("GoodsNameMin"), QStringLiteral("系列"), 80},
        {QStringLiteral("Note"), QStringLiteral("备注"), 150},
        {QStringLiteral("GoodsCode"), QStringLiteral("商品ID"), 50, ColumnKind::Int, true, false, false},
    });
    // GoodsCode is the key that currentId reads and that the editor's record cursor follows. Rows
    // are sorted by SelfCode ascending.
    setKey(QStringLiteral("GoodsCode"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
    setBaseQuery(goodsSelect());
    QVector<FilterDef> search;
    addGoodsSearch(search);
    for (const FilterDef &f : search) addFilter(f);
    // These edits are found by the object names set in addGoodsSearch, and runQuery checks them
    // before searching.
    edtSelfCode = findChild<QLineEdit *>(QStringLiteral("edtSelfCode"));
    edtGoodsName = findChild<QLineEdit *>(QStringLiteral("edtGoodsName"));
    edtChucangCode = findChild<QLineEdit *>(QStringLiteral("edtChucangCode"));
    edtModel = findChild<QLineEdit *>(QStringLiteral("edtModel"));

    addButton(QStringLiteral("btnQuery"), QStringLiteral("查询信息"), 0, [this] { runQuery(); });
    addButton(QStringLiteral("btnAll"), QStringLiteral("查询全部"), 0, [this] { btnAllClick(); });
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { btnDeleteClick(); });
    addButton(QStringLiteral("btnBatchDelete"), QStringLiteral("批量删除"), 0, [this] { btnBatchDeleteClick(); });
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 0, [this] { btnImportClick(); });
    addStandardButtons(SearchButton | ExportButton);
    addToolbarWidget(fullScreenButton(this));
    addStandardButtons(CloseButton);
    addToolbarStretch();
    // Extended selection lets batch delete and 更换目录 act on several rows at once.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_tree = new TPathTree(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->addMenuAction(QStringLiteral("新增根目录(&N)"), [this] { addRootNode(); });
    // editNode mode 0 creates a child under the selected node, and mode 1 renames the selected
    // node.
    m_tree->addMenuAction(QStringLiteral("新建子目录"), [this] { editNode(0); }, true);
    m_tree->addMenuAction(QStringLiteral("修改(&X)"), [this] { editNode(1); }, true);
    m_tree->addMenuAction(QStringLiteral("删除(&D)"), [this] { deleteNode(); }, true);
    m_tree->addMenuSeparator();
    // This is the second half of a move. It acts on goods captured earlier by the grid menu's
    // 更换目录.
    m_tree->addMenuAction(QStringLiteral("更换目录(&S)"), [this] { moveTakenGoods(); }, true);
    m_tree->addMenuAction(QStringLiteral("导入商品(&E)"), [this] { btnImportClick(); });
    setSidePanel(m_tree, 200);
    // m_treeLoading is raised during programmatic reloads and selections, so only a user's choice
    // of a positive id loads that node's goods.
    connect(m_tree, &TPathTree::currentIdChanged, this, [this](qint64 id) {
        if (!m_treeLoading && id > 0) showNode(id);
    });
    reloadTree();
}

// Replaces the tree rows and, when select is positive, reselects that node. The flag is held
// across both steps so the selection signal does not start a query. Passing -1 leaves no node
// selected.
void TFrmGoodsInfo::reloadTree(qint64 select)
{
    m_treeLoading = true;
    try {
        m_tree->setRows(GoodsService::catalogue(appDatabase()));
    } catch (const DbError &e) {
        // The flag is lowered before the error is handled, so tree clicks still work afterwards.
        // On this path the tree keeps whatever rows it had before.
        m_treeLoading = false;
        handleDbError(e, QStringLiteral("FormShow"));
        return;
    }
    if (select > 0) m_tree->selectId(select);
    m_treeLoading = false;
}

void TFrmGoodsInfo::showNode(qint64 muluId)
{
    // The tree selection is changed only when it differs. The guard stops selectId from calling
    // back into showNode through currentIdChanged.
    if (m_tree->selectedId() != muluId) {
        m_treeLoading = true;
        m_tree->selectId(muluId);
        m_treeLoading = false;
    }
    // m_node is the catalogue that add, import and the editor's new records use.
    m_node = muluId;
    // Only goods directly under this node match; goods in its child nodes are not listed.
    openQuery(goodsSelect() + QStringLiteral(" WHERE a.MuluID = ?"), {muluId}, QStringLiteral("TreeView1Click"));
}

// Loads every goods row with no condition. m_node is left unchanged, so add and import still
// target the last node shown.
void TFrmGoodsInfo::btnAllClick() { openQuery(goodsSelect(), {}, QStringLiteral("btnAllClick")); }

void TFrmGoodsInfo::runQuery()
{
    // An unfiltered search is refused here. The base runQuery applies the filter values once at
    // least one is filled.
    if (!anyFilled({edtSelfCode, edtGoodsName, edtChucangCode, edtModel})) {
        ShowMessage(QStringLiteral("信息提示"), kNeedCondition, QMessageBox::Information, this);
        return;
    }
    TListScreen::runQuery();
}

void TFrmGoodsInfo::afterQuery()
{
    TListScreen::afterQuery();
    // Button states are re-evaluated after every load, so an empty result disables the row
    // actions.
    updateButtons();
}

void TFrmGoodsInfo::updateButtons()
{
    // The base state is ANDed with "has rows", so this step can only disable buttons, never enable
    // one that the base turned off.
    TListScreen::updateButtons();
    const bool rows = model()->rowCount() > 0;
    for (const char *name : {"btnEdit", "btnDelete", "btnBatchDelete"})
        if (QPushButton *b = button(QString::fromLatin1(name))) b->setEnabled(b->isEnabled() && rows);
}

QVariant TFrmGoodsInfo::currentId() const
{
    const int row = grid()->currentRow();
    // Returns an invalid QVariant when there is no current row or the index is past the model, for
    // example -1 after a reload. Callers treat that as nothing to act on.
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("GoodsCode"));
}

// Activating a row opens it in the editor.
void TFrmGoodsInfo::rowActivated(int) { btnEditClick(); }

void TFrmGoodsInfo::fillGridMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("新增商品"), this, [this] { btnAddClick(); });
    menu->addAction(QStringLiteral("修改商品"), this, [this] { btnEditClick(); });
    menu->addAction(QStringLiteral("删除商品"), this, [this] { btnDeleteClick(); });
    // This only records the selection; the move itself is started from the tree menu.
    menu->addAction(QStringLiteral("更换目录"), this, [this] { takeGoods(); });
    menu->addSeparator();
    TListScreen::fillGridMenu(menu);
}

void TFrmGoodsInfo::btnAddClick()
{
    // A new goods record needs a catalogue, so adding is refused until a node has been shown.
    if (m_node <= 0) {
        ShowInfo(QStringLiteral("请先选择商品目录!"), this);
        return;
    }
    // goodsCode 0 with no view and keyColumn -1 opens a blank record with no cursor over the grid.
    // The grid is refreshed after the dialog closes, however it closed.
    OpenGoodsEdit(m_node, 0, nullptr, -1, this);
    refreshQuery(QStringLiteral("btnAddClick"));
}

void TFrmGoodsInfo::btnEditClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    // Passing the grid and the GoodsCode column lets the editor step through grid rows. m_node is
    // still used as the catalogue of any record started with 保存|新增.
    OpenGoodsEdit(m_node, id.toLongLong(), grid(), model()->columnOfField(QStringLiteral("GoodsCode")), this);
    refreshQuery(QStringLiteral("btnEditClick"));
}

void TFrmGoodsInfo::btnDeleteClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    // The order is: a row must exist, then permission is checked, then the user confirms.
    if (!canDeleteBase()) {
        ShowInfo(QStringLiteral("没有删除基础资料权限！"), this);
        return;
    }
    const QString code = model()->value(grid()->currentRow(), QStringLiteral("SelfCode")).toString().trimmed();
    if (!Messages::show(kSysCaption, QStringLiteral("数据删除后不能恢复,是否确定删除?"), QMessageBox::Question, true, this)) return;
    // When attempt returns false, the method stops before the refresh and the grid stays as it
    // was.
    if (!attempt(QStringLiteral("btnDeleteClick"), [&] { GoodsService::remove(appDatabase(), id.toLongLong(), userId()); })) return;
    Q_UNUSED(code);
    refreshQuery(QStringLiteral("btnDeleteClick"));
}

void TFrmGoodsInfo::btnBatchDeleteClick()
{
    if (!canDeleteBase()) {
        ShowInfo(QStringLiteral("没有删除基础资料权限！"), this);
        return;
    }
    // Rows come from the grid's selection. If none are selected, the current row is used instead,
    // and with neither the method does nothing.
    QList<int> rows = grid()->selectedRowNumbers();
    if (rows.isEmpty() && grid()->currentRow() >= 0) rows << grid()->currentRow();
    if (rows.isEmpty()) return;
    if (!Messages::show(kSysCaption, QStringLiteral("批量删除后数据将无法还原，是否删除吗"), QMessageBox::Question, true, this)) return;
    QStringList failed;
    // Each delete stands alone, so one failure does not stop the rest. For example, if rows 2 and
    // 5 are selected and row 5 fails, row 2 is removed and row 5's SelfCode is listed in the
    // message.
    for (int r : rows) {
        // Row numbers outside the model are skipped rather than read.
        if (r < 0 || r >= model()->rowCount()) continue;
        const qint64 id = model()->value(r, QStringLiteral("GoodsCode")).toLongLong();
        const QString code = model()->value(r, QStringLiteral("SelfCode")).toString().trimmed();
        try {
            GoodsService::remove(appDatabase(), id, userId());
        } catch (const DbError &) {
            failed << code;
        }
        // One log entry is written per row processed, after its delete attempt, whatever the
        // outcome.
        write_sys_log(userId(), QStringLiteral("商品基础资料"), QStringLiteral("批量删除商品"));
    }
    if (!failed.isEmpty()) ShowInfo(QStringLiteral("成功部分，未删除商品：") + failed.join(QLatin1Char(',')), this);
    refreshQuery(QStringLiteral("btnBatchDeleteClick"));
}

void TFrmGoodsInfo::btnImportClick()
{
    // Imported goods are placed under m_node, so import also needs a shown node. The grid is
    // refreshed after the dialog closes.
    if (m_node <= 0) {
        ShowInfo(QStringLiteral("请先选择商品目录!"), this);
        return;
    }
    TFrmGoodsInfoDataInPut form(m_node, this);
    form.exec();
    refreshQuery(QStringLiteral("btnImportClick"));
}

void TFrmGoodsInfo::takeGoods()
{
    // With an empty grid, the earlier capture is kept untouched.
    if (model()->rowCount() == 0) return;
    QList<int> rows = grid()->selectedRowNumbers();
    const bool several = rows.size() > 1;
    // With zero or one selected rows, the current row is used. It may be -1; the bounds check then
    // skips it and m_taken stays empty.
    if (!several) rows = {grid()->currentRow()};
    // Each call replaces the earlier capture rather than adding to it.
    m_taken.clear();
    QStringList codes;
    QString name;
    for (int r : rows) {
        if (r < 0 || r >= model()->rowCount()) continue;
        m_taken << model()->value(r, QStringLiteral("GoodsCode")).toLongLong();
        codes << model()->value(r, QStringLiteral("SelfCode")).toString().trimmed();
        // Only the last row's name is kept, and it is shown only when a single goods item was
        // captured. For rows A01 and A02 the message lists "A01,A02" without a name.
        name = model()->value(r, QStringLiteral("GoodsName")).toString().trimmed();
    }
    m_takenCodes = codes.join(QLatin1Char(','));
    ShowInfo(QStringLiteral("已选商品为: ") + m_takenCodes + (several ? QString() : name) + QStringLiteral(" 请选择对应商品目录"), this);
}

void TFrmGoodsInfo::moveTakenGoods()
{
    // The target is whatever node is selected in the tree when the menu item is used.
    const qint64 target = m_tree->selectedId();
    // The capture is checked before the target, so the user is told to pick goods first even when
    // no node is selected.
    if (m_taken.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要更换的商品!"), this);
        return;
    }
    if (target <= 0) return;
    if (!Messages::show(QStringLiteral("询问"),
                        QStringLiteral("是否将商品: ") + m_takenCodes + QStringLiteral(" 移到") + m_tree->selectedCaption()
                            + QStringLiteral("目录下吗?"),
                        QMessageBox::Question, true, this))
        return;
    const bool several = m_taken.size() > 1;
    try {
        GoodsService::moveToCatalogue(appDatabase(), m_taken, target, userId());
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("错误"), several ? QStringLiteral("商品目录移动失败!") : QStringLiteral("商品目录移动失败！"),
                    QMessageBox::Critical, this);
        return;
    }
    // The capture is cleared only after a successful move.
    m_taken.clear();
    m_takenCodes.clear();
    ShowInfo(several ? QStringLiteral("商品目录移动成功") : QStringLiteral("商品目录移动成功！"), this);
    // The target node is shown so the moved goods appear in the grid.
    showNode(target);
}

void TFrmGoodsInfo::addRootNode()
{
    // Mode 0 with node -1 reaches addCatalogueNode with -1 as the parent. If the dialog is
    // cancelled it returns -1, and the reload then reselects m_node instead.
    const qint64 id = EditGoodsCatalogueNode(0, -1, this);
    reloadTree(id > 0 ? id : m_node);
}

void TFrmGoodsInfo::editNode(int mode)
{
    const qint64 selected = m_tree->selectedId();
    if (selected <= 0) return;
    // After a cancel the dialog returns -1, so the reload falls back to reselecting the node the
    // user had picked.
    const qint64 id = EditGoodsCatalogueNode(mode, selected, this);
    reloadTree(id > 0 ? id : selected);
}

void TFrmGoodsInfo::deleteNode()
{
    const qint64 id = m_tree->selectedId();
    if (id <= 0) return;
    if (!Messages::show(kSysCaption, QStringLiteral("数据删除后不能恢复,是否确定删除?"), QMessageBox::Question, true, this)) return;
    if (!attempt(QStringLiteral("DeleteNodeClick"), [&] { GoodsService::removeCatalogueNode(appDatabase(), id, userId()); })) return;
    // The check runs before reloadTree, against the tree as it stood. If the grid was showing the
    // deleted node, or m_node has no item, m_node is reset and the grid is emptied.
    if (m_node == id || !m_tree->itemForId(m_node)) {
        m_node = -1;
        // WHERE 1 = 0 matches no row, so the grid is cleared through the normal query path.
        openQuery(goodsSelect() + QStringLiteral(" WHERE 1 = 0"), {});
    }
    reloadTree(m_node);
}

// ---------------------------------------------------------------- 商品基础信息

TFrmGoodsEdit::TFrmGoodsEdit(qint64 muluId, QWidget *parent) : TBoundEditor(Stock::goodsInfoList(), parent), m_muluId(muluId)
{
    setObjectName(QStringLiteral("TFrmGoodsEdit"));
    setUnitName(QStringLiteral("UntGoodsEdit"));
    setLogModule(QStringLiteral("商品基础信息"));
    setBaseCaption(QStringLiteral("商品基础信息"), QStringLiteral("添加"), QStringLiteral("修改"));
    // SPType is stored as the list index: 0 for 辅料 and 1 for 商品. The two Bind::bit entries share
    // the GoodsFlag column, one entry for each flag constant.
    addFields({
        Bind::text(QStringLiteral("SelfCode")).titled(QStringLiteral("商品编号")),
        Bind::index(QStringLiteral("SPType"), {QStringLiteral("辅料"), QStringLiteral("商品")}).titled(QStringLiteral("商品类别")),
        Bind::text(QStringLiteral("GoodsName")).titled(QStringLiteral("商品名称")),
        Bind::text(QStringLiteral("Unit")).titled(QStringLiteral("单位")),
        Bind::text(QStringLiteral("Model")),
        Bind::text(QStringLiteral("Style")),
        Bind::text(QStringLiteral("ChucangCode")),
        Bind::text(QStringLiteral("ChucangCode2")),
        Bind::text(QStringLiteral("Changjia")),
        Bind::text(QStringLiteral("GoodsNameMin")),
        Bind::text(QStringLiteral("Chandi")),
        Bind::money(QStringLiteral("Tiji")).orNull(),
        Bind::money(QStringLiteral("BuyPrice")).orNull(),
        Bind::money(QStringLiteral("SalePrice")).orNull(),
        Bind::money(QStringLiteral("SalePrice2")).orNull(),
        Bind::money(QStringLiteral("TichengFee")).orNull(),
        Bind::money(QStringLiteral("GoodsJifen")).orNull(),
        Bind::integer(QStringLiteral("MaxNumber")).orNull(),
        Bind::integer(QStringLiteral("MinNumber")).orNull(),
        Bind::bit(QStringLiteral("GoodsFlag"), Stock::GoodsStopped, QStringLiteral("停用")),
        Bind::bit(QStringLiteral("GoodsFlag"), Stock::GoodsNegativeAllowed, QStringLiteral("允许负库存")),
        Bind::text(QStringLiteral("ShihePmxh")).wide(2),
        Bind::memo(QStringLiteral("Memos")).wide(2),
    });
    auto *row = navigationRow();
    row->addStretch();
    btnSaveClose = namedButton(this, QStringLiteral("btnSaveClose"), QStringLiteral("保存|关闭"));
    btnSaveNew = namedButton(this, QStringLiteral("btnSaveNew"), QStringLiteral("保存|新增"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(btnSaveClose);
    row->addWidget(btnSaveNew);
    row->addWidget(btnClose);
    addSaveButton(btnSaveClose);
    addSaveButton(btnSaveNew);
    // Both save buttons act only when saveRecord succeeds, so a failed save keeps the form and its
    // contents open.
    connect(btnSaveClose, &QPushButton::clicked, this, [this] {
        if (saveRecord()) accept();
    });
    connect(btnSaveNew, &QPushButton::clicked, this, [this] {
        // After a save, a blank record is started in the same catalogue, m_muluId.
        if (saveRecord()) openGoods(0);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setSaveMessages(QStringLiteral("保存成功!"), QStringLiteral("保存失败,请重新操作!"));
    resize(620, 520);
}

bool TFrmGoodsEdit::openGoods(qint64 goodsCode)
{
    // A new record starts with MuluID set to the dialog's node, SPType 0 (the first entry, 辅料) and
    // GoodsFlag 0, meaning neither flag is set.
    if (goodsCode <= 0) {
        Record defaults(&Stock::goodsInfoList());
        defaults.setValue(QStringLiteral("MuluID"), m_muluId);
        defaults.setValue(QStringLiteral("SPType"), 0);
        defaults.setValue(QStringLiteral("GoodsFlag"), 0);
        newRecord(defaults);
        return true;
    }
    const bool ok = loadRecord(goodsCode);
    // The mode is set to Edit even when the load fails, and the load result is returned to the
    // caller.
    setMode(EditMode::Edit);
    return ok;
}

// The validation rules live in GoodsService, and the current key is passed along with the record.
void TFrmGoodsEdit::validate(const Record &record) const { GoodsService::validate(database(), record, currentKey()); }

QVariant TFrmGoodsEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // GoodsService receives both the loaded and the current record along with the user, and its
    // result goes back to the editor base.
    return GoodsService::save(db, loaded, current, userId());
}

int OpenGoodsEdit(qint64 muluId, qint64 goodsCode, QAbstractItemView *list, int keyColumn, QWidget *parent)
{
    TFrmGoodsEdit dlg(muluId, parent);
    // The grid cursor is attached only for an existing goods item with a view and a valid key
    // column. New records get none.
    if (list && keyColumn >= 0 && goodsCode > 0) {
        dlg.setRecordCursor(new ViewRecordCursor(list));
        dlg.setCursorKeyColumn(keyColumn);
    }
    dlg.openGoods(goodsCode);
    return dlg.exec();
}

// ---------------------------------------------------------------- 商品目录

TFrmGoodsListMuluEdit::TFrmGoodsListMuluEdit(int mode, qint64 nodeId, QWidget *parent) : QDialog(parent), m_mode(mode), m_node(nodeId)
{
    setObjectName(QStringLiteral("TFrmGoodsListMuluEdit"));
    setWindowTitle(QStringLiteral("商品目录"));
    auto *lay = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    edtName = namedLineEdit(this, QStringLiteral("edtName"), 100);
    row->addWidget(inputLabel(QStringLiteral("目录名称"), edtName, this));
    row->addWidget(edtName);
    lay->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Only rename mode fills in the current name. In add mode the field starts blank and nodeId is
    // used as the parent.
    if (mode == 1 && nodeId > 0) {
        try {
            edtName->setText(Sql::scalar(appDatabase(), QStringLiteral("SELECT MuluName FROM GoodsMulu WHERE MuluID = ?"), {nodeId}).toString().trimmed());
        } catch (const DbError &) {
            // If the lookup fails, the dialog still opens but cannot save.
            btnSave->setEnabled(false);   // never save over a name not shown
        }
    }
    resize(320, 100);
}

bool TFrmGoodsListMuluEdit::save()
{
    const QString name = edtName->text().trimmed();
    // The name is trimmed first, so a name of spaces only is refused and focus returns to the
    // field.
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("目录名称不能为空"), this);
        edtName->setFocus();
        return false;
    }
    try {
        // Mode 1 renames m_node and reports that same id. Any other mode adds a node with m_node
        // as its parent and reports the new id.
        if (m_mode == 1) {
            GoodsService::renameCatalogueNode(appDatabase(), m_node, name);
            m_saved = m_node;
        } else {
            m_saved = GoodsService::addCatalogueNode(appDatabase(), name, m_node);
        }
    } catch (const std::exception &) {
        // Any std::exception keeps the dialog open with save returning false, so the user can edit
        // and retry.
        ShowInfo(QStringLiteral("数据保存失败!"), this);
        return false;
    }
    ShowInfo(QStringLiteral("数据保存成功!"), this);
    return true;
}

qint64 EditGoodsCatalogueNode(int mode, qint64 nodeId, QWidget *parent)
{
    TFrmGoodsListMuluEdit dlg(mode, nodeId, parent);
    // Returns the saved id when the dialog is accepted and -1 when it is closed. The callers treat
    // a non-positive result as no change.
    return dlg.exec() == QDialog::Accepted ? dlg.savedId() : -1;
}

// ---------------------------------------------------------------- 选择商品类型

namespace {
// IdRole is Qt::UserRole, the same role QComboBox::addItem stores its data under.
// PickedCatalogueId can therefore read back the id that PickGoodsCatalogue put into the box.
constexpr int IdRole = Qt::UserRole;
// Marks a tree item whose children have already been queried.
constexpr int LoadedRole = Qt::UserRole + 1;

void addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const QVector<QSqlRecord> &rows)
{
    for (const QSqlRecord &r : rows) {
        // Column 0 of each row is the MuluID and column 1 the name. Every node shows an expand
        // indicator before its children are known, so that expanding it can trigger the lazy load.
        auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        it->setText(0, r.value(1).toString().trimmed());
        it->setData(0, IdRole, r.value(0).toLongLong());
        it->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}
} // namespace

TGoodsTypeFM::TGoodsTypeFM(const QString &filter, QWidget *parent) : QDialog(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("TGoodsTypeFM"));
    setWindowTitle(QStringLiteral("选择商品类型"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setAccessibleName(QStringLiteral("选择商品类型"));
    lay->addWidget(tree);
    const Database db = appDatabase();
    // With no filter, only root nodes are listed. With a filter, every node whose name contains
    // the text is listed at top level, whatever its depth.
    if (filter.trimmed().isEmpty())
        addNodes(tree, nullptr, Sql::rows(db, QStringLiteral("SELECT MuluID, MuluName FROM GoodsMulu WHERE ParentID IS NULL ORDER BY MuluName")));
    else
        addNodes(tree, nullptr, Sql::rows(db, QStringLiteral("SELECT MuluID, MuluName FROM GoodsMulu WHERE MuluName ") + db.dialect().likeOp()
                                                  + QStringLiteral(" ?") + Sql::likeEscape() + QStringLiteral(" ORDER BY MuluName"),
                                              {Sql::likeContains(filter.trimmed())}));
    // Children are fetched on first expansion, and a double-click accepts the current item.
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) { loadChildren(it); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TGoodsTypeFM::loadChildren(QTreeWidgetItem *item)
{
    if (!item || item->data(0, LoadedRole).toBool()) return;
    // The item is marked before the query, so repeated expansions never query twice.
    item->setData(0, LoadedRole, true);
    const auto rows = Sql::rows(appDatabase(), QStringLiteral("SELECT MuluID, MuluName FROM GoodsMulu WHERE ParentID = ? ORDER BY MuluName"),
                                {item->data(0, IdRole)});
    addNodes(tree, item, rows);
    // A node that turns out to have no children loses its expand indicator.
    if (rows.isEmpty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Walks the ancestor chain from the node's Paths text, expanding and loading each level, and makes
// the target current. It returns false when the target cannot be reached among the listed items.
bool TGoodsTypeFM::expandTo(qint64 muluId)
{
    const QString paths = Sql::scalar(appDatabase(), QStringLiteral("SELECT Paths FROM GoodsMulu WHERE MuluID = ?"), {muluId}).toString();
    QList<qint64> chain;
    for (const QString &part : paths.split(QLatin1Char(','), Qt::SkipEmptyParts)) chain << part.toLongLong();
    // If Paths is "3,8,15" and muluId is 15, the chain is 3, 8, 15. If Paths is "3,8", then 15 is
    // appended to make the same chain.
    if (chain.isEmpty() || chain.last() != muluId) chain << muluId;
    QTreeWidgetItem *level = nullptr;
    for (qint64 id : chain) {
        QTreeWidgetItem *found = nullptr;
        const int n = level ? level->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem *c = level ? level->child(i) : tree->topLevelItem(i);
            if (c->data(0, IdRole).toLongLong() == id) found = c;
        }
        // level stays where it was, so the next id is looked for among the same items.
        if (!found) continue;   // an ancestor not listed (a filter): look further down
        if (id == muluId) {
            tree->setCurrentItem(found);
            return true;
        }
        found->setExpanded(true);
        loadChildren(found);
        level = found;
    }
    return false;
}

qint64 TGoodsTypeFM::chosenId() const
{
    const QTreeWidgetItem *it = tree->currentItem();
    // Returns -1 when no item is current, which PickGoodsCatalogue treats as no choice.
    return it ? it->data(0, IdRole).toLongLong() : -1;
}

QString TGoodsTypeFM::chosenName() const
{
    const QTreeWidgetItem *it = tree->currentItem();
    return it ? it->text(0) : QString();
}

bool TGoodsTypeFM::event(QEvent *e)
{
    // Clicking outside the popup accepts it, so whatever item is current at that moment becomes
    // the choice.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) accept();
    return QDialog::event(e);
}

qint64 PickedCatalogueId(const QComboBox *box)
{
    // Returns -1 for a null box, blank text, no current index, or an entry that carries no id.
    if (!box || box->currentText().trimmed().isEmpty() || box->currentIndex() < 0) return -1;
    const QVariant v = box->currentData(IdRole);
    return v.isValid() ? v.toLongLong() : -1;
}

// The popup is built inside a DbError handler, and the box's current catalogue is preselected.
// After the popup closes, a positive choice replaces every item in the box with that single entry.
// Otherwise the box is left as it was and false is returned.
bool PickGoodsCatalogue(QComboBox *box, int width, const QString &filter)
{
    if (!box) return false;
    std::unique_ptr<TGoodsTypeFM> fm;
    try {
        fm = std::make_unique<TGoodsTypeFM>(filter, box);
        const qint64 current = PickedCatalogueId(box);
        if (current > 0) fm->expandTo(current);
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, box);
        return false;
    }
    // A negative width means the popup takes the box's own width, with a minimum of 120.
    const int w = width < 0 ? box->width() : width;
    QPoint at = box->mapToGlobal(QPoint(0, box->height()));
    const int h = 260;
    // The popup flips above the box when 260 px would pass the screen's available bottom. For a
    // box at y 700 with height 24 and a bottom edge of 900, 724 + 260 exceeds 900, so y becomes
    // 724 - 24 - 260 = 440.
    if (const QScreen *s = box->screen(); s && at.y() + h > s->availableGeometry().bottom()) at.setY(at.y() - box->height() - h);
    fm->setGeometry(at.x(), at.y(), qMax(w, 120), h);
    fm->exec();
    const qint64 id = fm->chosenId();
    if (id <= 0) return false;
    box->clear();
    box->addItem(fm->chosenName(), id);
    box->setCurrentIndex(0);
    return true;
}

// ---------------------------------------------------------------- 商品选择

TFrmGoodsPickList::TFrmGoodsPickList(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmGoodsPickList"));
    setScreenName(QStringLiteral("商品选择"));
    setLogOpenClose(false);
    setGridSection(QStringLiteral("DBGrid1_GoodsSelect"));
    setQueryOnShow(false);
    setColumns({
        {QStringLiteral("SelfCode"), QStringLiteral("商品编号"), 90},
        {QStringLiteral("ChucangCode"), QStringLiteral("出厂编码"), 90},
        {QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 140},
        {QStringLiteral("Model"), QStringLiteral("型号"), 80},
        {QStringLiteral("Style"), QStringLiteral("规格"), 80},
        {QStringLiteral("Unit"), QStringLiteral("单位"), 50},
        moneyColumn("BuyPrice", "采购价"),
        moneyColumn("SalePrice", "销售价"),
        {QStringLiteral("Chandi"), QStringLiteral("产地"), 80},
        {QStringLiteral("Note"), QStringLiteral("备注"), 150},
        {QStringLiteral("GoodsCode"), QStringLiteral("商品ID"), 50, ColumnKind::Int, true, false, false},
    });
    setKey(QStringLiteral("GoodsCode"), {{QStringLiteral("SelfCode"), Qt::AscendingOrder}});
    setBaseQuery(goodsSelect());
    QVector<FilterDef> search;
    addGoodsSearch(search);
    for (const FilterDef &f : search) addFilter(f);
    edtSelfCode = findChild<QLineEdit *>(QStringLiteral("edtSelfCode"));
    edtGoodsName = findChild<QLineEdit *>(QStringLiteral("edtGoodsName"));
    edtChucangCode = findChild<QLineEdit *>(QStringLiteral("edtChucangCode"));
    edtModel = findChild<QLineEdit *>(QStringLiteral("edtModel"));
    addButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), 0, [this] { runQuery(); });
    addToolbarStretch();
}

void TFrmGoodsPickList::runQuery()
{
    // The same rule as the goods list applies: at least one condition is required before
    // searching.
    if (!anyFilled({edtSelfCode, edtGoodsName, edtChucangCode, edtModel})) {
        ShowMessage(QStringLiteral("信息提示"), kNeedCondition, QMessageBox::Information, this);
        return;
    }
    TListScreen::runQuery();
}

void TFrmGoodsPickList::showNode(qint64 muluId)
{
    // Unlike the goods list, this tracks no current node; it only loads that node's goods.
    openQuery(goodsSelect() + QStringLiteral(" WHERE a.MuluID = ?"), {muluId}, QStringLiteral("TreeView1Click"));
}

QString TFrmGoodsPickList::currentCode() const
{
    const int row = grid()->currentRow();
    // Returns an empty string when there is no valid row, which the select dialog treats as no
    // goods chosen.
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("SelfCode")).toString().trimmed();
}

void TFrmGoodsPickList::rowActivated(int row)
{
    // Activation counts as a pick only for a real row. The dialog connects picked to its select
    // action.
    if (row >= 0) emit picked();
}

TFrmGoodsSelect::TFrmGoodsSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmGoodsSelect"));
    setWindowTitle(QStringLiteral("商品选择"));
    auto *lay = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    treeView = new TPathTree(split);
    treeView->setObjectName(QStringLiteral("TreeView1"));
    treeView->setAccessibleName(QStringLiteral("商品目录"));
    list = new TFrmGoodsPickList(split);
    split->addWidget(treeView);
    split->addWidget(list);
    // Extra width goes to the goods list, not to the tree.
    split->setStretchFactor(1, 1);
    lay->addWidget(split);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnSelect = namedButton(this, QStringLiteral("btnSelect"), QStringLiteral("选择"));
    auto *btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // m_code is cleared before rejecting, so chosenCode stays empty after a close.
        m_code.clear();
        reject();
    });
    connect(list, &TFrmGoodsPickList::picked, this, [this] { btnSelectClick(); });
    connect(treeView, &TPathTree::currentIdChanged, this, [this](qint64 id) {
        if (id > 0) list->showNode(id);
    });
    try {
        treeView->setRows(GoodsService::catalogue(appDatabase()));
    } catch (const DbError &e) {
        // A catalogue error is shown, and the dialog still opens with an empty tree.
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, this);
    }
    resize(900, 520);
}

void TFrmGoodsSelect::btnSelectClick()
{
    // The code is stored before the check, so a refused selection leaves m_code empty.
    m_code = list->currentCode();
    if (m_code.isEmpty()) {
        ShowMessage(kSysCaption, QStringLiteral("请选择一个商品!"), QMessageBox::Warning, this);
        return;
    }
    accept();
}

QString SelectGoods(QWidget *parent)
{
    TFrmGoodsSelect dlg(parent);
    // Returns the chosen goods number on accept and an empty string otherwise.
    return dlg.exec() == QDialog::Accepted ? dlg.chosenCode() : QString();
}

// ---------------------------------------------------------------- 商品信息导入

TFrmGoodsInfoDataInPut::TFrmGoodsInfoDataInPut(qint64 muluId, QWidget *parent)
    : TFrmExcelInsertList(QStringLiteral("GoodsInfoList"), QStringLiteral("商品信息导入"), 0, parent), m_muluId(muluId)
{
    setObjectName(QStringLiteral("TFrmGoodsInfoDataInPut"));
    // The base dialog's duplicate-handling group is hidden on this screen.
    grpDuplicate->hide();
    // Rows missing either SelfCode or GoodsName cannot be imported.
    setRequiredFields({QStringLiteral("SelfCode"), QStringLiteral("GoodsName")});
    auto *note = new QLabel(QStringLiteral("特别提示商品类别只能是：辅料、商品，\n否则导入默认为商品。"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: red"));
    // The note is placed just below the mapping grid, but only when the base layout is a
    // QVBoxLayout.
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout())) lay->insertWidget(lay->indexOf(gridMapping) + 1, note);
    resize(760, 620);
}

bool TFrmGoodsInfoDataInPut::prepareRun(SpreadsheetImport::Options &options)
{
    // Without a node, this refuses and returns false. Otherwise it sets the node as
    // options.target, where the imported goods are placed.
    if (m_muluId <= 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先选择商品目录!"), QMessageBox::Information, this);
        return false;
    }
    options.target = m_muluId;
    return true;
}

void registerGoodsScreens()
{
    // The importer is registered before the list screen. The list screen is added as a tab whose
    // factory builds a new TFrmGoodsInfo each time.
    GoodsImport::registerImporter();
    ScreenRegistry::instance().add({QStringLiteral("TFrmGoodsInfo"), QStringLiteral("商品资料"), 800820, ScreenKind::Tab,
                                    [](QWidget *p) -> QWidget * { return new TFrmGoodsInfo(p); }});
}

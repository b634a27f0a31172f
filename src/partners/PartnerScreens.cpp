/*
 * Builds the partner screens. TFrmBaseClient lists the partners of the directory chosen in a side
 * tree and drives adding, renaming and deleting directories, moving partners between directories,
 * editing, deleting and importing. TFrmBaseEditClient is the bound edit dialog whose checks and
 * writes go to the partner service. TFrmClientInfoDataInPut is the spreadsheet import dialog with
 * a ten-row preview, and it files rows in the shown directory. TFrmPartnerPick, hosted by
 * PickPartner in a modal dialog, searches partners and returns the chosen id and name. Moving
 * partners takes two steps: takePartners stores ids from the grid, then moveTakenPartners on a
 * tree node moves them.
 */
#include "partners/PartnerScreens.h"
#include "core/DataModule.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/SchemaCatalog.h"
#include "partners/PartnerImport.h"
#include "partners/PartnerService.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/PathTree.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace PartnerService;

namespace {

// This is an empty string when no data module exists, and that empty id is what the service calls
// receive.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

const QString kSysCaption = QStringLiteral("系统提示");
const QString kNoDirectory = QStringLiteral("请先选择导入的目录!");

// The kind drop-down: the entry's index is LeixingFlag; none chosen is -1,
// and a stored value outside the list shows no entry.
FieldAdapter kindAdapter()
{
    return {[](QWidget *p) -> QWidget * {
                auto *c = new QComboBox(p);
                c->addItems(kindNames());
                // A new partner starts with no entry chosen, so the adapter reads -1 until the
                // user picks one.
                c->setCurrentIndex(-1);
                return c;
            },
            [](const QWidget *w) { return QVariant(static_cast<const QComboBox *>(w)->currentIndex()); },
            [](QWidget *w, const QVariant &v) {
                auto *c = static_cast<QComboBox *>(w);
                // For example, a stored 2 selects the third entry, while a null value and any
                // index past the list both end at -1.
                const int i = v.isNull() ? -1 : v.toInt();
                c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
            },
            {}};
}

} // namespace

// ---------------------------------------------------------------- 往来单位

TFrmBaseClient::TFrmBaseClient(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmBaseClient"));
    setWindowTitle(QStringLiteral("往来单位"));
    setScreenName(QStringLiteral("往来单位管理"));
    setCloseLogName(QStringLiteral("供应商客户管理"));
    setGridSection(QStringLiteral("DBGrid1_kh"));
    setExportTitle(QStringLiteral("客户信息表"));
    // Nothing is queried on show; the list stays empty until a directory is chosen.
    setQueryOnShow(false);
    setColumns({
        {QStringLiteral("ClientCode"), QStringLiteral("单位编号"), 80},
        {QStringLiteral("ClientName"), QStringLiteral("单位名称"), 150},
        {QStringLiteral("Connector"), QStringLiteral("联系人"), 70},
        {QStringLiteral("TelePhone"), QStringLiteral("联系电话"), 100},
        {QStringLiteral("MobilePhone"), QStringLiteral("手机"), 100},
        {QStringLiteral("Address"), QStringLiteral("联系地址"), 160},
        {QStringLiteral("Fax"), QStringLiteral("传真"), 90},
        {QStringLiteral("Email"), QStringLiteral("Email"), 120},
        {QStringLiteral("LeixingFlagName"), QStringLiteral("类型"), 70},
        {QStringLiteral("KaihuBank"), QStringLiteral("开户行"), 120},
        {QStringLiteral("KaihuBankCode"), QStringLiteral("银行帐号"), 140},
        {QStringLiteral("Notes"), QStringLiteral("备注"), 150},
        {QStringLiteral("ClientID"), QStringLiteral("单位ID"), 50, ColumnKind::Int, true, false, false},
    });
    // ClientID is the row key, and rows are ordered by code in ascending order.
    setKey(QStringLiteral("ClientID"), {{QStringLiteral("ClientCode"), Qt::AscendingOrder}});
    // The "1 = 0" filter keeps the list empty until showDirectory replaces it with the TypeID
    // filter.
    setBaseQuery(listSelect(), QStringLiteral("1 = 0"));

    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { btnDeleteClick(); });
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 0, [this] { btnImportClick(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();
    // Several rows can be selected so that takePartners can collect more than one partner.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_tree = new TPathTree(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->addMenuAction(QStringLiteral("添加新目录"), [this] { addDirectory(false); });
    m_tree->addMenuAction(QStringLiteral("添加子目录"), [this] { addDirectory(true); });
    m_tree->addMenuAction(QStringLiteral("修改目录"), [this] { editDirectory(); }, true);
    m_tree->addMenuAction(QStringLiteral("删除目录"), [this] { deleteDirectory(); }, true);
    m_tree->addMenuSeparator();
    m_tree->addMenuAction(QStringLiteral("更换目录"), [this] { moveTakenPartners(); }, true);
    m_tree->addMenuAction(QStringLiteral("导入资料"), [this] { btnImportClick(); });
    setSidePanel(m_tree, 200);
    // m_treeLoading is raised while code changes the tree. Without this guard, a reload or a
    // programmatic select would requery the list.
    connect(m_tree, &TPathTree::currentIdChanged, this, [this](qint64 id) {
        if (!m_treeLoading && id > 0) showDirectory(id);
    });
    // Item edits arrive here, but filling the tree and changing flags also emit itemChanged. The
    // guard keeps those from being written back as renames.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *it, int) {
        if (!m_treeLoading && it) renameNode(TPathTree::idOf(it), it->text(0));
    });
    m_dirLabel = addStatusLabel(QStringLiteral("lblDirectory"));
    reloadTree();
}

void TFrmBaseClient::reloadTree(qint64 select)
{
    // The flag is raised before setRows because filling the tree emits the signals connected in
    // the constructor.
    m_treeLoading = true;
    try {
        m_tree->setRows(directories(appDatabase()));
    } catch (const DbError &e) {
        // The flag must be lowered on the error path too; otherwise every later selection and
        // rename would be ignored.
        m_treeLoading = false;
        handleDbError(e, QStringLiteral("FormShow"));
        return;
    }
    // Every node is made editable so that editItem in addDirectory and editDirectory can open the
    // inline editor. The itemChanged these flag changes raise is ignored while the flag is up.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
    // Only a positive id is selected, so reloading with -1 or 0 leaves no node chosen.
    if (select > 0) m_tree->selectId(select);
    m_treeLoading = false;
}

// This returns the directory whose partners are listed, which is the one new and imported partners
// are filed in.
qint64 TFrmBaseClient::currentDirectory() const { return m_shownDirectory; }

void TFrmBaseClient::showDirectory(qint64 typeId)
{
    // When called from code, for example after adding a directory or moving partners, the tree
    // selection is brought in line under the guard so it does not re-enter showDirectory.
    if (m_tree->selectedId() != typeId) {
        m_treeLoading = true;
        m_tree->selectId(typeId);
        m_treeLoading = false;
    }
    m_shownDirectory = typeId;
    // The directory id is bound as a parameter of the filter, not pasted into the SQL.
    setBaseQuery(listSelect(), QStringLiteral("a.TypeID = ?"), {typeId});
    m_dirLabel->setText(QStringLiteral("当前目录：") + m_tree->selectedCaption());
    runQuery();
}

void TFrmBaseClient::afterQuery()
{
    TListScreen::afterQuery();
    updateButtons();
}

void TFrmBaseClient::updateButtons()
{
    TListScreen::updateButtons();
    const bool rows = model()->rowCount() > 0;
    // The AND keeps whatever the base class decided and only adds the rule that an empty list
    // disables editing and deleting.
    for (const char *name : {"btnEdit", "btnDelete"})
        if (QPushButton *b = button(QString::fromLatin1(name))) b->setEnabled(b->isEnabled() && rows);
}

QVariant TFrmBaseClient::currentId() const
{
    const int row = grid()->currentRow();
    // This is an invalid QVariant when there is no current row; the callers test isValid before
    // going on.
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("ClientID"));
}

void TFrmBaseClient::rowActivated(int row)
{
    if (row >= 0) btnEditClick();
}

void TFrmBaseClient::fillGridMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("新增"), this, [this] { btnAddClick(); });
    menu->addAction(QStringLiteral("修改"), this, [this] { btnEditClick(); });
    menu->addAction(QStringLiteral("删除"), this, [this] { btnDeleteClick(); });
    menu->addAction(QStringLiteral("目录更换"), this, [this] { takePartners(); });
    menu->addSeparator();
    TListScreen::fillGridMenu(menu);
}

// Worked example: with node 5 chosen under node 2, a child gets parent 5 and a sibling gets parent
// 2. With a chosen root, a sibling gets 0.
void TFrmBaseClient::addDirectory(bool child)
{
    // "添加新目录" at the level of the chosen node, "添加子目录" under it; at
    // the top when nothing is chosen.
    const qint64 selected = m_tree->selectedId();
    qint64 parent = 0;
    if (selected > 0) {
        if (child) parent = selected;
        else if (QTreeWidgetItem *it = m_tree->itemForId(selected); it && it->parent()) parent = TPathTree::idOf(it->parent());
    }
    const QString name = child ? QStringLiteral("新增子目录") : QStringLiteral("新增目录");
    qint64 id = 0;
    try {
        id = TypeInsProc(appDatabase(), name, parent);
    } catch (const std::exception &) {
        ShowMessage(kSysCaption, QStringLiteral("添加失败！"), QMessageBox::Information, this);
        return;
    }
    // The tree is reloaded with the new node chosen and its empty list is shown. The inline editor
    // then opens on the placeholder name, and the typed name reaches renameNode through
    // itemChanged.
    reloadTree(id);
    showDirectory(id);
    if (QTreeWidgetItem *it = m_tree->itemForId(id)) m_tree->editItem(it, 0);
}

void TFrmBaseClient::editDirectory()
{
    if (QTreeWidgetItem *it = m_tree->currentItem()) m_tree->editItem(it, 0);
}

void TFrmBaseClient::renameNode(qint64 typeId, const QString &text)
{
    // Items without a positive id are never written.
    if (typeId <= 0) return;
    try {
        renameDirectory(appDatabase(), typeId, text);
    } catch (const std::exception &) {
        ShowMessage(kSysCaption, QStringLiteral("保存失败！"), QMessageBox::Information, this);
        // The item already shows the typed text, so only a reload brings back the stored name.
        reloadTree(typeId);   // back to the stored name
        return;
    }
    // The status label follows a rename only when the renamed node is the directory being listed.
    if (typeId == m_shownDirectory) m_dirLabel->setText(QStringLiteral("当前目录：") + text.trimmed());
}

void TFrmBaseClient::deleteDirectory()
{
    const qint64 id = m_tree->selectedId();
    if (id <= 0) return;
    if (!Messages::show(kSysCaption, QStringLiteral("删除是彻底删除，是否确认删除吗？"), QMessageBox::Question, true, this)) return;
    try {
        removeDirectory(appDatabase(), id, userId());
    } catch (const RuleError &e) {
        ShowMessage(kSysCaption, e.message(), QMessageBox::Information, this);
        return;
    } catch (const DbError &) {
        ShowMessage(kSysCaption, QStringLiteral("删除失败！"), QMessageBox::Critical, this);
        return;
    }
    // When the deleted node is the one being listed, the shown directory is set to -1 and the list
    // is emptied with the same "1 = 0" filter as at start.
    if (m_shownDirectory == id || !m_tree->itemForId(m_shownDirectory)) {
        m_shownDirectory = -1;
        setBaseQuery(listSelect(), QStringLiteral("1 = 0"));
        runQuery();
        m_dirLabel->clear();
    }
    // This reselects the still-shown directory. With -1 nothing is selected, because reloadTree
    // selects only positive ids.
    reloadTree(m_shownDirectory);
}

void TFrmBaseClient::takePartners()
{
    if (model()->rowCount() == 0) {
        ShowInfo(QStringLiteral("请先选择需要更换类别的客户！"), this);
        return;
    }
    QList<int> rows = grid()->selectedRowNumbers();
    const bool several = rows.size() > 1;
    // With zero or one selected rows, the current row is taken instead, even when it is not
    // selected.
    if (!several) rows = {grid()->currentRow()};
    QString codes, names;
    // Each take replaces the previous one.
    m_taken.clear();
    for (int r : rows) {
        // This skips the -1 of a grid with no current row.
        if (r < 0 || r >= model()->rowCount()) continue;
        m_taken << model()->value(r, QStringLiteral("ClientID")).toLongLong();
        codes += model()->value(r, QStringLiteral("ClientCode")).toString().trimmed() + QLatin1Char(',');
        names += model()->value(r, QStringLiteral("ClientName")).toString().trimmed() + QLatin1Char(',');
    }
    // The text holds the codes first, then the names, each ending in a comma. For example, two
    // rows give "C1,C2,N1,N2,".
    m_takenText = codes + names;
    ShowInfo(QStringLiteral("你选中客户为: ") + m_takenText
                 + (several ? QStringLiteral(" 请选择对应类别") : QStringLiteral(" 请选择对应类别.")),
             this);
}

void TFrmBaseClient::moveTakenPartners()
{
    const qint64 target = m_tree->selectedId();
    // Without a prior take or a chosen node, nothing happens and no message is shown.
    if (m_taken.isEmpty() || target <= 0) return;
    if (!AskConfirm(QStringLiteral("您确认将: ") + m_takenText + QStringLiteral(" 等客户移到") + m_tree->selectedCaption()
                        + QStringLiteral("吗?"),
                    this))
        return;
    try {
        moveToDirectory(appDatabase(), m_taken, target, userId());
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("错误"), QStringLiteral("类别更换失败!"), QMessageBox::Critical, this);
        return;
    }
    // The take is cleared only after a successful move, so a failed move can be retried from the
    // tree menu. The target directory is shown afterwards.
    m_taken.clear();
    m_takenText.clear();
    showDirectory(target);
    ShowInfo(QStringLiteral("类别更换成功"), this);
}

void TFrmBaseClient::btnAddClick()
{
    // A new partner is filed in the listed directory, so one must be shown.
    if (m_shownDirectory <= 0) {
        ShowInfo(QStringLiteral("请先选择目录!"), this);
        return;
    }
    // A client id of 0 and no list mean a new record with no record cursor.
    OpenPartnerEdit(m_shownDirectory, 0, nullptr, -1, this);
    // The list is refreshed whatever the dialog's result was.
    refreshQuery(QStringLiteral("btnAddClick"));
}

void TFrmBaseClient::btnEditClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    // The grid and the ClientID column are passed so the dialog can step through the listed rows.
    OpenPartnerEdit(m_shownDirectory, id.toLongLong(), grid(), model()->columnOfField(QStringLiteral("ClientID")), this);
    refreshQuery(QStringLiteral("btnEditClick"));
}

void TFrmBaseClient::btnDeleteClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    const int row = grid()->currentRow();
    const QString code = model()->value(row, QStringLiteral("ClientCode")).toString().trimmed();
    const QString name = model()->value(row, QStringLiteral("ClientName")).toString().trimmed();
    if (!AskConfirm(QStringLiteral("确定要删除往来单位“%1 %2”吗？").arg(code, name), this)) return;
    // When attempt reports a failure, the refresh is skipped.
    if (!attempt(QStringLiteral("btnDeleteClick"), [&] { PartnerService::remove(appDatabase(), id.toLongLong(), userId()); })) return;
    refreshQuery(QStringLiteral("btnDeleteClick"));
}

void TFrmBaseClient::btnImportClick()
{
    if (m_shownDirectory <= 0) {
        ShowInfo(kNoDirectory, this);
        return;
    }
    // The dialog receives the listed directory, which it uses as the run's import target.
    TFrmClientInfoDataInPut form(m_shownDirectory, this);
    form.exec();
    refreshQuery(QStringLiteral("btnImportClick"));
}

// ---------------------------------------------------------------- 往来基础信息

TFrmBaseEditClient::TFrmBaseEditClient(qint64 typeId, QWidget *parent) : TBoundEditor(clientInfo(), parent), m_typeId(typeId)
{
    setObjectName(QStringLiteral("TFrmBaseEditClient"));
    setUnitName(QStringLiteral("UntBaseEditClient"));
    setLogModule(QStringLiteral("往来单位基础信息"));
    setBaseCaption(QStringLiteral("往来基础信息"), QStringLiteral("添加"), QStringLiteral("修改"));
    addFields({
        Bind::text(QStringLiteral("ClientCode")),
        Bind::text(QStringLiteral("ClientName")),
        Bind::text(QStringLiteral("Connector")),
        Bind::custom(QStringLiteral("LeixingFlag"), kindAdapter()),
        Bind::text(QStringLiteral("TelePhone")),
        Bind::text(QStringLiteral("MobilePhone")),
        Bind::text(QStringLiteral("Fax")),
        Bind::text(QStringLiteral("Email")),
        Bind::text(QStringLiteral("KaihuBank")),
        Bind::text(QStringLiteral("KaihuBankCode")),
        Bind::money(QStringLiteral("XyMoneys")).orNull(),
        Bind::money(QStringLiteral("Chaoqi")).orNull(),
        Bind::text(QStringLiteral("Address")).wide(2),
        Bind::memo(QStringLiteral("Notes")).wide(2),
    });
    auto *row = navigationRow();
    row->addStretch();
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(btnSave);
    row->addWidget(btnClose);
    addSaveButton(btnSave);
    // The dialog closes only when saveRecord succeeds; after a failed save it stays open with the
    // user's input.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (saveRecord()) accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    setSaveMessages(QStringLiteral("保存成功!"), QStringLiteral("保存失败,请重新操作!"));
    resize(560, 360);
}

bool TFrmBaseEditClient::openPartner(qint64 clientId)
{
    // A client id of 0 or less opens a new record whose TypeID is the directory the dialog was
    // made for.
    if (clientId <= 0) {
        Record defaults(&clientInfo());
        defaults.setValue(QStringLiteral("TypeID"), m_typeId);
        newRecord(defaults);
        return true;
    }
    // Edit mode is set after the load, and the load's result is what this method returns.
    const bool ok = loadRecord(clientId);
    setMode(EditMode::Edit);
    return ok;
}

// The key of the loaded record is passed to the service together with the record.
void TFrmBaseEditClient::validate(const Record &record) const { PartnerService::validate(database(), record, currentKey()); }

QVariant TFrmBaseEditClient::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // The operator's id is passed on, and it is empty when no data module exists.
    return PartnerService::save(db, loaded, current, userId());
}

int OpenPartnerEdit(qint64 typeId, qint64 clientId, QAbstractItemView *list, int keyColumn, QWidget *parent)
{
    TFrmBaseEditClient dlg(typeId, parent);
    // A record cursor is attached only for an existing partner opened from a list with a known key
    // column.
    if (list && keyColumn >= 0 && clientId > 0) {
        dlg.setRecordCursor(new ViewRecordCursor(list));
        dlg.setCursorKeyColumn(keyColumn);
    }
    dlg.openPartner(clientId);
    // The dialog's exec result is returned to the caller.
    return dlg.exec();
}

// ---------------------------------------------------------------- 门店单位导入

TFrmClientInfoDataInPut::TFrmClientInfoDataInPut(qint64 typeId, QWidget *parent)
    : TFrmExcelInsertList(QStringLiteral("ClientInfo"), QStringLiteral("门店单位导入"), 0, parent), m_typeId(typeId)
{
    setObjectName(QStringLiteral("TFrmClientInfoDataInPut"));
    // Partners are only added: no document numbers, no change mode.
    grpDuplicate->hide();
    grpMode->hide();
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnImport"))) b->setText(QStringLiteral("导入"));
    // Code and name must be mapped before a run.
    setRequiredFields({QStringLiteral("ClientCode"), QStringLiteral("ClientName")});

    auto *hint = new QLabel(QStringLiteral("设置导入数据的对应,蓝色为必选项"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    auto *note = new QLabel(QStringLiteral("特别提示客户类别只能是：供应商、门店、\n保养公司、充电站、其他否则导入默认为门店。"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: red"));
    gridPreview = new QTableWidget(0, 0, this);
    gridPreview->setObjectName(QStringLiteral("gridPreview"));
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->verticalHeader()->setDefaultSectionSize(20);
    gridPreview->setMaximumHeight(170);
    auto *previewLabel = new QLabel(QStringLiteral("数据预览（前10行）"), this);
    previewLabel->setBuddy(gridPreview);
    gridPreview->setAccessibleName(QStringLiteral("数据预览"));
    // For example, with the mapping grid at index 3, the hint takes 3 and pushes the mapping grid
    // to 4. The note then goes to 5, the preview label to 6 and the preview grid to 7. The extra
    // widgets are placed only when the layout is a QVBoxLayout.
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout())) {
        const int at = lay->indexOf(gridMapping);
        lay->insertWidget(at, hint);
        lay->insertWidget(at + 2, note);
        lay->insertWidget(at + 3, previewLabel);
        lay->insertWidget(at + 4, gridPreview);
    }
    // The preview follows both the chosen sheet and the start row.
    connect(cbSheet, &QComboBox::currentIndexChanged, this, [this] { fillPreview(); });
    connect(edtStart, &QLineEdit::editingFinished, this, [this] { fillPreview(); });
    resize(780, 680);
}

void TFrmClientInfoDataInPut::fillPreview()
{
    // The grid is cleared and given its headers before the early return, so with no workbook or
    // sheet it shows an empty grid with the column choices as headers.
    gridPreview->clear();
    gridPreview->setRowCount(0);
    gridPreview->setColumnCount(columnChoices().size());
    gridPreview->setHorizontalHeaderLabels(columnChoices());
    if (!workbookOpen() || cbSheet->currentIndex() < 0 || columnChoices().isEmpty()) return;
    // The start row is at least 1, so empty or non-numeric text reads from row 1. A start of 5
    // reads rows 5 to 14.
    const int first = qMax(1, edtStart->text().toInt());
    constexpr int rows = 10;
    QStringList numbers;
    reader().readRows(cbSheet->currentIndex(), first, first + rows - 1, [&](int number, const QVariantList &cells) {
        const int r = gridPreview->rowCount();
        gridPreview->insertRow(r);
        // The row headers show the spreadsheet's own row numbers, not positions within the
        // preview.
        numbers << QString::number(number);
        // Cells past the number of column choices are not shown.
        for (int c = 0; c < cells.size() && c < gridPreview->columnCount(); ++c) {
            const QVariant &v = cells.at(c);
            // Dates are shown as yyyy-MM-dd; every other value uses its plain text form.
            const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
            gridPreview->setItem(r, c, new QTableWidgetItem(text));
        }
        return true;
    });
    gridPreview->setVerticalHeaderLabels(numbers);
}

bool TFrmClientInfoDataInPut::prepareRun(SpreadsheetImport::Options &options)
{
    // Without a directory the run is refused before any row is read.
    if (m_typeId <= 0) {
        ShowMessage(QStringLiteral("提示"), kNoDirectory, QMessageBox::Information, this);
        return false;
    }
    // Partners are only added. The target is the directory that the importer writes into each
    // row's TypeID.
    options.mode = SpreadsheetImport::Mode::Add;
    options.target = m_typeId;
    return true;
}

// ---------------------------------------------------------------- picker

TFrmPartnerPick::TFrmPartnerPick(const QList<int> &kinds, QWidget *parent) : TListScreen(parent), m_kinds(kinds)
{
    setObjectName(QStringLiteral("TFrmPartnerPick"));
    setScreenName(QStringLiteral("选择往来单位"));
    setLogOpenClose(false);
    setGridSection(QStringLiteral("DBGrid1_PartnerPick"));
    setColumns({
        {QStringLiteral("ClientCode"), QStringLiteral("单位编号"), 80},
        {QStringLiteral("ClientName"), QStringLiteral("单位名称"), 160},
        {QStringLiteral("LeixingFlagName"), QStringLiteral("类型"), 70},
        {QStringLiteral("Connector"), QStringLiteral("联系人"), 70},
        {QStringLiteral("TelePhone"), QStringLiteral("联系电话"), 100},
        {QStringLiteral("MobilePhone"), QStringLiteral("手机"), 100},
        {QStringLiteral("Address"), QStringLiteral("联系地址"), 160},
        {QStringLiteral("ClientID"), QStringLiteral("单位ID"), 50, ColumnKind::Int, true, false, false},
    });
    setKey(QStringLiteral("ClientID"));
    edtFind = namedLineEdit(this, QStringLiteral("edtFind"), 100);
    addToolbarWidget(inputLabel(QStringLiteral("查找："), edtFind, this));
    addToolbarWidget(edtFind);
    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnSelect"), QStringLiteral("选择"), 0, [this] {
        // The Select button emits picked only while a row with a positive id is current.
        if (currentId() > 0) emit picked();
    });
    addStandardButtons(CloseButton);
    addToolbarStretch();
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { runQuery(); });
}

void TFrmPartnerPick::runQuery()
{
    // The SQL and its bound values come from pickerList, built from the allowed kinds and the find
    // text.
    const Built b = pickerList(appDatabase(), m_kinds, edtFind->text());
    openQuery(b.sql, b.binds, QStringLiteral("btnQueryClick"));
    // The first row is made current so that Select and the dialog's result have a partner without
    // a click.
    if (model()->rowCount() > 0) grid()->goToRow(0);
}

qint64 TFrmPartnerPick::currentId() const
{
    const int row = grid()->currentRow();
    // This is -1 when there is no row, so callers test for a value greater than 0.
    if (row < 0 || row >= model()->rowCount()) return -1;
    return model()->value(row, QStringLiteral("ClientID")).toLongLong();
}

QString TFrmPartnerPick::currentName() const
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("ClientName")).toString().trimmed();
}

void TFrmPartnerPick::rowActivated(int row)
{
    if (row >= 0) emit picked();
}

bool PickPartner(QWidget *parent, const QList<int> &kinds, qint64 *clientId, QString *clientName, const QString &text)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FrmPartnerPick"));
    dlg.setWindowTitle(QStringLiteral("选择往来单位"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *list = new TFrmPartnerPick(kinds, &dlg);
    layout->addWidget(list);
    // The given text is set before the first query, so the opening list is already searched by it.
    list->edtFind->setText(text);
    QObject::connect(list, &TFrmPartnerPick::picked, &dlg, &QDialog::accept);
    QObject::connect(list, &TListScreen::closeRequested, &dlg, &QDialog::reject);
    list->runQuery();
    dlg.resize(760, 480);
    // False comes back when the dialog is cancelled or no row is current; in that case the out
    // values are left untouched.
    if (dlg.exec() != QDialog::Accepted || list->currentId() <= 0) return false;
    // Either out pointer may be null, and a null pointer is skipped.
    if (clientId) *clientId = list->currentId();
    if (clientName) *clientName = list->currentName();
    return true;
}

void registerPartnerScreens()
{
    // The ClientInfo importer is registered together with the screen, so the import dialog can
    // find it.
    PartnerImport::registerImporter();
    ScreenRegistry::instance().add({QStringLiteral("TFrmBaseClient"), QStringLiteral("往来单位"), RightScreen, ScreenKind::Tab,
                                    [](QWidget *p) -> QWidget * { return new TFrmBaseClient(p); }});
}

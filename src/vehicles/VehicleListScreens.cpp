/*
 * Implements the two vehicle list screens on the shared list screen: the vehicle archive, where a
 * department tree or the query panel decides which vehicles the grid shows, and the cleanup list
 * of disposed vehicles. Both build their SQL conditions from panelFilter, which finds the filter
 * widgets by object name, so the names given in addVehicleFilters and the constructors must match
 * the names read there. Buttons, the grid menu and double-click lead to the edit, disposal,
 * delete, restore, import and print actions, and most of these requery the grid afterwards. A
 * department move takes two steps: rememberForMove stores the selected ids, and the tree's menu
 * action then moves them.
 */
#include "vehicles/VehicleListScreens.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "core/TreePaths.h"
#include "db/DbError.h"
#include "printing/PrintDialogs.h"
#include "ui/DataGrid.h"
#include "ui/FormStyle.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/Messages.h"
#include "ui/PathTree.h"
#include "vehicles/VehicleCleanupForms.h"
#include "vehicles/VehicleForms.h"
#include "vehicles/VehicleService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace VehicleService;
using VehicleQueries::Status;

namespace {

const QString kModule = QStringLiteral("车辆档案");

// Gives an empty user id when DM_data is null.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

// The object name given here is the one panelFilter later looks up.
FilterDef text(const char *name, const QString &caption) { return {FilterKind::Text, QString::fromLatin1(name), caption, {}}; }

// "正常", "已清理", "全部"
FilterDef statusFilter()
{
    // panelFilter casts the chosen index straight to Status, so the order of these choices must
    // follow that enum's values.
    FilterDef status{FilterKind::State, QStringLiteral("cbStatus"), QStringLiteral("车辆状态")};
    status.choices = {{QStringLiteral("正常"), {}}, {QStringLiteral("已清理"), {}}, {QStringLiteral("全部"), {}}};
    return status;
}

} // namespace

// ---------------------------------------------------------------- shared

void TVehicleListBase::addDictionaryFilter(const QString &objectName, const QString &caption, int itemId)
{
    FilterDef d{FilterKind::IdCombo, objectName, caption};
    // The blank item is inserted at index 0 after the dictionary is loaded, giving the combo an
    // empty choice above the loaded items.
    d.fill = [itemId](QComboBox *c) {
        LoadDictionaryCombo(c, itemId);
        c->insertItem(0, QString());
    };
    addFilter(d);
}

void TVehicleListBase::addVehicleFilters(const QString &notesCaption)
{
    addFilter(text("edtCPH", QStringLiteral("车牌号")));
    addFilter(text("edtName", QStringLiteral("车辆名称")));
    addDictionaryFilter(QStringLiteral("cbYanse"), QStringLiteral("颜色"), 5);
    addFilter(text("edtNotes", notesCaption));
    addDictionaryFilter(QStringLiteral("cbType"), QStringLiteral("车辆类型"), 4);
    // The department combo is filled from a lookup rather than a dictionary, so it needs its own
    // FilterDef; it also gets a blank first item.
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), QStringLiteral("部门")};
    depart.fill = [](QComboBox *c) {
        LoadLookupCombo(c, 2);
        c->insertItem(0, QString());
    };
    addFilter(depart);
    addDictionaryFilter(QStringLiteral("cbRanyou"), QStringLiteral("充电类型"), 6);
}

VehicleQueries::VehicleFilter TVehicleListBase::panelFilter() const
{
    VehicleQueries::VehicleFilter f;
    // Each lookup tolerates a missing widget and leaves that part of the filter empty or -1. This
    // is how the archive screen, which has no cbChuli, and the cleanup screen, which has no
    // cbAdder or cbStatus, share this one function.
    const auto edit = [this](const char *name) {
        auto *e = filterPanel()->findChild<QLineEdit *>(QString::fromLatin1(name));
        return e ? e->text().trimmed() : QString();
    };
    const auto combo = [this](const char *name) { return filterPanel()->findChild<QComboBox *>(QString::fromLatin1(name)); };
    // Returns -1 when the combo is absent; otherwise it returns whatever ComboSelectedId reports
    // for the chosen item.
    const auto id = [&](const char *name) -> qint64 { return combo(name) ? ComboSelectedId(combo(name)) : -1; };
    f.plate = edit("edtCPH");
    f.name = edit("edtName");
    f.notes = edit("edtNotes");
    // Colour and parking place filter by the shown text, not by an id, because prepareFirstShow
    // makes these two combos editable and typed text must count too.
    if (QComboBox *c = combo("cbYanse")) f.colour = c->currentText().trimmed();
    if (QComboBox *c = combo("cbAdder")) f.parking = c->currentText().trimmed();
    f.type = id("cbType");
    f.depart = id("cbDepart");
    f.charging = id("cbRanyou");
    f.method = id("cbChuli");
    // The index is clamped to 0..2 before the cast, so an index of -1 (nothing chosen) reads as
    // the first choice, 正常.
    if (QComboBox *c = combo("cbStatus")) f.status = Status(qBound(0, c->currentIndex(), 2));
    return f;
}

qint64 TVehicleListBase::currentRecnum() const
{
    const int row = grid()->currentRow();
    // A row of -1 or one past the model's end both give -1, which callers treat as no vehicle.
    if (row < 0 || row >= model()->rowCount()) return -1;
    return model()->value(row, QStringLiteral("Recnum")).toLongLong();
}

QString TVehicleListBase::currentPlate() const
{
    const int row = grid()->currentRow();
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("CarCPH")).toString().trimmed();
}

void TVehicleListBase::paintDisposedRed()
{
    // The style reads CarFlag from each row, so both screens keep that column in their column list
    // even though it is hidden. Rows whose flag has DisposedBit set get red text; every other role
    // and row falls back to the default.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        if (role == Qt::ForegroundRole && (r.value(QStringLiteral("CarFlag")).toLongLong() & DisposedBit) != 0) return QColor(Qt::red);
        return {};
    };
}

// ---------------------------------------------------------------- vehicle list

TFrmCarList::TFrmCarList(QWidget *parent) : TVehicleListBase(parent)
{
    setObjectName(QStringLiteral("FrmCarList"));
    setScreenName(kModule);
    setGridSection(QStringLiteral("DBGrid1_CarList"));
    setExportTitle(QStringLiteral("车辆信息表"));
    setQueryOnShow(false);
    setColumns({
        {QStringLiteral("DepartName"), QStringLiteral("部门"), 80},
        {QStringLiteral("CarTypeName"), QStringLiteral("车辆类型"), 70},
        {QStringLiteral("CarCPH"), QStringLiteral("车牌号"), 80},
        {QStringLiteral("CarName"), QStringLiteral("车辆名称"), 100},
        {QStringLiteral("CarYanse"), QStringLiteral("颜色"), 50},
        {QStringLiteral("ZuoweiNumber"), QStringLiteral("座位"), 40, ColumnKind::Int},
        {QStringLiteral("RanyouTypeName"), QStringLiteral("充电类型"), 70},
        {QStringLiteral("CarPmtype"), QStringLiteral("厂家"), 90},
        {QStringLiteral("BuyDate"), QStringLiteral("购买日期"), 80, ColumnKind::Date},
        {QStringLiteral("CarAdder"), QStringLiteral("存车位置"), 90},
        {QStringLiteral("InPutDate"), QStringLiteral("登记日期"), 80, ColumnKind::Date},
        {QStringLiteral("YajinMoneys"), QStringLiteral("押金"), 60, ColumnKind::Money},
        {QStringLiteral("DuanzuMoneys"), QStringLiteral("短租单价"), 60, ColumnKind::Money},
        {QStringLiteral("CarNumPrice"), QStringLiteral("按次单价"), 60, ColumnKind::Money},
        {QStringLiteral("CarHourPrice"), QStringLiteral("按时基价"), 60, ColumnKind::Money},
        {QStringLiteral("HourBegin"), QStringLiteral("可用小时"), 60, ColumnKind::Int},
        {QStringLiteral("HourCaoPrice"), QStringLiteral("超时单价"), 60, ColumnKind::Money},
        {QStringLiteral("CarMinPrice"), QStringLiteral("按分基价"), 60, ColumnKind::Money},
        {QStringLiteral("MinBegin"), QStringLiteral("可用分钟"), 60, ColumnKind::Int},
        {QStringLiteral("MinCaoPrice"), QStringLiteral("超分单价"), 60, ColumnKind::Money},
        {QStringLiteral("CarFlagName"), QStringLiteral("车辆状态"), 60},
        {QStringLiteral("GpsHttp"), QStringLiteral("Gps地址"), 120},
        {QStringLiteral("NextBaoyangDate"), QStringLiteral("下次保养"), 80, ColumnKind::Date},
        {QStringLiteral("CarNotes"), QStringLiteral("备注"), 150},
        {QStringLiteral("Recnum"), QStringLiteral("车辆ID"), 50, ColumnKind::Int, true, false, false},
        {QStringLiteral("CarFlag"), QStringLiteral("状态位"), 50, ColumnKind::Int, true, false, false},
        {QStringLiteral("DepartID"), QStringLiteral("部门编号"), 50, ColumnKind::Int, true, false, false},
    });
    // Recnum is the row key; plate and then name are given as the ordering.
    setKey(QStringLiteral("Recnum"), {{QStringLiteral("CarCPH"), Qt::AscendingOrder}, {QStringLiteral("CarName"), Qt::AscendingOrder}});
    setBaseQuery(VehicleQueries::vehicleSelect());
    // Extended selection lets rememberForMove collect several vehicles at once.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    paintDisposedRed();

    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { btnDeleteClick(); });
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 0, [this] { btnImportClick(); });
    // The toolbar's 查询 only shows or hides the panel; the panel's own button runs the query.
    addButton(QStringLiteral("btnShowQuery"), QStringLiteral("查询"), 0, [this] { filterPanel()->setVisible(!filterPanel()->isVisible()); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    addVehicleFilters(QStringLiteral("备注"));
    addDictionaryFilter(QStringLiteral("cbAdder"), QStringLiteral("存车位置"), 30);
    addFilter(statusFilter());
    auto *runPanel = new QPushButton(QStringLiteral("查询"), filterPanel());
    runPanel->setObjectName(QStringLiteral("btnQuery"));
    // The run button goes into a new row below the last filter of the panel's grid layout; with
    // any other layout it is created but not placed.
    if (auto *g = qobject_cast<QGridLayout *>(filterPanel()->layout())) g->addWidget(runPanel, g->rowCount(), 0);
    connect(runPanel, &QPushButton::clicked, this, &TFrmCarList::runPanelQuery);
    // Enter in any text box runs the panel query, which also switches the source to the panel.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, &TFrmCarList::runPanelQuery);
    // The panel starts hidden. Until a department is clicked or the panel is run, m_source stays
    // None and buildConditions matches no rows.
    filterPanel()->hide();

    tvDepart = new TPathTree(this);
    tvDepart->setObjectName(QStringLiteral("tvDepart"));
    tvDepart->setAccessibleName(QStringLiteral("部门"));
    // This action is the second half of a move that starts with 更换部门 in the grid menu.
    tvDepart->addMenuAction(QStringLiteral("部门更换"), [this] { moveToSelectedDepartment(); }, true);
    connect(tvDepart, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { showDepartment(TPathTree::idOf(it)); });
    // A change of the tree's current node also shows that department, unless it is already the one
    // shown from the tree, so a click followed by this signal does not query twice.
    connect(tvDepart, &TPathTree::currentIdChanged, this, [this](qint64 id) {
        if (id > 0 && !(m_source == Source::Department && m_departId == id)) showDepartment(id);
    });
    setSidePanel(tvDepart);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

void TFrmCarList::prepareFirstShow()
{
    // The combo boxes of colour and parking place also take typed text.
    for (const char *name : {"cbYanse", "cbAdder"})
        if (auto *c = filterPanel()->findChild<QComboBox *>(QString::fromLatin1(name))) c->setEditable(true);
    try {
        // Signals are blocked while the tree is filled, so any currentIdChanged raised by setRows
        // is not delivered and runs no query before the user picks a department.
        const QSignalBlocker block(tvDepart);
        tvDepart->setRows(TreePaths::rows(appDatabase(), TreeTables::Department));
        tvDepart->expandAll();
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("FormShow"));
    }
}

void TFrmCarList::buildConditions(FilterBuilder &f) const
{
    // Applied for every source, before the source-specific conditions.
    f.departScope(QStringLiteral("a"));
    // A department view ignores the panel's text and combo filters and keeps only its status
    // choice, so the hidden panel still decides whether disposed vehicles show.
    if (m_source == Source::Department) {
        f.add(QStringLiteral("a.DepartID = ?"), {m_departId});
        VehicleQueries::VehicleFilter status;
        status.status = panelFilter().status;
        VehicleQueries::addConditions(f, status);
    } else if (m_source == Source::Panel) {
        VehicleQueries::addConditions(f, panelFilter());
    } else {
        // No source has been chosen yet: 1 = 0 matches nothing, so a query run before any choice
        // returns an empty grid.
        f.add(QStringLiteral("1 = 0"));
    }
}

void TFrmCarList::showDepartment(qint64 departId)
{
    // Ids of 0 or below are ignored and the current view stays.
    if (departId <= 0) return;
    m_source = Source::Department;
    m_departId = departId;
    // An id that is not in the tree gives an empty department name in the status line.
    m_departName = tvDepart->itemForId(departId) ? tvDepart->itemForId(departId)->text(0) : QString();
    runQuery();
}

void TFrmCarList::runPanelQuery()
{
    m_source = Source::Panel;
    runQuery();
}

void TFrmCarList::afterQuery()
{
    // Example: 12 rows from department X read "合计：12    当前部门：X"; panel queries show only the
    // count.
    QString text = QStringLiteral("合计：") + QString::number(model()->rowCount());
    if (m_source == Source::Department) text += QStringLiteral("    当前部门：") + m_departName;
    statusLabel()->setText(text);
}

void TFrmCarList::updateButtons()
{
    TVehicleListBase::updateButtons();
    const bool rows = model()->isOpen() && model()->rowCount() > 0;
    if (QPushButton *b = button(QStringLiteral("btnEdit"))) b->setEnabled(rows);
    // Delete also needs the data module's CanDeleteBase right, so without a data module it stays
    // disabled.
    if (QPushButton *b = button(QStringLiteral("btnDelete"))) b->setEnabled(rows && DM_data && DM_data->CanDeleteBase);
    // Export keeps the base class's decision and is additionally disabled when the grid has no
    // rows.
    if (QPushButton *b = button(QStringLiteral("btnExport"))) b->setEnabled(b->isEnabled() && rows);
}

void TFrmCarList::fillGridMenu(QMenu *menu)
{
    // The menu mirrors the buttons. 更换部门 and 导入信息 stay enabled on an empty grid; rememberForMove
    // checks for rows itself.
    const bool rows = model()->isOpen() && model()->rowCount() > 0;
    menu->addAction(QStringLiteral("新增"), this, &TFrmCarList::btnAddClick);
    menu->addAction(QStringLiteral("修改"), this, &TFrmCarList::btnEditClick)->setEnabled(rows);
    menu->addAction(QStringLiteral("删除"), this, &TFrmCarList::btnDeleteClick)->setEnabled(rows && DM_data && DM_data->CanDeleteBase);
    menu->addAction(QStringLiteral("更换部门"), this, &TFrmCarList::rememberForMove);
    menu->addAction(QStringLiteral("导入信息"), this, &TFrmCarList::btnImportClick);
    menu->addAction(QStringLiteral("导出数据"), this, &TFrmCarList::exportGrid)->setEnabled(exportAllowed() && rows);
    menu->addSeparator();
    TVehicleListBase::fillGridMenu(menu->addMenu(QStringLiteral("列设置")));
}

void TFrmCarList::rowActivated(int row)
{
    if (row >= 0) btnEditClick();
}

void TFrmCarList::btnAddClick()
{
    // A new vehicle is proposed in the department selected in the tree. The grid is requeried
    // whether or not anything was saved.
    OpenVehicleEdit(this, tvDepart->selectedId(), -1);
    refreshQuery(QStringLiteral("btnAddClick"));
}

void TFrmCarList::btnEditClick()
{
    const qint64 id = currentRecnum();
    if (id < 0) return;
    // -1 is passed as the department for an existing vehicle. The grid and its Recnum column let
    // the edit window step from row to row.
    OpenVehicleEdit(this, -1, id, grid(), model()->columnOfField(QStringLiteral("Recnum")));
    refreshQuery(QStringLiteral("btnEditClick"));
}

void TFrmCarList::btnDeleteClick()
{
    const qint64 id = currentRecnum();
    if (id < 0) return;
    // The name is read from the same current row that currentRecnum used.
    const QString name = model()->value(grid()->currentRow(), QStringLiteral("CarName")).toString().trimmed();
    if (!AskConfirm(QStringLiteral("确定要删除车辆“%1 %2”吗？").arg(currentPlate(), name), this)) return;
    // A rule refusal from the service is shown as information and a database error goes to
    // ReportError; in both cases the grid is not requeried.
    try {
        remove(appDatabase(), id, userId());
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitCarList"), QStringLiteral("btnDeleteClick"), QStringLiteral("删除车辆"));
        return;
    }
    ShowInfo(QStringLiteral("删除成功!"), this);
    refreshQuery(QStringLiteral("btnDeleteClick"));
}

void TFrmCarList::btnImportClick()
{
    // The importer under CarListInfo is the one VehicleImport::registerImporter registers; the
    // grid is requeried once the import window returns.
    OpenSpreadsheetImport(QStringLiteral("CarListInfo"), QStringLiteral("车辆资料导入"), 0, this);
    refreshQuery(QStringLiteral("btnImportClick"));
}

void TFrmCarList::rememberForMove()
{
    // A move needs an open model with rows and a current row.
    if (!model()->isOpen() || model()->rowCount() == 0 || grid()->currentRow() < 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先选择需要更换部门的车辆！"));
        return;
    }
    QList<int> rows = grid()->selectedRowNumbers();
    m_moveIds.clear();
    // Each selected row is collected only when more than one is selected; with one selected row or
    // none, the current row is used.
    if (rows.size() > 1) {
        QString plates, names;
        for (int r : rows) {
            m_moveIds << model()->value(r, QStringLiteral("Recnum")).toLongLong();
            plates += model()->value(r, QStringLiteral("CarCPH")).toString().trimmed() + QLatin1Char(',');
            names += model()->value(r, QStringLiteral("CarName")).toString().trimmed() + QLatin1Char(',');
        }
        // The text lists all plates and then all names, each followed by a comma: plates A1 and B2
        // with names Bus and Van give "A1,B2,Bus,Van,".
        m_moveText = plates + names;
        ShowMessage(QStringLiteral("提示"), QStringLiteral("你选中车辆为: ") + m_moveText + QStringLiteral(" 请选择对应部门"));
    } else {
        const int r = grid()->currentRow();
        m_moveIds << model()->value(r, QStringLiteral("Recnum")).toLongLong();
        // For a single vehicle the plate and name are joined with no separator.
        m_moveText = model()->value(r, QStringLiteral("CarCPH")).toString().trimmed()
            + model()->value(r, QStringLiteral("CarName")).toString().trimmed();
        ShowMessage(QStringLiteral("提示"), QStringLiteral("你选中车辆为: ") + m_moveText + QStringLiteral(" 请选择对应部门."));
    }
}

void TFrmCarList::moveToSelectedDepartment()
{
    const qint64 target = tvDepart->selectedId();
    // Nothing happens without remembered vehicles or a department id above 0, so the tree action
    // does nothing until 更换部门 has been used.
    if (m_moveIds.isEmpty() || target <= 0) return;
    // Moving needs CanEditBase; without a data module the move is refused as well.
    if (!DM_data || !DM_data->CanEditBase) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("没有修改基础资料权限！"));
        return;
    }
    const QString departName = tvDepart->selectedCaption();
    if (!Messages::show(QStringLiteral("提示"),
                        QStringLiteral("您确认将: ") + m_moveText + QStringLiteral(" 等车辆移到") + departName + QStringLiteral("吗?"),
                        QMessageBox::Question, true, this))
        return;
    try {
        changeDepartment(appDatabase(), m_moveIds, target, userId());
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return;
    } catch (const DbError &e) {
        // Database errors are written to the error log under today's date, not passed to
        // ReportError. The remembered vehicles are kept, so the move can be tried again.
        appendErrorLog(errorLogBlock(QDateTime::currentDateTime(), e.message(), e.className(), QStringLiteral("UnitCarList"),
                                     QStringLiteral("N5Click"), QStringLiteral("部门更换")),
                       QDate::currentDate());
        ShowMessage(QStringLiteral("错误"), QStringLiteral("部门更换失败!"), QMessageBox::Critical, this);
        return;
    }
    // The move is logged and the remembered list cleared only after success. The grid then shows
    // the target department, where the moved vehicles now appear.
    write_sys_log(userId(), kModule, QStringLiteral("车辆更换部门:") + m_moveText + QStringLiteral(" -> ") + departName);
    m_moveIds.clear();
    m_moveText.clear();
    showDepartment(target);
    ShowMessage(QStringLiteral("提示"), QStringLiteral("部门更换成功"));
}

// ---------------------------------------------------------------- cleanup list

TFrmCarCarClear::TFrmCarCarClear(QWidget *parent) : TVehicleListBase(parent)
{
    setObjectName(QStringLiteral("FrmCarCarClear"));
    setScreenName(QStringLiteral("车辆清理"));
    // The screen has its own name, but its actions are logged under the archive's module name.
    setLogModule(kModule);
    setGridSection(QStringLiteral("DBGrid1_CarListClear"));
    setExportTitle(QStringLiteral("车辆信息表"));
    setQueryOnShow(false);
    setColumns({
        {QStringLiteral("DepartName"), QStringLiteral("部门"), 80},
        {QStringLiteral("CarTypeName"), QStringLiteral("车辆类型"), 70},
        {QStringLiteral("CarCPH"), QStringLiteral("车牌号"), 80},
        {QStringLiteral("CarName"), QStringLiteral("车辆名称"), 100},
        {QStringLiteral("CarYanse"), QStringLiteral("颜色"), 50},
        {QStringLiteral("RanyouTypeName"), QStringLiteral("充电类型"), 70},
        {QStringLiteral("CarPmtype"), QStringLiteral("厂家"), 90},
        {QStringLiteral("BuyDate"), QStringLiteral("购买日期"), 80, ColumnKind::Date},
        {QStringLiteral("ChuliDate"), QStringLiteral("处理日期"), 80, ColumnKind::Date},
        {QStringLiteral("ChuliName"), QStringLiteral("单位个人"), 100},
        {QStringLiteral("ChuliDepartIDName"), QStringLiteral("处理部门"), 80},
        {QStringLiteral("ChuliManName"), QStringLiteral("处理人"), 60},
        {QStringLiteral("ChuliMoneys"), QStringLiteral("处理金额"), 70, ColumnKind::Money},
        {QStringLiteral("ChuliFlagName"), QStringLiteral("清理方式"), 70},
        {QStringLiteral("ChuliNote"), QStringLiteral("清理说明"), 150},
        {QStringLiteral("Recnum"), QStringLiteral("车辆ID"), 50, ColumnKind::Int, true, false, false},
        {QStringLiteral("CarFlag"), QStringLiteral("状态位"), 50, ColumnKind::Int, true, false, false},
    });
    setKey(QStringLiteral("Recnum"), {{QStringLiteral("CarCPH"), Qt::AscendingOrder}, {QStringLiteral("CarName"), Qt::AscendingOrder}});
    setBaseQuery(VehicleQueries::cleanupSelect());

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnView"), QStringLiteral("查看"), 0, [this] { btnViewClick(); });
    addButton(QStringLiteral("btnRestore"), QStringLiteral("恢复"), 0, [this] { btnRestoreClick(); });
    // The print button is bound to RightCleanupPrint, and btnPrintClick checks that right again
    // before printing.
    addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), RightCleanupPrint, [this] { btnPrintClick(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    addVehicleFilters(QStringLiteral("清理说明"));
    addDictionaryFilter(QStringLiteral("cbChuli"), QStringLiteral("清理方式"), 19);
    // Enter runs the query directly, since this screen has no source to switch.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { runQuery(); });
    lblSum = addStatusLabel(QStringLiteral("lblSum"));
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

void TFrmCarCarClear::buildConditions(FilterBuilder &f) const
{
    f.departScope(QStringLiteral("a"));
    // Disposed vehicles only; the box "清理说明" searches the vehicle's remarks.
    VehicleQueries::VehicleFilter filter = panelFilter();
    filter.status = Status::Disposed;
    VehicleQueries::addConditions(f, filter);
}

void TFrmCarCarClear::afterQuery()
{
    // The base class's handling runs first; the cleanup total is then added to the status line.
    TVehicleListBase::afterQuery();
    Money sum;
    try {
        // The sum covers ChuliMoneys over the whole result. On a closed model or a database error
        // the default Money is shown instead.
        if (model()->isOpen()) sum = Money::fromVariant(model()->sums({QStringLiteral("ChuliMoneys")}).value(0));
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnQueryClick"));
    }
    lblSum->setText(QStringLiteral("清理金额：") + sum.toString(2));
}

void TFrmCarCarClear::updateButtons()
{
    TVehicleListBase::updateButtons();
    const bool rows = model()->isOpen() && model()->rowCount() > 0;
    // These four buttons are only further disabled on an empty grid; and-ing with isEnabled keeps
    // any rights the base class applied.
    for (const char *name : {"btnView", "btnRestore", "btnPrint", "btnExport"})
        if (QPushButton *b = button(QLatin1String(name))) b->setEnabled(b->isEnabled() && rows);
}

void TFrmCarCarClear::rowActivated(int row)
{
    if (row >= 0) btnViewClick();
}

namespace {
// Shows the refusal message and returns false when the right is missing, so each action stops
// before any window or confirmation.
bool allowed(int right, const char *message, QWidget *parent)
{
    if (HasRight(right)) return true;
    ShowMessage(QStringLiteral("系统提示"), QString::fromUtf8(message), QMessageBox::Information, parent);
    return false;
}
} // namespace

void TFrmCarCarClear::btnAddClick()
{
    if (!allowed(RightCleanupAdd, "你没有权限添加！", this)) return;
    OpenVehicleDisposal(0, this);
    refreshQuery(QStringLiteral("btnAddClick"));
}

void TFrmCarCarClear::btnViewClick()
{
    // One right covers both viewing and changing a disposal.
    if (!allowed(RightCleanupView, "你没有权限查看及修改！", this)) return;
    const qint64 id = currentRecnum();
    if (id < 0) return;
    OpenVehicleDisposal(id, this);
    refreshQuery(QStringLiteral("btnViewClick"));
}

void TFrmCarCarClear::btnRestoreClick()
{
    if (!allowed(RightRestore, "你没有权限恢复！", this)) return;
    const qint64 id = currentRecnum();
    if (id < 0) return;
    if (!AskConfirm(QStringLiteral("您是否确定要恢复车辆信息？"), this)) return;
    try {
        restore(appDatabase(), id, currentPlate(), userId());
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        refreshQuery(QStringLiteral("btnRestoreClick"));
        return;
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitCarCarClear"), QStringLiteral("btnRestoreClick"), QStringLiteral("恢复车辆"));
        return;
    }
    ShowInfo(QStringLiteral("恢复成功!"), this);
    refreshQuery(QStringLiteral("btnRestoreClick"));
}

void TFrmCarCarClear::btnPrintClick()
{
    const QString plate = currentPlate();
    // Without a plate or the print right nothing happens, with no message, unlike the other
    // cleanup actions. The plate is what identifies the document to print.
    if (plate.isEmpty() || !HasRight(RightCleanupPrint)) return;
    PrintDocument(plate, 0, this);
    refreshQuery(QStringLiteral("btnPrintClick"));
}

/*
 * Staff screens built on TListScreen: the staff list with its department tree, a dialog that picks
 * one field and one value for a batch change, and the staff directory. In the staff list m_source
 * records where rows come from (all, one department, a subtree or the query panel); each change of
 * it ends in reload, which rebuilds the base query with the server's date and runs it, while
 * buildConditions turns the current filter into conditions through StaffQueries. Changes go
 * through StaffService and are logged under kModule only after they succeed.
 */
#include "staff/StaffListScreens.h"
#include "ui/BaseRights.h"
#include "ui/Combos.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "staff/StaffRecordForm.h"
#include "staff/StaffService.h"
#include "ui/DataGrid.h"
#include "core/FilterBuilder.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/FormStyle.h"
#include "ui/GridColumns.h"
#include "ui/MaskDateEdit.h"
#include "ui/MoneyEdit.h"
#include "ui/PathTree.h"
#include "core/TreePaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The server's date: documents and birthdays count by the server's clock.
QDate serverToday() { return GetServerDateTime().date(); }

// Screen name of the staff list and the module name its log lines carry.
const QString kModule = QStringLiteral("人员管理");

} // namespace

// ---------------------------------------------------------------- staff list

TFrmperson::TFrmperson(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("Frmperson"));
    setScreenName(kModule);
    setGridSection(QStringLiteral("DBGrid1_penson"));
    setExportTitle(QStringLiteral("人员信息表"));
    // DepartID must stay among the columns: btnEditClick reads it for the record window's
    // department and its cursor.
    setColumns({
        {QStringLiteral("DepartName"), QStringLiteral("部门"), 90},
        {QStringLiteral("C_code"), QStringLiteral("人员编码"), 70},
        {QStringLiteral("C_name"), QStringLiteral("姓名"), 70},
        {QStringLiteral("C_sex"), QStringLiteral("性别"), 40},
        {QStringLiteral("DT_birthday"), QStringLiteral("出生日期"), 80, ColumnKind::Date},
        {QStringLiteral("BirthDay"), QStringLiteral("距生日天数"), 70, ColumnKind::Int},
        {QStringLiteral("OnWorkDate"), QStringLiteral("入职日期"), 80, ColumnKind::Date},
        {QStringLiteral("C_dutyS"), QStringLiteral("职位"), 70},
        {QStringLiteral("C_duty"), QStringLiteral("职称"), 60},
        {QStringLiteral("C_addtel"), QStringLiteral("电话手机"), 100},
        {QStringLiteral("C_adder"), QStringLiteral("联系地址"), 150},
        {QStringLiteral("C_sfnumber"), QStringLiteral("证件号码"), 140},
        {QStringLiteral("JszCode"), QStringLiteral("驾驶证号"), 100},
        {QStringLiteral("BasicSalary"), QStringLiteral("基本工资"), 70, ColumnKind::Money},
        {QStringLiteral("OntherM"), QStringLiteral("其他补贴"), 70, ColumnKind::Money},
        {QStringLiteral("ywtc"), QStringLiteral("业务提成(%)"), 80, ColumnKind::Float},
        {QStringLiteral("PensonSx"), QStringLiteral("人员属性"), 120},
        {QStringLiteral("I_signedName"), QStringLiteral("是否在岗"), 60},
        {QStringLiteral("C_sremark"), QStringLiteral("备注"), 150},
        {QStringLiteral("DepartID"), QStringLiteral("部门编号"), 60, ColumnKind::Int, true, false, false},
    });
    setKey(QStringLiteral("C_code"), {{QStringLiteral("C_code"), Qt::AscendingOrder}});
    // Extended selection lets delete, batch change and the department move act on several rows at
    // once.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), 0, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { btnDeleteClick(); });
    addButton(QStringLiteral("btnBatch"), QStringLiteral("批量修改"), 0, [this] { btnBatchClick(); });
    addButton(QStringLiteral("btnMove"), QStringLiteral("更换部门"), 0, [this] { rememberForMove(); });
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 0, [this] { btnImportClick(); });
    addButton(QStringLiteral("btnSms"), QStringLiteral("短信"), 0, [this] { btnSmsClick(); });
    addButton(QStringLiteral("btnShowQuery"), QStringLiteral("查询"), 0, [this] { filterPanel()->setVisible(!filterPanel()->isVisible()); });
    addStandardButtons(SearchButton | ExportButton);
    // Toggling it reloads the grid, and currentFilter copies it into includeStopped.
    chkStopped = new QCheckBox(QStringLiteral("含停用"), this);
    chkStopped->setObjectName(QStringLiteral("chkStopped"));
    addToolbarWidget(chkStopped);
    addStandardButtons(CloseButton);
    addToolbarStretch();

    // The query panel: code, name, roles and coming birthdays, over all departments.
    addFilter({FilterKind::Text, QStringLiteral("edtCode"), QStringLiteral("人员编号"), {QStringLiteral("a.C_code")}});
    addFilter({FilterKind::Text, QStringLiteral("edtName"), QStringLiteral("姓名"), {QStringLiteral("a.C_name")}});
    // Check boxes are named by bit: 驾驶员 is chkRole1, 业务员 chkRole2, up to 其他人员 chkRole16;
    // currentFilter ORs the checked bits, so 业务员 and 财务人员 give roles 6.
    const char *const roles[] = {"驾驶员", "业务员", "财务人员", "信息人员", "其他人员"};
    for (int i = 0; i < 5; ++i) {
        FilterDef role{FilterKind::Check, QStringLiteral("chkRole%1").arg(1 << i), QString::fromUtf8(roles[i])};
        addFilter(role);
    }
    FilterDef birthday{FilterKind::State, QStringLiteral("cbBirthday"), QStringLiteral("近期生日")};
    // Index 0 is blank (no birthday filter), 1 is today and 2 to 11 are the next 1 to 10 days;
    // currentFilter subtracts 1, so 最近3天 at index 4 gives 3.
    birthday.choices.append({QString(), QString()});
    birthday.choices.append({QStringLiteral("今日"), QString()});
    for (int n = 1; n <= 10; ++n) birthday.choices.append({QStringLiteral("最近%1天").arg(n), QString()});
    addFilter(birthday);
    auto *runPanel = new QPushButton(QStringLiteral("查询"), filterPanel());
    runPanel->setObjectName(QStringLiteral("btnQuery"));
    // The run button goes below the last row only when the panel is laid out as a grid.
    if (auto *g = qobject_cast<QGridLayout *>(filterPanel()->layout())) g->addWidget(runPanel, g->rowCount(), 0);
    connect(runPanel, &QPushButton::clicked, this, &TFrmperson::runPanelQuery);
    // Enter in any line edit of the panel runs the same query as the button.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, &TFrmperson::runPanelQuery);
    filterPanel()->hide();

    // The department tree to the left of the grid.
    tvDepart = new TPathTree(this);
    tvDepart->setObjectName(QStringLiteral("tvDepart"));
    tvDepart->addMenuAction(QStringLiteral("查看全部"), [this] { showSubtree(); }, true);
    tvDepart->addMenuAction(QStringLiteral("部门更换"), [this] { moveToSelectedDepartment(); }, true);
    // A click reloads even when the item is already current, so clicking again refreshes that
    // department.
    connect(tvDepart, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { showDepartment(TPathTree::idOf(it)); });
    connect(tvDepart, &TPathTree::currentIdChanged, this, [this](qint64 id) {
        // Skips the reload when the grid already shows this department, as it does when a click
        // fires both signals.
        if (id > 0 && !(m_source == Source::Department && m_departId == id)) showDepartment(id);
    });
    setSidePanel(tvDepart);

    connect(chkStopped, &QCheckBox::toggled, this, [this] { reload(); });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });

    // Shows the batch dialog and hands back its column and value; false on cancel or an invalid
    // value, so btnBatchClick changes nothing.
    runBatchDialog = [](QWidget *parent, QString *column, QVariant *value) {
        TFrmPersonBatch dlg(parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        bool ok = false;
        *column = dlg.column();
        *value = dlg.value(&ok);
        return ok;
    };
}

void TFrmperson::prepareFirstShow()
{
    // Style first, then the tree, then the base query built with the server's date, which the
    // birthday countdown column depends on.
    InitFormStyle(this);
    refreshTree();
    const auto select = StaffQueries::staffSelect(appDatabase(), serverToday());
    setBaseQuery(select.sql, {}, select.binds);
}

void TFrmperson::refreshTree()
{
    try {
        const qint64 keep = tvDepart->selectedId();
        // The blocker keeps currentIdChanged from reloading the grid while the rows are replaced;
        // the old selection is then found again by id.
        const QSignalBlocker block(tvDepart);
        tvDepart->setRows(TreePaths::rows(appDatabase(), TreeTables::Department));
        tvDepart->expandAll();
        if (keep > 0) tvDepart->selectId(keep);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("FormShow"));
    }
}

StaffQueries::StaffFilter TFrmperson::currentFilter() const
{
    StaffQueries::StaffFilter f;
    f.includeStopped = chkStopped->isChecked();
    // Only the Panel source reads the query panel; a department or subtree ignores its fields, and
    // All sets nothing but the stopped flag.
    switch (m_source) {
    case Source::All:
        break;
    case Source::Department:
        f.departId = int(m_departId);
        break;
    case Source::Subtree:
        f.subtreeOf = int(m_departId);
        break;
    case Source::Panel: {
        // Widgets are found by object name; a missing one leaves its field of the filter at the
        // default.
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edtCode"))) f.code = e->text();
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edtName"))) f.name = e->text();
        for (int bit : {1, 2, 4, 8, 16})
            if (auto *c = findChild<QCheckBox *>(QStringLiteral("chkRole%1").arg(bit)); c && c->isChecked()) f.roles |= bit;
        if (auto *c = findChild<QComboBox *>(QStringLiteral("cbBirthday")); c && c->currentIndex() >= 1)
            f.birthdayWithinDays = c->currentIndex() - 1;
        break;
    }
    }
    return f;
}

void TFrmperson::buildConditions(FilterBuilder &f) const
{
    for (const auto &c : StaffQueries::staffConditions(appDatabase(), currentFilter(), serverToday())) f.add(c.sql, c.binds);
}

void TFrmperson::reload()
{
    // Built again on every reload so the birthday countdown follows the server's date, even after
    // midnight.
    const auto select = StaffQueries::staffSelect(appDatabase(), serverToday());
    setBaseQuery(select.sql, {}, select.binds);
    runQuery();
}

void TFrmperson::showDepartment(qint64 departId)
{
    // Ids of 0 or less are ignored. The caption comes from the tree item, empty when the id is not
    // in the tree.
    if (departId <= 0) return;
    m_source = Source::Department;
    m_departId = departId;
    m_departName = tvDepart->itemForId(departId) ? tvDepart->itemForId(departId)->text(0) : QString();
    reload();
}

void TFrmperson::showSubtree()
{
    // Uses the tree's current selection, as this runs from the pop-up menu rather than from a
    // click.
    const qint64 id = tvDepart->selectedId();
    if (id <= 0) return;
    m_source = Source::Subtree;
    m_departId = id;
    m_departName = tvDepart->selectedCaption();
    reload();
}

void TFrmperson::runPanelQuery()
{
    // m_departId and m_departName stay as they were, so the status line still names the last
    // department shown.
    m_source = Source::Panel;
    reload();
}

void TFrmperson::afterQuery()
{
    statusLabel()->setText(QStringLiteral("合计：") + QString::number(model()->rowCount()) + QStringLiteral("    当前部门：")
                           + m_departName + QStringLiteral("    说明：建立人员前先设置部门（企业管理-部门设置）"));
}

void TFrmperson::updateButtons()
{
    TListScreen::updateButtons();
    // Edit and move need rows; batch change and delete also need the base-data rights, and SMS
    // needs an opener installed.
    const bool rows = model()->rowCount() > 0;
    for (const char *name : {"btnEdit", "btnMove"})
        if (QPushButton *b = button(QLatin1String(name))) b->setEnabled(rows);
    // Changing many people at once changes staff records; deleting them
    // deletes basic data.
    if (QPushButton *b = button(QStringLiteral("btnBatch"))) b->setEnabled(rows && DM_data->CanEditBase);
    if (QPushButton *b = button(QStringLiteral("btnDelete"))) b->setEnabled(rows && DM_data->CanDeleteBase);
    if (QPushButton *b = button(QStringLiteral("btnSms"))) b->setEnabled(rows && bool(smsOpener()));
}

std::function<void(QWidget *, const QStringList &)> &TFrmperson::smsOpener()
{
    // One function shared by every staff list; while it is empty the SMS button stays disabled and
    // btnSmsClick does nothing.
    static std::function<void(QWidget *, const QStringList &)> f;
    return f;
}

QStringList TFrmperson::listedCodes() const
{
    QStringList codes;
    // Every listed row, not only the selected ones, so the SMS goes to the whole result of the
    // query.
    model()->forEachRow([&](const QSqlRecord &rec) {
        codes << rec.value(QStringLiteral("C_code")).toString().trimmed();
        return true;
    });
    return codes;
}

void TFrmperson::btnSmsClick()
{
    if (!smsOpener() || model()->rowCount() == 0) return;
    smsOpener()(this, listedCodes());
}

QVariant TFrmperson::rowValue(int row, const QString &field) const { return model()->value(row, field); }

QStringList TFrmperson::selectedCodes(QStringList *names) const
{
    QList<int> rows = grid()->selectedRowNumbers();
    // With no selected rows the current row stands in; names, when asked for, are filled in the
    // same order as the codes.
    if (rows.isEmpty() && grid()->currentRow() >= 0) rows << grid()->currentRow();
    QStringList codes;
    for (int r : rows) {
        codes << rowValue(r, QStringLiteral("C_code")).toString().trimmed();
        if (names) *names << rowValue(r, QStringLiteral("C_name")).toString().trimmed();
    }
    return codes;
}

void TFrmperson::fillGridMenu(QMenu *menu)
{
    menu->addAction(QStringLiteral("新增"), this, &TFrmperson::btnAddClick);
    menu->addAction(QStringLiteral("修改"), this, &TFrmperson::btnEditClick);
    menu->addAction(QStringLiteral("更换部门"), this, &TFrmperson::rememberForMove);
    menu->addAction(QStringLiteral("导入人员"), this, &TFrmperson::btnImportClick);
    menu->addAction(QStringLiteral("导出数据"), this, &TFrmperson::exportGrid)->setEnabled(exportAllowed());
    menu->addSeparator();
    TListScreen::fillGridMenu(menu->addMenu(QStringLiteral("列设置")));
}

void TFrmperson::btnAddClick()
{
    // A new person needs a department, taken from the tree's selection.
    const qint64 dept = tvDepart->selectedId();
    if (dept <= 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先在左边选择人员所在的部门！"), QMessageBox::Information, this);
        return;
    }
    OpenStaffRecord(int(EditMode::New), int(dept), QString(), {}, this);
    // Queried again whatever the record window did.
    refreshQuery(QStringLiteral("btnAddClick"));
}

void TFrmperson::btnImportClick()
{
    OpenSpreadsheetImport(QStringLiteral("DepartPeson"), QStringLiteral("人员资料导入"), 0, this);
    refreshQuery(QStringLiteral("btnImportClick"));
}

void TFrmperson::rowActivated(int) { btnEditClick(); }

void TFrmperson::btnEditClick()
{
    const int row = grid()->currentRow();
    if (row < 0) return;
    StaffListCursor list;
    // The record window gets a cursor over the grid and the column indexes of code and department
    // so it can step through the listed rows; the grid is queried again only when it reports a
    // save.
    list.cursor = new ViewRecordCursor(grid());
    list.codeColumn = model()->columnOfField(QStringLiteral("C_code"));
    list.departColumn = model()->columnOfField(QStringLiteral("DepartID"));
    const QString code = rowValue(row, QStringLiteral("C_code")).toString().trimmed();
    const int dept = rowValue(row, QStringLiteral("DepartID")).toInt();
    if (OpenStaffRecord(int(EditMode::Edit), dept, code, list, this)) refreshQuery(QStringLiteral("btnEditClick"));
}

void TFrmperson::btnDeleteClick()
{
    // Returns at once without the base-data delete right.
    if (!MayDeleteBase(this)) return;
    QStringList names;
    const QStringList codes = selectedCodes(&names);
    if (codes.isEmpty()) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先选择需要删除的人员！"));
        return;
    }
    // Every code is checked before anything is asked or deleted; the first refusal stops the whole
    // delete.
    for (const QString &c : codes) {
        const QString refusal = StaffService::operatorDeleteRefusal(c, DM_data->UserId);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal, this);
            return;
        }
    }
    if (!AskConfirm(QStringLiteral("确定要删除选中的人员: ") + names.join(QLatin1Char(','))
                        + QStringLiteral(" 吗？其操作员帐号、权限和管辖部门将一并删除。"),
                    this))
        return;
    try {
        // All codes go in one call; a RuleError or DbError means no log line and no success
        // message.
        StaffService::remove(appDatabase(), codes, DM_data->UserId);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntPerson"), QStringLiteral("btnDeleteClick"), QStringLiteral("删除人员"));
        return;
    }
    write_sys_log(DM_data->UserId, kModule, QStringLiteral("删除人员:") + codes.join(QLatin1Char(',')));
    ShowInfo(QStringLiteral("删除成功!"), this);
    refreshQuery(QStringLiteral("btnDeleteClick"));
}

void TFrmperson::btnBatchClick()
{
    if (!DM_data->CanEditBase) return;
    const QStringList codes = selectedCodes();
    if (codes.isEmpty()) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先选择需要修改的人员！"));
        return;
    }
    QString column;
    QVariant value;
    // Stops when no dialog is installed, on cancel or on an invalid value.
    if (!runBatchDialog || !runBatchDialog(this, &column, &value)) return;
    QString caption;
    // The caption is only for the log line; it stays empty for a column batchFields does not list.
    for (const auto &f : StaffService::batchFields())
        if (f.column == column) caption = f.caption;
    try {
        StaffService::batchChange(appDatabase(), codes, column, value);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntPerson"), QStringLiteral("btnBatchClick"), QStringLiteral("批量修改人员"));
        return;
    }
    write_sys_log(DM_data->UserId, kModule, QStringLiteral("批量修改人员[") + caption + QStringLiteral("]:") + codes.join(QLatin1Char(',')));
    ShowInfo(QStringLiteral("批量修改成功!"), this);
    refreshQuery(QStringLiteral("btnBatchClick"));
}

void TFrmperson::rememberForMove()
{
    // A current row is needed even when the model has rows.
    if (model()->rowCount() == 0 || grid()->currentRow() < 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先选择需要更换部门的人员！"));
        return;
    }
    QStringList names;
    const QStringList codes = selectedCodes(&names);
    m_moveCodes = codes;
    // With several rows selected the text lists the codes, then the names, each followed by a
    // comma: codes 0001 and 0002 named A and B give "0001,0002,A,B,".
    if (grid()->selectedRowNumbers().size() > 1) {
        m_moveText = codes.join(QLatin1Char(',')) + QLatin1Char(',') + names.join(QLatin1Char(',')) + QLatin1Char(',');
        ShowMessage(QStringLiteral("提示"), QStringLiteral("你选中人员为: ") + m_moveText + QStringLiteral(" 请选择对应部门"));
    } else {
        // One row, or only the current row: just the first code is kept, and the text joins code
        // and name, e.g. "0004林会计".
        m_moveCodes = codes.mid(0, 1);
        m_moveText = codes.value(0) + names.value(0);
        ShowMessage(QStringLiteral("提示"), QStringLiteral("你选中人员为: ") + m_moveText + QStringLiteral(" 请选择对应部门."));
    }
}

void TFrmperson::moveToSelectedDepartment()
{
    const qint64 target = tvDepart->selectedId();
    // Does nothing unless people were remembered and a department is selected in the tree.
    if (m_moveCodes.isEmpty() || target <= 0) return;
    if (!Messages::show(QStringLiteral("提示"),
                        QStringLiteral("您确认将: ") + m_moveText + QStringLiteral(" 等人员移到") + tvDepart->selectedCaption()
                            + QStringLiteral("吗?"),
                        QMessageBox::Question, true, this))
        return;
    try {
        StaffService::changeDepartment(appDatabase(), m_moveCodes, int(target));
    } catch (const DbError &) {
        ShowMessage(QStringLiteral("错误"), QStringLiteral("部门更换失败!"), QMessageBox::Critical, this);
        return;
    }
    write_sys_log(DM_data->UserId, kModule,
                  QStringLiteral("人员更换部门:") + m_moveCodes.join(QLatin1Char(',')) + QStringLiteral(" -> ") + tvDepart->selectedCaption());
    // Cleared after success, so the menu item does nothing until people are chosen again.
    m_moveCodes.clear();
    m_moveText.clear();
    // Switches the grid to the target department so the moved people show there.
    showDepartment(target);
    ShowMessage(QStringLiteral("提示"), QStringLiteral("部门更换成功"));
}

// ---------------------------------------------------------------- batch change

TFrmPersonBatch::TFrmPersonBatch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPersonBatch"));
    setWindowTitle(QStringLiteral("批量修改"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    // Each item's data is the column name that column() returns.
    for (const auto &f : StaffService::batchFields()) cbField->addItem(f.caption, f.column);
    cbValue = new QComboBox(this);
    cbValue->setObjectName(QStringLiteral("cbValue"));
    edtValue = new TMoneyEdit(QStringLiteral("edtValue"), QString(), this);
    dtValue = new TMaskDateEdit(this);
    dtValue->setObjectName(QStringLiteral("dtValue"));
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(cbValue);
    m_stack->addWidget(edtValue);
    m_stack->addWidget(dtValue);
    // The label names the stack; each page is the same input.
    for (QWidget *w : {static_cast<QWidget *>(cbValue), static_cast<QWidget *>(edtValue), static_cast<QWidget *>(dtValue)})
        w->setAccessibleName(QStringLiteral("修改为"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("修改项目"), cbField);
    form->addRow(QStringLiteral("修改为"), m_stack);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    connect(cbField, &QComboBox::currentIndexChanged, this, &TFrmPersonBatch::fieldChanged);
    connect(ok, &QPushButton::clicked, this, &TFrmPersonBatch::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InitFormStyle(this);
    // Run once so the value page matches the first field before the dialog is shown.
    fieldChanged();
}

QString TFrmPersonBatch::column() const { return cbField->currentData().toString(); }

void TFrmPersonBatch::fieldChanged()
{
    const QString c = column();
    // All three inputs are cleared, so a value entered for an earlier field is never taken.
    cbValue->clear();
    edtValue->clear();
    dtValue->clear();
    if (c == QLatin1String("DepartID") || c == QLatin1String("C_dutyS") || c == QLatin1String("C_duty")) {
        // An unread list stays empty, and an empty choice is refused on "确定".
        try {
            // Departments come from lookup list 2; 职位 (C_dutyS) from dictionary category 2 and 职称
            // (C_duty) from category 3.
            if (c == QLatin1String("DepartID")) LoadLookupCombo(cbValue, 2);
            else LoadDictionaryCombo(cbValue, c == QLatin1String("C_dutyS") ? 2 : 3);
        } catch (const DbError &e) {
            ReportError(e, QStringLiteral("UntPenson"), QStringLiteral("BatchFieldChange"), QStringLiteral("读取修改内容列表"));
        }
        m_stack->setCurrentWidget(cbValue);
    } else if (c == QLatin1String("I_signed")) {
        // The value handed back is the item data: 1 for 在岗, 0 for 离岗.
        cbValue->addItem(QStringLiteral("在岗"), 1);
        cbValue->addItem(QStringLiteral("离岗"), 0);
        m_stack->setCurrentWidget(cbValue);
    } else if (c == QLatin1String("OnWorkDate") || c == QLatin1String("OffWorkDate")) {
        m_stack->setCurrentWidget(dtValue);
    } else {
        // Every other field takes an amount; the edit carries the field's caption for its own
        // messages.
        edtValue->setCaption(cbField->currentText());
        m_stack->setCurrentWidget(edtValue);
    }
    // The first entry is chosen when the list has any, none otherwise.
    cbValue->setCurrentIndex(cbValue->count() > 0 ? 0 : -1);
}

QVariant TFrmPersonBatch::value(bool *ok) const
{
    *ok = true;
    if (m_stack->currentWidget() == cbValue) {
        // Invalid data means an empty list or no choice, which btnOKClick refuses.
        const QVariant v = cbValue->currentData();
        *ok = v.isValid();
        return v;
    }
    if (m_stack->currentWidget() == dtValue) {
        // An empty leaving date clears it; the joining date must be a date.
        if (dtValue->hasDate()) return dtValue->date();
        *ok = column() == QLatin1String("OffWorkDate");
        return QVariant(QMetaType(QMetaType::QString));
    }
    // A blank amount goes back as a null string value with ok left true.
    if (edtValue->isBlank()) return QVariant(QMetaType(QMetaType::QString));
    const auto amount = edtValue->value();
    *ok = amount.has_value();
    // Text that does not read as an amount gives ok false and an invalid value.
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

void TFrmPersonBatch::btnOKClick()
{
    // The amount edit's own check runs first and keeps the dialog open when it fails.
    if (m_stack->currentWidget() == edtValue && !edtValue->check()) return;
    bool ok = false;
    // Only the ok flag matters here; the caller reads column() and value() again after exec.
    value(&ok);
    if (!ok) {
        ShowInfo(QStringLiteral("请输入正确的修改内容!"), this);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- directory

TFrmTelS::TFrmTelS(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("FrmTelS"));
    setScreenName(QStringLiteral("企业通讯录"));
    setWindowTitle(QStringLiteral("通讯录"));
    setGridSection(QStringLiteral("DBGrid1_TelS"));
    setExportTitle(QStringLiteral("企业通讯录"));
    setColumns({
        {QStringLiteral("C_code"), QStringLiteral("人员编码"), 80},
        {QStringLiteral("C_name"), QStringLiteral("姓名"), 80},
        {QStringLiteral("C_dutyS"), QStringLiteral("职位"), 90},
        {QStringLiteral("C_addtel"), QStringLiteral("联系方式"), 130},
        {QStringLiteral("I_signed"), QStringLiteral("是否在岗"), 70},
    });
    // Set once here; the filters below narrow it on each run.
    setBaseQuery(StaffQueries::directorySelect());
    setKey(QStringLiteral("C_code"), {{QStringLiteral("C_code"), Qt::AscendingOrder}});
    addFilter({FilterKind::Text, QStringLiteral("edtCode"), QStringLiteral("人员编号"), {QStringLiteral("a.C_code")}});
    addFilter({FilterKind::Text, QStringLiteral("edtName"), QStringLiteral("姓名"), {QStringLiteral("a.C_name")}});
    FilterDef post{FilterKind::IdCombo, QStringLiteral("cbPost"), QStringLiteral("人员岗位"), {QStringLiteral("a.C_dutyS")}};
    post.fill = [](QComboBox *c) { LoadDictionaryCombo(c, 2); };
    addFilter(post);
    FilterDef duty{FilterKind::State, QStringLiteral("cbDuty"), QStringLiteral("是否在岗")};
    duty.choices = {{QStringLiteral("显示全部"), QString()}, {QStringLiteral("显示在岗"), QString()}, {QStringLiteral("显示离岗"), QString()}};
    addFilter(duty);
    addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), 0, [this] { runQuery(); });
    addStandardButtons(ExportButton | CloseButton);
    addToolbarStretch();
    InitFormStyle(this);
}

void TFrmTelS::buildConditions(FilterBuilder &f) const
{
    StaffQueries::DirectoryFilter d;
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("edtCode"))) d.code = e->text();
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("edtName"))) d.name = e->text();
    // The post filter applies only when the combo shows text and its selected id is 0 or more.
    if (auto *c = findChild<QComboBox *>(QStringLiteral("cbPost")); c && !c->currentText().trimmed().isEmpty()) {
        const int id = ComboSelectedId(c);
        if (id >= 0) d.post = id;
    }
    // Index -1, nothing chosen, is taken as 0, 显示全部.
    if (auto *c = findChild<QComboBox *>(QStringLiteral("cbDuty"))) d.duty = qMax(0, c->currentIndex());
    for (const auto &c : StaffQueries::directoryConditions(appDatabase(), d)) f.add(c.sql, c.binds);
}

void TFrmTelS::handleDbError(const DbError &, const QString &)
{
    // No message is shown here; the wait cursor is restored and the model closed.
    RestoreCursor();
    model()->close();
}

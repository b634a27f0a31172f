/*
 * Modal dialog for the YansecimaKf entries of one TypeFlags value: a grid of code, name and state,
 * an edit form and a tool bar. setState is the single place that decides which buttons, fields and
 * grid are enabled for Browse, Shown, Add and Edit. openRow reads the chosen entry into m_loaded;
 * Add clears it. Save builds a row from m_loaded, or a new one, and hands it to
 * GoodsService.saveWarehouse. A successful save or delete clears m_loaded, reloads the grid and
 * returns to Browse. Entering and leaving the dialog are written to the system log.
 */
#include "stock/WarehouseScreen.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/CoreServices.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "stock/GoodsService.h"
#include "stock/StockTables.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Without a data module the log and service calls get an empty user id.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
// The entry's StoreID is kept on the code cell under this role; openRow reads it back to load the
// record.
constexpr int IdRole = Qt::UserRole;
} // namespace

// The state label and drop-down are shown only for warehouses. Other kinds still save ZTFlags from
// the hidden drop-down's index. Add resets it to 0, and openRow sets it from the stored value, so
// their state is kept.
TFrmYansecimakf::TFrmYansecimakf(int typeFlags, QWidget *parent) : QDialog(parent), m_typeFlags(typeFlags)
{
    setObjectName(QStringLiteral("TFrmYansecimakf"));
    const bool warehouses = typeFlags == Stock::WarehouseKind;
    setWindowTitle(warehouses ? QStringLiteral("商品库房") : QStringLiteral("基础资料"));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    btnAdd = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btnEdit = namedButton(this, QStringLiteral("btnEdit"), QStringLiteral("修改"));
    btnDelete = namedButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    auto *btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"));
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnSave, btnCancel, btnExit}) bar->addWidget(b);
    bar->addStretch();
    lay->addLayout(bar);

    auto *form = new QGridLayout;
    edtCode = namedLineEdit(this, QStringLiteral("edtCode"), 30);
    edtName = namedLineEdit(this, QStringLiteral("edtName"), 100);
    cbState = new QComboBox(this);
    cbState->setObjectName(QStringLiteral("cbState"));
    cbState->addItems({QStringLiteral("启用"), QStringLiteral("停用")});
    form->addWidget(inputLabel(warehouses ? QStringLiteral("库房编码") : QStringLiteral("编码"), edtCode, this), 0, 0);
    form->addWidget(edtCode, 0, 1);
    form->addWidget(inputLabel(warehouses ? QStringLiteral("库房名称") : QStringLiteral("名称"), edtName, this), 0, 2);
    form->addWidget(edtName, 0, 3);
    QLabel *stateLabel = inputLabel(QStringLiteral("状态"), cbState, this);
    form->addWidget(stateLabel, 1, 0);
    form->addWidget(cbState, 1, 1);
    stateLabel->setVisible(warehouses);
    cbState->setVisible(warehouses);
    lay->addLayout(form);

    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setAccessibleName(windowTitle());
    grid->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("状态")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grid);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openRow(row); });

    write_sys_log(userId(), windowTitle(), QStringLiteral("进入") + windowTitle());
    // Covers every way the dialog closes, both 退出 (reject) and the window's close, so the exit log
    // is written once per session.
    connect(this, &QDialog::finished, this, [this] { write_sys_log(userId(), windowTitle(), QStringLiteral("退出") + windowTitle()); });
    // The grid is filled before setState, so the first state shown matches the loaded list.
    reload();
    setState(State::Browse);
    resize(560, 420);
}

// Clears the grid first, so a failed query leaves it empty rather than stale. Column 0 carries the
// id. Code and name are trimmed. ZTFlags 0 shows "正常"; any other value shows "停用".
bool TFrmYansecimakf::reload()
{
    grid->setRowCount(0);
    try {
        const auto rows = Sql::rows(appDatabase(),
                                    QStringLiteral("SELECT StoreID, TypeCode, TypeName, ZTFlags FROM YansecimaKf WHERE TypeFlags = ? ORDER BY TypeCode"),
                                    {m_typeFlags});
        for (const QSqlRecord &r : rows) {
            const int i = grid->rowCount();
            grid->insertRow(i);
            auto *code = new QTableWidgetItem(r.value(1).toString().trimmed());
            code->setData(IdRole, r.value(0).toLongLong());
            grid->setItem(i, 0, code);
            grid->setItem(i, 1, new QTableWidgetItem(r.value(2).toString().trimmed()));
            grid->setItem(i, 2, new QTableWidgetItem(r.value(3).toInt() == 0 ? QStringLiteral("正常") : QStringLiteral("停用")));
        }
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, this);
        // The add button is disabled and false is returned.
        btnAdd->setEnabled(false);   // nothing shown: nothing to save over
        return false;
    }
    return true;
}

// Browse allows only 新增. Shown adds 修改, 删除 and 取消. Add and Edit enable 保存, 取消 and the fields, and
// disable the grid so no other row can be opened mid-edit.
void TFrmYansecimakf::setState(State s)
{
    m_state = s;
    const bool editing = s == State::Add || s == State::Edit;
    btnAdd->setEnabled(s == State::Browse || s == State::Shown);
    btnEdit->setEnabled(s == State::Shown);
    btnDelete->setEnabled(s == State::Shown);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(s != State::Browse);
    for (QWidget *w : {static_cast<QWidget *>(edtCode), static_cast<QWidget *>(edtName), static_cast<QWidget *>(cbState)}) w->setEnabled(editing);
    grid->setEnabled(!editing);
}

void TFrmYansecimakf::openRow(int row)
{
    // Guards against a stale row index.
    if (row < 0 || row >= grid->rowCount()) return;
    // Re-reads the record by its id instead of trusting the grid text. If the entry is gone, the
    // grid is refreshed and the state stays as it was.
    m_loaded = RecordStore(appDatabase(), Stock::yansecimaKf()).load(grid->item(row, 0)->data(IdRole));
    if (!m_loaded) {
        reload();
        return;
    }
    edtCode->setText(m_loaded->text(QStringLiteral("TypeCode")).trimmed());
    edtName->setText(m_loaded->text(QStringLiteral("TypeName")).trimmed());
    // Any nonzero ZTFlags selects "停用" at index 1.
    cbState->setCurrentIndex(m_loaded->integer(QStringLiteral("ZTFlags")) == 0 ? 0 : 1);
    setState(State::Shown);
}

void TFrmYansecimakf::btnAddClick()
{
    m_loaded.reset();
    edtCode->clear();
    edtName->clear();
    cbState->setCurrentIndex(0);
    setState(State::Add);
    edtCode->setFocus();
}

void TFrmYansecimakf::btnEditClick()
{
    if (!m_loaded) return;
    // Editing needs the base-data right. With no data module it is refused too.
    if (!(DM_data && DM_data->CanEditBase)) {
        ShowInfo(QStringLiteral("没有修改基础资料权限！"), this);
        return;
    }
    setState(State::Edit);
}

void TFrmYansecimakf::btnDeleteClick()
{
    if (!m_loaded) return;
    // Nothing is removed unless the confirmation returns true.
    if (!Messages::show(QStringLiteral("系统提示"), QStringLiteral("数据删除后不能恢复,是否确定删除?"), QMessageBox::Question, true, this)) return;
    try {
        GoodsService::removeWarehouse(appDatabase(), m_loaded->key().toLongLong(), userId());
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, this);
        return;
    }
    m_loaded.reset();
    reload();
    setState(State::Browse);
}

bool TFrmYansecimakf::btnSaveClick()
{
    // Copying the loaded record keeps its key, so the service updates that entry; with nothing
    // loaded a new row is built.
    Record row = m_loaded ? *m_loaded : Record(&Stock::yansecimaKf());
    row.setValue(QStringLiteral("TypeCode"), edtCode->text());
    row.setValue(QStringLiteral("TypeName"), edtName->text());
    row.setValue(QStringLiteral("ZTFlags"), cbState->currentIndex() == 1 ? 1 : 0);
    // TypeFlags is set from the dialog, so a saved entry stays in this list's kind.
    row.setValue(QStringLiteral("TypeFlags"), m_typeFlags);
    try {
        GoodsService::saveWarehouse(appDatabase(), m_loaded, row, userId());
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        (e.field() == QLatin1String("TypeName") ? edtName : edtCode)->setFocus();
        return false;
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, this);
        return false;
    }
    ShowInfo(QStringLiteral("信息保存成功!"), this);
    m_loaded.reset();
    reload();
    setState(State::Browse);
    return true;
}

void TFrmYansecimakf::btnCancelClick()
{
    // The state drop-down is left as it was; Add resets it when a new entry starts.
    m_loaded.reset();
    edtCode->clear();
    edtName->clear();
    setState(State::Browse);
}

int OpenWarehouseList(int typeFlags, QWidget *parent)
{
    // Runs the dialog modally and returns its exec() result.
    TFrmYansecimakf dlg(typeFlags, parent);
    return dlg.exec();
}

void registerWarehouseScreen()
{
    // The factory always builds the warehouse kind.
    ScreenRegistry::instance().add({QStringLiteral("TFrmYansecimakf"), QStringLiteral("库房设置"), 800810, ScreenKind::Modal,
                                    [](QWidget *p) -> QWidget * { return new TFrmYansecimakf(Stock::WarehouseKind, p); }});
}

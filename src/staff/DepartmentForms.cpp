/*
 * Department editing. TFrmDepartmentSX is the single-record dialog for new, change and view: it
 * fills line edits and a property combo, validates with DepartmentService::checkInput and saves
 * through create or update, keeping the saved id. TFrmDepartment shows the department tree in a
 * TPathTree with a context menu, where each action opens the editor modally and, on acceptance,
 * reloads the tree and selects the affected department. Deletion asks DepartmentService for a
 * refusal first, then the user's confirmation, then removes the department and writes the system
 * log.
 */
#include "staff/DepartmentForms.h"
#include "ui/BaseRights.h"
#include "ui/Combos.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "staff/DepartmentService.h"
#include "ui/FormStyle.h"
#include "ui/FieldProblem.h"
#include "ui/SaveFailed.h"
#include "ui/PathTree.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTreeModule = QStringLiteral("部门管理");

}

// In New mode m_id is the parent handed to create (newChild passes the selected id, newRoot passes
// -1); otherwise it is the department loaded and updated.
TFrmDepartmentSX::TFrmDepartmentSX(EditMode mode, int id, QWidget *parent) : TRecordEditor(parent), m_id(id)
{
    setObjectName(QStringLiteral("FrmDepartmentSX"));
    const auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        addInput(e);
        return e;
    };
    DepartCode = edit(QStringLiteral("DepartCode"));
    DepartName = edit(QStringLiteral("DepartName"));
    PersonFZR = edit(QStringLiteral("PersonFZR"));
    Telephone = edit(QStringLiteral("Telephone"));
    // These caps limit typed input, but save still handles ColumnTooLong from the database.
    DepartCode->setMaxLength(30);
    DepartName->setMaxLength(100);
    PersonFZR->setMaxLength(50);
    Telephone->setMaxLength(50);
    DepartFlag = new QComboBox(this);
    DepartFlag->setObjectName(QStringLiteral("DepartFlag"));
    addInput(DepartFlag);

    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off, pressing Enter in a line edit does not press a button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    addSaveButton(btnOK);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("部门编码: "), DepartCode);
    form->addRow(QStringLiteral("部门名称: "), DepartName);
    form->addRow(QStringLiteral("负 责 人: "), PersonFZR);
    form->addRow(QStringLiteral("联系方式: "), Telephone);
    form->addRow(QStringLiteral("部门属性: "), DepartFlag);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    setMinimumWidth(360);

    InitFormStyle(this);
    setBaseCaption(QStringLiteral("部门信息"));
    setMode(mode);

    try {
        LoadDictionaryCombo(DepartFlag, 0);
        // A new department starts with the first dictionary entry; a loaded record then overrides
        // it.
        if (DepartFlag->count() > 0) DepartFlag->setCurrentIndex(0);
        if (mode != EditMode::New) {
            // If no department has this id, the boxes stay empty and no message is shown.
            if (const auto d = DepartmentService::load(appDatabase(), id)) {
                DepartCode->setText(d->DepartCode);
                DepartName->setText(d->DepartName);
                PersonFZR->setText(d->PersonFZR);
                Telephone->setText(d->Telephone);
                DepartFlag->setCurrentIndex(ComboIndexOfId(DepartFlag, d->DepartFlag));
            }
        }
    } catch (const DbError &e) {
        // Empty boxes must never be saved over the department.
        loadFailed(e, QStringLiteral("UntDepartmentSX"), QStringLiteral("FormShow"), QStringLiteral("读取部门信息"));
    }
}

bool TFrmDepartmentSX::btnOKClick()
{
    if (!canChange()) return false;
    DepartmentService::Department d;
    d.DepartCode = DepartCode->text();
    d.DepartName = DepartName->text();
    d.PersonFZR = PersonFZR->text();
    d.Telephone = Telephone->text();
    // An empty property text is sent as -1 instead of the id of whatever item the combo holds.
    d.DepartFlag = DepartFlag->currentText().trimmed().isEmpty() ? -1 : ComboSelectedId(DepartFlag);
    if (const auto problem = DepartmentService::checkInput(d)) {
        ShowInfo(problem->message, this);
        // The problem's field names a child widget by object name, which is why each input's
        // object name equals its field name.
        if (auto *w = findChild<QWidget *>(problem->field)) w->setFocus();
        return false;
    }
    try {
        if (mode() == EditMode::New) {
            // create receives the parent id and returns the new id, which is stored so the tree
            // can select the new department.
            m_savedId = DepartmentService::create(appDatabase(), m_id, d);
        } else {
            DepartmentService::update(appDatabase(), m_id, d);
            m_savedId = m_id;
        }
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        DepartCode->setFocus();
        return false;
    } catch (const DbError &e) {
        ReportSaveFailed(e, QStringLiteral("UntDepartmentSX"), QStringLiteral("btnOKClick"), QStringLiteral("保存部门信息"), this);
        return false;
    }
    ShowInfo(QStringLiteral("数据保存成功!"), this);
    accept();
    return true;
}

bool OpenDepartmentEdit(int mode, int id, QWidget *parent)
{
    // qBound forces any mode outside 0 to 2 into that range before the cast to EditMode.
    TFrmDepartmentSX w(EditMode(qBound(0, mode, 2)), id, parent);
    return w.exec() == QDialog::Accepted;
}

TFrmDepartment::TFrmDepartment(QWidget *parent) : TLoggedDialog(parent)
{
    setObjectName(QStringLiteral("FrmDepartment"));
    setWindowTitle(QStringLiteral("部门管理"));
    resize(420, 520);
    tvDepart = new TPathTree(this);
    tvDepart->setObjectName(QStringLiteral("tvDepart"));
    tvDepart->addMenuAction(QStringLiteral("新增根目录(&N)"), [this] { newRoot(); });
    tvDepart->addMenuAction(QStringLiteral("新建子目录"), [this] { newChild(); }, true);
    tvDepart->addMenuAction(QStringLiteral("修改(&X)"), [this] { editSelected(EditMode::Edit); }, true);
    tvDepart->addMenuAction(QStringLiteral("删除(&D)"), [this] { deleteSelected(); }, true);
    tvDepart->addMenuAction(QStringLiteral("属性(&S)"), [this] { editSelected(EditMode::View); }, true);
    tvDepart->addMenuSeparator();
    // Refresh reselects whatever is selected now.
    tvDepart->addMenuAction(QStringLiteral("刷新(&U)"), [this] { refreshTree(tvDepart->selectedId()); });
    tvDepart->addMenuAction(QStringLiteral("关闭(&E)"), [this] { reject(); });
    lblStatus = new QLabel(QStringLiteral("提示：点鼠标右键弹出菜单功能，部门是必须设置的功能"), this);
    lblStatus->setObjectName(QStringLiteral("StatusBar1"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(tvDepart, 1);
    main->addWidget(lblStatus);
    InitFormStyle(this);
    setLogModule(kTreeModule);
    refreshTree();
}

void TFrmDepartment::refreshTree(qint64 select)
{
    try {
        // The whole tree is rebuilt and expanded; only a positive id is reselected.
        tvDepart->setRows(TreePaths::rows(appDatabase(), TreeTables::Department));
        tvDepart->expandAll();
        if (select > 0) tvDepart->selectId(select);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntDepartment"), QStringLiteral("RefreshTree"), kTreeModule);
    }
}

void TFrmDepartment::newRoot()
{
    TFrmDepartmentSX w(EditMode::New, -1, this);
    if (w.exec() == QDialog::Accepted) refreshTree(w.savedId());
}

void TFrmDepartment::newChild()
{
    const qint64 id = tvDepart->selectedId();
    // A child needs a selected parent; with nothing selected nothing opens.
    if (id <= 0) return;
    TFrmDepartmentSX w(EditMode::New, int(id), this);
    if (w.exec() == QDialog::Accepted) refreshTree(w.savedId());
}

void TFrmDepartment::editSelected(EditMode mode)
{
    const qint64 id = tvDepart->selectedId();
    if (id <= 0) return;
    TFrmDepartmentSX w(mode, int(id), this);
    // Reselects the edited id itself, since a change keeps the id; accepting in view mode also
    // refreshes.
    if (w.exec() == QDialog::Accepted) refreshTree(id);
}

void TFrmDepartment::deleteSelected()
{
    const qint64 id = tvDepart->selectedId();
    if (id <= 0 || !MayDeleteBase(this)) return;
    // The caption is read before the row is removed, for the confirmation and the log entry.
    const QString name = tvDepart->selectedCaption();
    try {
        // A non-empty refusal from the service stops the delete before the user is asked to
        // confirm.
        const QString refusal = DepartmentService::deleteRefusal(appDatabase(), int(id));
        if (!refusal.isEmpty()) {
            ShowInfo(refusal, this);
            return;
        }
        if (!AskConfirm(QStringLiteral("确定要删除部门[") + name + QStringLiteral("]吗?"), this)) return;
        DepartmentService::remove(appDatabase(), int(id));
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntDepartment"), QStringLiteral("DeleteClick"), QStringLiteral("删除部门"));
        return;
    }
    // Reached only after remove succeeds, because every failure returns early.
    write_sys_log(DM_data->UserId, kTreeModule, QStringLiteral("删除部门[") + name + QStringLiteral("]"));
    ShowInfo(QStringLiteral("部门删除成功!"), this);
    refreshTree();
}

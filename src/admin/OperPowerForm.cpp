/*
 * A dialog for editing which rights each operator holds: an operator list, a tree of forbidden
 * rights, a tree of granted rights and arrow buttons between them. Choosing an operator loads both
 * trees through OperPowerService into m_trees. The arrows and tree picks change only those
 * in-memory trees through PowerTrees, and Save writes the granted tree back. The operator list's
 * context menu copies one operator's rights onto another, deletes all rights or deletes the
 * operator; each logs through write_sys_log and refreshes the screen. All database work runs
 * inside runDb, so a failure stops the caller before it logs or reports success.
 */
#include "admin/OperPowerForm.h"
#include "admin/OperPowerService.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "staff/StaffService.h"
#include "ui/AskText.h"
#include "ui/FormStyle.h"
#include "ui/PathTree.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Module name used both by setLogModule and by every write_sys_log entry of this form.
const QString kModule = QStringLiteral("权限设置");
}

TfrmOperPower::TfrmOperPower(QWidget *parent) : TLoggedDialog(parent)
{
    setObjectName(QStringLiteral("frmOperPower"));
    setWindowTitle(QStringLiteral("操作员权限设置"));
    resize(860, 560);

    lstOper = new QListWidget(this);
    lstOper->setObjectName(QStringLiteral("lstOper"));
    lstOper->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *operMenu = new QMenu(this);
    actCopy = operMenu->addAction(QStringLiteral("复制权限"), this, &TfrmOperPower::copyRights);
    actPaste = operMenu->addAction(QStringLiteral("粘贴权限"), this, &TfrmOperPower::pasteRights);
    operMenu->addSeparator();
    actDeleteRights = operMenu->addAction(QStringLiteral("删除所有权限"), this, &TfrmOperPower::deleteAllRights);
    actDeleteOper = operMenu->addAction(QStringLiteral("删除操作员"), this, &TfrmOperPower::deleteOperator);
    actPaste->setEnabled(false);
    // The item under the cursor becomes current before the menu opens, so the actions, which read
    // selectedUserId, act on the operator clicked. That change fires currentRowChanged and reloads
    // the trees, dropping unsaved moves. A click on blank space keeps the current operator.
    connect(lstOper, &QWidget::customContextMenuRequested, this, [this, operMenu](const QPoint &pos) {
        if (QListWidgetItem *it = lstOper->itemAt(pos)) lstOper->setCurrentItem(it);
        operMenu->popup(lstOper->viewport()->mapToGlobal(pos));
    });
    connect(lstOper, &QListWidget::currentRowChanged, this, &TfrmOperPower::operatorChanged);

    // Both trees get the same menu; Find searches only the tree it was opened from.
    const auto makeTree = [this](const QString &name) {
        auto *tree = new TPathTree(this);
        tree->setObjectName(name);
        tree->addMenuAction(QStringLiteral("展开"), [tree] { tree->expandAll(); });
        tree->addMenuAction(QStringLiteral("收缩"), [tree] { tree->collapseAll(); });
        tree->addMenuAction(QStringLiteral("查找"), [this, tree] { searchTree(tree); });
        return tree;
    };
    tvForbid = makeTree(QStringLiteral("tvForbid"));
    tvGrant = makeTree(QStringLiteral("tvGrant"));
    // A node chosen in one tree moves to the other; moveNode takes the direction from the tree
    // that sent it.
    connect(tvForbid, &TPathTree::nodeChosen, this, [this](qint64 id) { moveNode(tvForbid, id); });
    connect(tvGrant, &TPathTree::nodeChosen, this, [this](qint64 id) { moveNode(tvGrant, id); });

    const auto makeButton = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Not auto-default, so Enter in the dialog does not press whichever of these buttons has
        // focus.
        b->setAutoDefault(false);
        return b;
    };
    btnGrant = makeButton(QStringLiteral("btnGrant"), QStringLiteral(">"));
    btnGrantAll = makeButton(QStringLiteral("btnGrantAll"), QStringLiteral(">>"));
    btnRevoke = makeButton(QStringLiteral("btnRevoke"), QStringLiteral("<"));
    btnRevokeAll = makeButton(QStringLiteral("btnRevokeAll"), QStringLiteral("<<"));
    btnSave = makeButton(QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("关闭"));
    btnGrant->setToolTip(QStringLiteral("授予选中权限"));
    btnGrantAll->setToolTip(QStringLiteral("授予全部权限"));
    btnRevoke->setToolTip(QStringLiteral("禁止选中权限"));
    btnRevokeAll->setToolTip(QStringLiteral("禁止全部权限"));
    connect(btnGrant, &QPushButton::clicked, this, [this] { moveSelected(true); });
    connect(btnGrantAll, &QPushButton::clicked, this, [this] { moveAll(true); });
    connect(btnRevoke, &QPushButton::clicked, this, [this] { moveSelected(false); });
    connect(btnRevokeAll, &QPushButton::clicked, this, [this] { moveAll(false); });
    connect(btnSave, &QPushButton::clicked, this, &TfrmOperPower::btnSaveClick);
    // Close rejects the dialog; moves that were not saved are dropped.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    const auto boxed = [this](const QString &title, QWidget *w) {
        auto *g = new QGroupBox(title, this);
        auto *l = new QVBoxLayout(g);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(w);
        return g;
    };
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton *b : {btnGrant, btnGrantAll, btnRevoke, btnRevokeAll}) {
        b->setFixedWidth(48);
        arrows->addWidget(b);
    }
    arrows->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(boxed(QStringLiteral("操作员"), lstOper), 2);
    body->addWidget(boxed(QStringLiteral("禁止权限"), tvForbid), 3);
    body->addLayout(arrows);
    body->addWidget(boxed(QStringLiteral("可用权限"), tvGrant), 3);

    auto *hint = new QLabel(QStringLiteral("提示：人员列表右键菜单有复制和粘贴权限"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(bottom);

    InitFormStyle(this);
    setLogModule(kModule);
    // Runs last, because it renders into the trees and buttons built above.
    loadOperators();
}

// Returns true only when work finishes without throwing. A RuleError shows its message and a
// DbError is reported under the handler name, both returning false. Other exceptions pass through.
bool TfrmOperPower::runDb(const QString &handler, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UnitOperPower"), handler, QStringLiteral("权限设置"));
    }
    return false;
}

// The user id lives in the item's UserRole data; the visible text only feeds messages and logs
// through selectedEntry.
QString TfrmOperPower::selectedUserId() const
{
    const QListWidgetItem *it = lstOper->currentItem();
    return it ? it->data(Qt::UserRole).toString() : QString();
}

QString TfrmOperPower::selectedEntry() const
{
    const QListWidgetItem *it = lstOper->currentItem();
    return it ? it->text() : QString();
}

void TfrmOperPower::loadOperators(const QString &selectId)
{
    // The list is refilled with signals blocked, so clearing and adding rows does not call
    // operatorChanged once per row.
    runDb(QStringLiteral("FormCreate"), [&] {
        const auto ops = OperPowerService::operators(DM_data->ADOConnection1);
        const QSignalBlocker block(lstOper);
        lstOper->clear();
        for (const auto &o : ops) {
            auto *it = new QListWidgetItem(o.text(), lstOper);
            it->setData(Qt::UserRole, o.UserId);
        }
    });
    // Defaults to the first row, or -1 when the list is empty; a row whose id equals selectId
    // wins, the last one if several match. After a paste into the operator on row 3,
    // loadOperators(target) lands on row 3 again.
    int row = lstOper->count() > 0 ? 0 : -1;
    for (int i = 0; i < lstOper->count(); ++i)
        if (lstOper->item(i)->data(Qt::UserRole).toString() == selectId) row = i;
    {
        // The row is set silently and operatorChanged is called once by hand, so the trees load
        // exactly once even when the row number did not change.
        const QSignalBlocker block(lstOper);
        lstOper->setCurrentRow(row);
    }
    operatorChanged();
}

// Not blocked: a row change fires operatorChanged. An id not in the list changes nothing.
void TfrmOperPower::selectOperator(const QString &userId)
{
    for (int i = 0; i < lstOper->count(); ++i)
        if (lstOper->item(i)->data(Qt::UserRole).toString() == userId) lstOper->setCurrentRow(i);
}

void TfrmOperPower::operatorChanged()
{
    // Cleared first, so with no selection or a failed load both trees show empty rather than the
    // previous operator's rights.
    m_trees = OperatorTrees();
    const QString id = selectedUserId();
    // Saving trees that were never read would delete every right the
    // operator holds: without them the screen does not save.
    m_treesLoaded = !id.isEmpty()
        && runDb(QStringLiteral("lstOperChange"), [&] { m_trees = OperPowerService::loadTrees(DM_data->ADOConnection1, id); });
    renderBoth();
}

// setRows replaces every item, so expanded nodes are remembered by id and reopened afterwards. A
// select above 0 then picks that id, which is how a moved node stays highlighted.
void TfrmOperPower::render(const PowerTree &tree, TPathTree *view, qint64 select)
{
    QSet<qint64> expanded;
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->isExpanded()) expanded.insert(TPathTree::idOf(*it));
    QVector<TreeRow> rows;
    // Each row carries its parent id so TPathTree can rebuild the hierarchy.
    for (int id : tree.ids()) {
        const PowerTree::Node *n = tree.node(id);
        rows.append(TreeRow{id, n->parent, n->name, {}});
    }
    view->setRows(rows);
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (expanded.contains(TPathTree::idOf(*it))) (*it)->setExpanded(true);
    if (select > 0) view->selectId(select);
}

void TfrmOperPower::renderBoth()
{
    render(m_trees.forbidden, tvForbid);
    render(m_trees.granted, tvGrant);
    setButtons();
}

// Each arrow pair depends on whether its source tree has anything to move. Save also needs trees
// that were actually loaded.
void TfrmOperPower::setButtons()
{
    btnRevoke->setEnabled(!m_trees.granted.isEmpty());
    btnRevokeAll->setEnabled(!m_trees.granted.isEmpty());
    btnGrant->setEnabled(!m_trees.forbidden.isEmpty());
    btnGrantAll->setEnabled(!m_trees.forbidden.isEmpty());
    btnSave->setEnabled(m_treesLoaded && !selectedUserId().isEmpty());
}

// An id of 0 or less is ignored. If PowerTrees::move refuses the move, nothing is redrawn.
// Otherwise only the two trees are redrawn, with the target selecting the moved id.
void TfrmOperPower::moveNode(TPathTree *from, qint64 id)
{
    if (id <= 0) return;
    const bool grant = from == tvForbid;
    PowerTree &source = grant ? m_trees.forbidden : m_trees.granted;
    PowerTree &target = grant ? m_trees.granted : m_trees.forbidden;
    if (!PowerTrees::move(source, target, int(id))) return;
    render(source, from);
    render(target, grant ? tvGrant : tvForbid, id);
    setButtons();
}

void TfrmOperPower::moveSelected(bool grant)
{
    TPathTree *from = grant ? tvForbid : tvGrant;
    moveNode(from, from->selectedId());
}

// Every node moves at once, so both trees are redrawn and the buttons reset.
void TfrmOperPower::moveAll(bool grant)
{
    if (grant)
        PowerTrees::moveAll(m_trees.forbidden, m_trees.granted);
    else
        PowerTrees::moveAll(m_trees.granted, m_trees.forbidden);
    renderBoth();
}

// An empty tree or blank text stops early. searchRights returns matching right ids from the
// database, and the first id found in this tree is selected. The two messages tell "no such right"
// apart from "not in this list".
void TfrmOperPower::searchTree(TPathTree *tree)
{
    if (tree->topLevelItemCount() == 0) return;
    const QString text = AskText(QStringLiteral("权限查找"), QStringLiteral("提示：请输入权限名称..."), QString(), this);
    if (text.trimmed().isEmpty()) return;
    QList<int> found;
    if (!runDb(QStringLiteral("SearchClick"), [&] { found = OperPowerService::searchRights(DM_data->ADOConnection1, text); }))
        return;
    if (found.isEmpty()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("“") + text + QStringLiteral("”无此权限！"), QMessageBox::Information, this);
        return;
    }
    for (int id : found)
        if (tree->selectId(id)) return;
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("“") + text + QStringLiteral("”不在此权限列表中！"),
                QMessageBox::Information, this);
}

// Checked again although the button is disabled in these cases, since the click handler can be
// reached either way. Only the granted tree is passed to the service. After a successful save the
// log and message follow, then the trees are reloaded so the screen shows what was stored.
void TfrmOperPower::btnSaveClick()
{
    const QString id = selectedUserId();
    if (id.isEmpty() || !m_treesLoaded) return;
    const QString entry = selectedEntry();
    if (!runDb(QStringLiteral("btnSaveClick"), [&] { OperPowerService::saveRights(DM_data->ADOConnection1, id, m_trees.granted); }))
        return;
    write_sys_log(DM_data->UserId.trimmed(), kModule, QStringLiteral("修改操作员 [") + entry + QStringLiteral("] 权限"));
    ShowInfo(QStringLiteral("操作员 [") + entry + QStringLiteral("] 的权限修改成功!"), this);
    operatorChanged();
}

// Only the source id is remembered; nothing is read until Paste. Paste becomes usable only when an
// operator was selected.
void TfrmOperPower::copyRights()
{
    m_copySource = selectedUserId();
    actPaste->setEnabled(!m_copySource.isEmpty());
}

// The service copies the rights from m_copySource onto the selected operator. The list then
// reloads with the target reselected, which also reloads its trees.
void TfrmOperPower::pasteRights()
{
    if (m_copySource.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择一个操作员复制权限后粘贴.."), this);
        return;
    }
    const QString target = selectedUserId();
    if (target.isEmpty()) return;
    const QString entry = selectedEntry();
    if (!runDb(QStringLiteral("PasteClick"),
               [&] { OperPowerService::pasteRights(DM_data->ADOConnection1, target, m_copySource); }))
        return;
    write_sys_log(DM_data->UserId.trimmed(), kModule, QStringLiteral("修改操作员 [") + entry + QStringLiteral("] 权限"));
    ShowInfo(QStringLiteral("操作员 [") + entry + QStringLiteral("] 的权限修改成功!"), this);
    loadOperators(target);
}

// Asks first, then the service removes the rights. operatorChanged reloads the now emptied trees.
void TfrmOperPower::deleteAllRights()
{
    const QString id = selectedUserId();
    if (id.isEmpty()) return;
    const QString entry = selectedEntry();
    if (!AskConfirm(QStringLiteral("确定要删除操作员 [") + entry + QStringLiteral("] 的所有权限吗?"), this)) return;
    if (!runDb(QStringLiteral("DeleteRightsClick"), [&] { OperPowerService::deleteAllRights(DM_data->ADOConnection1, id); }))
        return;
    write_sys_log(DM_data->UserId.trimmed(), kModule, QStringLiteral("删除操作员 [") + entry + QStringLiteral("] 所有权限"));
    ShowInfo(QStringLiteral("操作员 [") + entry + QStringLiteral("] 的权限已全部删除!"), this);
    operatorChanged();
}

// StaffService is asked before the confirmation; a non-empty text means refusal and is shown as it
// is. The current user's id goes to both the check and the delete.
void TfrmOperPower::deleteOperator()
{
    const QString id = selectedUserId();
    if (id.isEmpty()) return;
    const QString entry = selectedEntry();
    const QString refusal = StaffService::operatorDeleteRefusal(id, DM_data->UserId);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal, this);
        return;
    }
    if (!AskConfirm(QStringLiteral("确定要删除操作员 [") + entry + QStringLiteral("] 吗?"), this)) return;
    if (!runDb(QStringLiteral("DeleteOperClick"),
               [&] { OperPowerService::deleteOperator(DM_data->ADOConnection1, id, DM_data->UserId); }))
        return;
    write_sys_log(DM_data->UserId.trimmed(), kModule, QStringLiteral("删除操作员 [") + entry + QStringLiteral("]"));
    // A deleted operator cannot stay the copy source, or a later paste would read rights of an id
    // that is gone.
    if (m_copySource == id) {
        m_copySource.clear();
        actPaste->setEnabled(false);
    }
    ShowInfo(QStringLiteral("操作员 [") + entry + QStringLiteral("] 已删除!"), this);
    // Reloaded without a selectId, so the first operator becomes current.
    loadOperators();
}

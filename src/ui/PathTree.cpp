/*
 * Shows flat id/parent rows as a one-column tree whose items carry the id and an extra value in
 * item data roles. Double-click, Enter and current-item changes are turned into id signals.
 * setRows builds all items first and links parents in a second pass, so a row may come before its
 * parent. rowsInTree walks the tree back into rows, depth first.
 */
#include "ui/PathTree.h"

#include <QHash>
#include <QSet>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

TPathTree::TPathTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_menu = new QMenu(this);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The right-clicked item becomes current first, so handlers that read currentItem act on
        // the row under the cursor; a click on empty space keeps the old current item.
        if (!m_menuAvailable || m_menu->actions().isEmpty()) return;
        if (QTreeWidgetItem *it = itemAt(pos)) setCurrentItem(it);
        m_menu->popup(viewport()->mapToGlobal(pos));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it, int) {
        if (it) emit nodeChosen(idOf(it));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur, QTreeWidgetItem *) {
        // -1 means no current item, the same value that idOf and selectedId give for none.
        emit currentIdChanged(cur ? idOf(cur) : -1);
    });
}

void TPathTree::setRows(const QVector<TreeRow> &rows)
{
    clear();
    QHash<qint64, QTreeWidgetItem *> items;
    for (const TreeRow &r : rows) {
        // For a duplicate id the first row's caption, extra and parent win; later duplicates are
        // skipped in both passes.
        if (items.contains(r.id)) continue;
        auto *it = new QTreeWidgetItem(QStringList{r.caption});
        it->setData(0, IdRole, r.id);
        it->setData(0, ExtraRole, r.extra);
        items.insert(r.id, it);
    }
    QSet<qint64> placed;
    for (const TreeRow &r : rows) {
        if (placed.contains(r.id)) continue;
        placed.insert(r.id);
        QTreeWidgetItem *it = items.value(r.id);
        // A parentId of 0 or below, or a self-reference, means top level; a parentId not among the
        // rows also yields null and puts the row at the top.
        QTreeWidgetItem *parent = (r.parentId > 0 && r.parentId != r.id) ? items.value(r.parentId) : nullptr;
        // A parent must not end up below its own child (damaged data): such a row goes to the top.
        for (QTreeWidgetItem *p = parent; p; p = p->parent())
            if (p == it) { parent = nullptr; break; }
        if (parent) parent->addChild(it);
        else addTopLevelItem(it);
    }
}

QVector<TreeRow> TPathTree::rowsInTree() const
{
    QVector<TreeRow> out;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *it) {
        TreeRow r;
        r.id = idOf(it);
        // Top-level items get parentId 0, so feeding the result back to setRows rebuilds the same
        // shape.
        r.parentId = it->parent() ? idOf(it->parent()) : 0;
        r.caption = it->text(0);
        r.extra = it->data(0, ExtraRole);
        out << r;
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i) walk(topLevelItem(i));
    return out;
}

qint64 TPathTree::idOf(const QTreeWidgetItem *item) { return item ? item->data(0, IdRole).toLongLong() : -1; }

QTreeWidgetItem *TPathTree::itemForId(qint64 id) const
{
    // A linear search in tree order; the const_cast is there because QTreeWidgetItemIterator takes
    // a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<TPathTree *>(this)); *it; ++it)
        if (idOf(*it) == id) return *it;
    return nullptr;
}

qint64 TPathTree::selectedId() const { return currentItem() ? idOf(currentItem()) : -1; }

QString TPathTree::selectedCaption() const { return currentItem() ? currentItem()->text(0) : QString(); }

bool TPathTree::selectId(qint64 id)
{
    QTreeWidgetItem *it = itemForId(id);
    if (!it) return false;
    // Ancestors are expanded first so that scrollToItem can reach an item inside a collapsed
    // branch.
    for (QTreeWidgetItem *p = it->parent(); p; p = p->parent()) p->setExpanded(true);
    setCurrentItem(it);
    scrollToItem(it);
    return true;
}

QString TPathTree::parentCaption(qint64 id) const
{
    QTreeWidgetItem *it = itemForId(id);
    return it && it->parent() ? it->parent()->text(0) : QString();
}

QAction *TPathTree::addMenuAction(const QString &caption, std::function<void()> handler, bool needsSelection)
{
    QAction *a = m_menu->addAction(caption);
    connect(a, &QAction::triggered, this, [this, handler, needsSelection] {
        // With needsSelection the action does nothing while no item is current.
        if (needsSelection && !currentItem()) return;
        if (handler) handler();
    });
    return a;
}

void TPathTree::addMenuSeparator() { m_menu->addSeparator(); }

void TPathTree::keyPressEvent(QKeyEvent *e)
{
    // Enter is taken only when an item is current; otherwise the key goes on to QTreeWidget.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentItem()) {
        emit nodeChosen(idOf(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

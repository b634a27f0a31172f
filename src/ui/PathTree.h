#pragma once
#include "core/TreePaths.h"

#include <QTreeWidget>
#include <functional>

class QMenu;

// The tree of a path table (departments, regions, account categories,
// rights): built from rows whose parent comes from the same rows; a row
// whose parent is not among them becomes a top node. Each node carries its
// id. Screens declare their pop-up menu entries; a read-only catalogue tree
// simply declares none.
class TPathTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TPathTree(QWidget *parent = nullptr);

    static constexpr int IdRole = Qt::UserRole;
    static constexpr int ExtraRole = Qt::UserRole + 1;

    // Replaces the nodes. Sibling order follows the row order.
    void setRows(const QVector<TreeRow> &rows);
    QVector<TreeRow> rowsInTree() const;

    static qint64 idOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *itemForId(qint64 id) const;
    // Id of the current node, -1 when none.
    qint64 selectedId() const;
    QString selectedCaption() const;
    // Makes the node current, expanding its ancestors. False when absent.
    bool selectId(qint64 id);
    // Caption of the node's parent, empty for a top node.
    QString parentCaption(qint64 id) const;

    // Declares a pop-up menu entry; with needsSelection the entry does
    // nothing while no node is current.
    QAction *addMenuAction(const QString &caption, std::function<void()> handler, bool needsSelection = false);
    void addMenuSeparator();
    void setMenuAvailable(bool on) { m_menuAvailable = on; }
    QMenu *popupMenu() const { return m_menu; }

signals:
    // Double click or Enter on a node.
    void nodeChosen(qint64 id);
    void currentIdChanged(qint64 id);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QMenu *m_menu = nullptr;
    bool m_menuAvailable = true;
};

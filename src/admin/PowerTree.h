#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

// One row of the rights catalogue (PowerQX).
struct PowerRight {
    int PowerId = 0;
    QString PowerName;
    int ParentPowerID = 0;   // 0 = a top-level right
    int pathLength = -1;     // length of Paths; -1 when it has none
    int PowerFlag = 0;
};

// A tree of rights as one of the two trees of the rights screen shows it.
// Every node carries its right number; a number occurs at most once.
// Children keep the catalogue's order.
class PowerTree {
public:
    struct Node {
        int id = 0;
        QString name;
        int parent = 0;          // 0 = top level
        int catalogueParent = 0; // parent in the catalogue, present here or not
        int rank = 0;            // place in the catalogue, orders siblings
        QList<int> children;
    };

    bool isEmpty() const { return m_nodes.isEmpty(); }
    int size() const { return int(m_nodes.size()); }
    bool contains(int id) const { return m_nodes.contains(id); }
    const Node *node(int id) const;
    const QList<int> &topLevel() const { return m_top; }
    QList<int> children(int id) const;
    bool hasChildren(int id) const;
    // Ids in display order (depth first).
    QList<int> ids() const;
    // From the top-level node down to id.
    QList<int> pathTo(int id) const;

    void clear();
    // Adds a node under its catalogue parent, or at the top level while that
    // parent is absent (top-level nodes move under it once it is added).
    // `rank` orders siblings. Does nothing when the id is present already.
    void add(int id, const QString &name, int parent, int rank);
    // Removes a node and its subtree.
    void remove(int id);
    // Removes id (with its subtree) and then every ancestor left childless.
    void removeWithEmptyAncestors(int id);

private:
    QList<int> &siblingsOf(int parent);
    void attach(int id, int parent);

    QHash<int, Node> m_nodes;
    QList<int> m_top;
};

// The granted ("可用权限") and forbidden ("禁止权限") trees of one operator.
struct OperatorTrees {
    PowerTree granted;
    PowerTree forbidden;
};

namespace PowerTrees {

// Sorts catalogue rows into the order trees are built in: path length,
// parent, number.
QVector<PowerRight> catalogueOrder(QVector<PowerRight> rows);

// Builds both trees from the catalogue and the operator's granted numbers:
// the forbidden tree holds every right except granted leaves (granted rights
// with children stay as frames for their other children); the granted tree
// holds the granted rights; a granted frame whose children are all granted
// is then dropped from the forbidden tree.
OperatorTrees build(const QVector<PowerRight> &catalogue, const QSet<int> &granted);

// Moves a node from one tree to the other: with its subtree, with the
// ancestors it lacks in the target, never duplicating a number there; the
// source loses the node and every ancestor left childless. Returns false
// when the node is not in the source.
bool move(PowerTree &source, PowerTree &target, int id);
// Moves every node of source into target and empties source.
void moveAll(PowerTree &source, PowerTree &target);

} // namespace PowerTrees

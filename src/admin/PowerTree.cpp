/*
 * Keeps a tree of right numbers as a hash of nodes plus an ordered top-level list, and builds,
 * moves and copies nodes between an operator's granted and forbidden trees. Each node records both
 * its placed parent and its catalogue parent, so add can park a node at the top until its
 * catalogue parent arrives and then reattach it. Siblings stay sorted by rank, the position a row
 * got in catalogueOrder. build fills both trees from the catalogue; move and moveAll shift nodes
 * between them through copySubtree and add, which skips numbers already present.
 */
#include "admin/PowerTree.h"

#include <algorithm>

const PowerTree::Node *PowerTree::node(int id) const
{
    auto it = m_nodes.constFind(id);
    // The returned pointer points into the hash and is good only until the next add, remove or
    // clear.
    return it == m_nodes.constEnd() ? nullptr : &it.value();
}

QList<int> PowerTree::children(int id) const
{
    const Node *n = node(id);
    return n ? n->children : QList<int>();
}

bool PowerTree::hasChildren(int id) const
{
    const Node *n = node(id);
    return n && !n->children.isEmpty();
}

QList<int> PowerTree::ids() const
{
    QList<int> out;
    out.reserve(int(m_nodes.size()));
    QList<int> stack;
    // Pushing in reverse lets the first sibling pop first: top [1,2] with 1 holding [3,4] yields
    // 1,3,4,2.
    for (auto it = m_top.crbegin(); it != m_top.crend(); ++it) stack << *it;
    while (!stack.isEmpty()) {
        const int id = stack.takeLast();
        out << id;
        const QList<int> &kids = m_nodes.value(id).children;
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) stack << *it;
    }
    return out;
}

QList<int> PowerTree::pathTo(int id) const
{
    QList<int> path;
    QSet<int> seen;
    // seen stops the walk if the parent links ever loop back.
    for (const Node *n = node(id); n && !seen.contains(n->id); n = node(n->parent)) {
        seen.insert(n->id);
        path.prepend(n->id);
    }
    return path;
}

void PowerTree::clear()
{
    m_nodes.clear();
    m_top.clear();
}

QList<int> &PowerTree::siblingsOf(int parent)
{
    auto it = m_nodes.find(parent);
    // A parent that is not a node, 0 included, means the top-level list.
    return it == m_nodes.end() ? m_top : it.value().children;
}

void PowerTree::attach(int id, int parent)
{
    QList<int> &siblings = siblingsOf(parent);
    const int rank = m_nodes.value(id).rank;
    // upper_bound keeps siblings in rank order and puts an equal rank after those already there;
    // siblings with ranks [2,5] take a 4 between them.
    auto pos = std::upper_bound(siblings.begin(), siblings.end(), rank,
                                [this](int r, int other) { return r < m_nodes.value(other).rank; });
    siblings.insert(pos, id);
}

void PowerTree::add(int id, const QString &name, int parent, int rank)
{
    if (m_nodes.contains(id)) return;
    // A right that names itself as its parent is treated as top level.
    const int catalogueParent = parent == id ? 0 : parent;
    if (!m_nodes.contains(catalogueParent)) parent = 0;
    else parent = catalogueParent;
    m_nodes.insert(id, Node{id, name, parent, catalogueParent, rank, {}});
    attach(id, parent);
    // Nodes that were placed at the top for want of this parent join it.
    const QList<int> top = m_top;
    for (int other : top) {
        if (other == id || m_nodes.value(other).catalogueParent != id) continue;
        m_top.removeOne(other);
        m_nodes[other].parent = id;
        attach(other, id);
    }
}

void PowerTree::remove(int id)
{
    if (!m_nodes.contains(id)) return;
    // The node is copied because the recursive removals change the hash.
    const Node n = m_nodes.value(id);
    for (int child : n.children) remove(child);
    siblingsOf(n.parent).removeOne(id);
    m_nodes.remove(id);
}

void PowerTree::removeWithEmptyAncestors(int id)
{
    const Node *n = node(id);
    if (!n) return;
    // The parent is read before remove erases the node. The walk stops at the top or at the first
    // ancestor that still has children.
    int parent = n->parent;
    remove(id);
    while (parent != 0 && m_nodes.contains(parent) && m_nodes.value(parent).children.isEmpty()) {
        const int up = m_nodes.value(parent).parent;
        remove(parent);
        parent = up;
    }
}

namespace PowerTrees {

namespace {

// Copies id and its subtree from source into target under its catalogue parent,
// merging with nodes that are already there.
void copySubtree(const PowerTree &source, PowerTree &target, int id)
{
    const PowerTree::Node *n = source.node(id);
    if (!n) return;
    target.add(id, n->name, n->catalogueParent, n->rank);
    for (int child : n->children) copySubtree(source, target, child);
}

} // namespace

QVector<PowerRight> catalogueOrder(QVector<PowerRight> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const PowerRight &a, const PowerRight &b) {
        // Shorter paths come first, so a parent is normally added before its children; ties fall
        // back to parent, then number.
        if (a.pathLength != b.pathLength) return a.pathLength < b.pathLength;
        if (a.ParentPowerID != b.ParentPowerID) return a.ParentPowerID < b.ParentPowerID;
        return a.PowerId < b.PowerId;
    });
    return rows;
}

OperatorTrees build(const QVector<PowerRight> &catalogue, const QSet<int> &granted)
{
    const QVector<PowerRight> rows = catalogueOrder(catalogue);
    QSet<int> hasChildren;
    for (const PowerRight &r : rows)
        if (r.ParentPowerID != 0 && r.ParentPowerID != r.PowerId) hasChildren.insert(r.ParentPowerID);

    OperatorTrees t;
    int rank = 0;
    for (const PowerRight &r : rows) {
        ++rank;
        const bool isGranted = granted.contains(r.PowerId);
        if (!(isGranted && !hasChildren.contains(r.PowerId))) t.forbidden.add(r.PowerId, r.PowerName, r.ParentPowerID, rank);
        if (isGranted) t.granted.add(r.PowerId, r.PowerName, r.ParentPowerID, rank);
    }
    // Granted frames whose children are all granted are not forbidden.
    const QList<int> grantedIds = t.granted.ids();
    // Goes deepest first. For 1>2>3 all granted, the forbidden tree holds 1 and 2; 2 is dropped as
    // childless, which leaves 1 childless and drops it too.
    for (auto it = grantedIds.crbegin(); it != grantedIds.crend(); ++it)
        if (t.forbidden.contains(*it) && !t.forbidden.hasChildren(*it)) t.forbidden.remove(*it);
    return t;
}

bool move(PowerTree &source, PowerTree &target, int id)
{
    if (!source.contains(id)) return false;
    // Ancestors the target lacks are created first, each under its own parent.
    const QList<int> path = source.pathTo(id);
    // Every path entry but the last (id itself) is an ancestor, and add skips the ones the target
    // already has.
    for (int i = 0; i + 1 < path.size(); ++i) {
        const PowerTree::Node *a = source.node(path.at(i));
        target.add(a->id, a->name, a->catalogueParent, a->rank);
    }
    copySubtree(source, target, id);
    source.removeWithEmptyAncestors(id);
    return true;
}

void moveAll(PowerTree &source, PowerTree &target)
{
    for (int top : source.topLevel()) copySubtree(source, target, top);
    source.clear();
}

} // namespace PowerTrees

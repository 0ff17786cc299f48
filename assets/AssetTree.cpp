/*
 * Flattens the tree into parallel lists indexed by pre-order position, then answers questions
 * about ancestry from those numbers alone. The other functions rely on that order: a parent comes
 * before its children, and a subtree is one unbroken run.
 */
#include "assets/Assets.h"

#include <QHash>
#include <QTreeWidgetItemIterator>

#include "platform/ui/TreeBox.h"

AssetTreeNodes AssetTreeNodes::of(const TreeBox& tree)
{
    AssetTreeNodes nodes;
    QHash<const QTreeWidgetItem*, int> positions;
    // One pre-order walk; TreeBox's own position lookups walk the tree each time.
    for (QTreeWidgetItemIterator it(const_cast<TreeBox*>(&tree)); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        const int at = nodes.count();
        positions.insert(item, at);
        // The parent was visited earlier, so its position is already known; a top-level item gets
        // -1.
        nodes.parent.push_back(item->parent() ? positions.value(item->parent(), -1) : -1);
        nodes.value.push_back(TreeBox::value(item));
        nodes.children.push_back(item->childCount());
        nodes.text.push_back(item->text(0));
    }
    return nodes;
}

// With parents -1, 0, 1, 0, node 2 lies below 0: its parent 1 is greater, and stepping back to
// node 1 finds parent 0. A node is not its own descendant.
bool IsTreeDescendant(const AssetTreeNodes& nodes, int ancestor, int node)
{
    // Parents come before their descendants, so stepping back from the node
    // meets the ancestor's subtree or leaves it below the ancestor's number.
    while (node >= 0 && node < nodes.count()) {
        const int parent = nodes.parent[static_cast<size_t>(node)];
        if (parent < ancestor)
            return false;
        if (parent == ancestor)
            return true;
        node = node - 1;
    }
    return false;
}

QStringList CollectDescendantCodes(const AssetTreeNodes& nodes, int node)
{
    QStringList codes;
    if (node < 0 || node >= nodes.count() || nodes.children[static_cast<size_t>(node)] == 0)
        return codes;
    // The first node outside the subtree ends the run, so the rest need no look.
    for (int next = node + 1; next < nodes.count() && IsTreeDescendant(nodes, node, next); ++next)
        codes << QString::number(nodes.value[static_cast<size_t>(next)]);
    return codes;
}

// Finds the enclosing child of the first top-level item, or else the enclosing top-level item; an
// invalid position gives -1.
int AssetBranchNode(const AssetTreeNodes& nodes, int node)
{
    for (int at = node; at >= 0 && at < nodes.count(); --at) {
        const int parent = nodes.parent[static_cast<size_t>(at)];
        if (parent == 0 || parent == -1)
            return at;
    }
    return -1;
}

/*
 * Sets check boxes across a whole tree or below one node.
 */
#include "access/CheckTrees.h"

#include <QTreeWidgetItem>

#include <vector>

#include "platform/ui/TreeBox.h"

void MakeCheckable(TreeBox* tree)
{
    for (int i = 0; i < tree->nodeCount(); ++i) {
        QTreeWidgetItem* node = tree->node(i);
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
}

// The state is read once, then carried down with an explicit stack instead of recursion. A node
// without children just gets its own state again.
void CheckBranch(QTreeWidgetItem* node)
{
    const Qt::CheckState state = node->checkState(0);
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* next = pending.back();
        pending.pop_back();
        next->setCheckState(0, state);
        for (int i = 0; i < next->childCount(); ++i)
            pending.push_back(next->child(i));
    }
}

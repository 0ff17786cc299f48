#pragma once

#include <Qt>

class QTreeWidgetItem;
class TreeBox;

// Trees whose nodes carry check boxes (the rights and flow windows).

// Gives every node a check box, unticked.
void MakeCheckable(TreeBox* tree);
// Gives the node's state to all nodes below it.
void CheckBranch(QTreeWidgetItem* node);

#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class QComboBox;
class QTreeWidgetItem;
class TreeBox;

// Appends one entry per row of a master-data table to a combo box: the
// row's 名称 as text and its 编号 read as an integer as item value. With
// isStatement false the source is a table name and its rows come in ID
// order; with true it is a complete statement returning 编号 and 名称, its
// values bound from `params`. The combo box is not cleared first; when it
// then holds exactly one entry that entry is selected, otherwise the
// selection stays as it was. A failed query shows the error and adds nothing.
void FillComboFromTable(QComboBox* combo, const QString& tableOrStatement, bool isStatement = false,
                        const QVariantList& params = {});

// Selects the first entry whose item value (or text, exactly) matches;
// without a match the selection stays as it was.
void FindListItemByData(QComboBox* combo, qint64 value);
void FindListItemByText(QComboBox* combo, const QString& text);

// Builds a tree from rows that name their parent (columns 编号, 上级, 名称 in
// any order; 上级 "0" for top-level rows) under a new caption node, which goes
// under the tree's node 0 (or becomes node 0 of an empty tree). Every row whose
// parent is among the rows goes under that parent, whatever the row order;
// rows whose parent is missing, or that sit in a cycle of parents, go under
// the node "未知" + caption (image 12, item value `extraValue`) with image 16.
// Returns the caption node's position (the tree's node count before).
int FillTreeFromQuery(const QString& caption, TreeBox* tree, const QString& statement, qint64 extraValue,
                      int rootImage = 3, int firstLevelImage = 7, int deeperImage = 0,
                      const QVariantList& params = {});

// The pieces of FillTreeFromQuery, for trees built the same way with other
// pictures or captions. A row of a tree query: its code and its parent's
// code read as integers, and its name.
struct TreeRow {
    qint64 value;
    QString name;
    qint64 parent;
};
using TreeNodes = QHash<qint64, QTreeWidgetItem*>;
// Notes the first node of each item value as a possible parent; a code that
// is no number (value 0) is never a parent.
void RememberTreeNode(TreeNodes& placed, QTreeWidgetItem* node, qint64 value);
// Adds every row (with `image`) as the last child of the node of its parent
// code, going over the rows again as long as a pass places one, so a child
// may come before its parent. `afterAdding(parent)` runs after each row.
// Returns the rows left over, in their order: their parent is missing or sits
// in a cycle of parents.
std::vector<TreeRow> PlaceTreeRows(TreeBox& tree, std::vector<TreeRow> rows, TreeNodes& placed, int image,
                                   const std::function<void(QTreeWidgetItem* parent)>& afterAdding = {});

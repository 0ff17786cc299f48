#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

#include "assets/AssetMainWindow.h"

class Dialect;
class FlexGrid;
class TreeBox;

// The fixed-asset register as the rest of the program reaches it. The asset
// list is gAssetListGrid; SelectedAsset and GetCurrentAssetRow come with
// AssetMainWindow.h.

// The asset number the asset editor works on; its opener sets it.
extern QString gEditedAssetNo;
// One-shot: the next QueryAssetList repeats the query of the tree node that
// was filtered last (gAssetTreeNode) instead of the tree's current node.
// Windows that changed assets set it before they call QueryAssetList.
extern bool gReuseAssetTreeNode;
// The tree node of the last filtered list; 0 (the root) until the user
// chooses a node below a branch.
extern int gAssetTreeNode;
// The property pane beside the list; nullptr while the window is not open.
extern FlexGrid* gAssetPropertyGrid;
// Puts the globals above back in their starting state; tests call it
// between cases.
void ResetAssetsGlobals();
// Registers that reset, and those of the subsystems assets stands on.
void RegisterAssetsGlobalsReset();

// Refills the asset list from the tree's current node (or, with
// gReuseAssetTreeNode, the last filtered node) and refreshes the property
// pane. A branch node or an "未知" group leaves the list as it is.
void QueryAssetList();

// Sets the height of the detail pane under the list and lays the window out
// again when it changes.
void SetAssetDetailsHeight(int height);

// Removes an asset's row from the list (after a disposal or deletion) and
// rewrites the counter; rows are found by number because grouping moves them.
void RemoveAssetRow(const QString& assetNo);

// A statement with its values, ready for a recordset or a report.
struct AssetStatement {
    QString sql;
    QVariantList params;
};

// The six branches of the classification tree.
enum class AssetBranch { Category, Source, OrgUnit, UsageState, Place, User };
// The branch a caption names; nullopt for anything else (the "未知" groups).
std::optional<AssetBranch> AssetBranchOf(const QString& caption);

// The list of the window's creation and of the root node: the 22 list
// columns of every asset in use (状态 0 or 1) that the user may view.
AssetStatement BaseAssetListStatement(const QString& userCode);
// The list of one tree node: `code` is the node's code, `descendants` the
// codes below it (only the category and company branches look at them; a
// node with descendants lists its own assets first).
AssetStatement FilteredAssetListStatement(const QString& userCode, AssetBranch branch, const QString& code,
                                          const QStringList& descendants = {});
// Card records (the first 21 list columns) of every asset the user may view,
// whatever its state: the archive print.
AssetStatement AllAssetCardsStatement(const QString& userCode);
// Card records of the given assets.
AssetStatement CheckedAssetCardsStatement(const QStringList& assetNos);
// Rows (编号, 上级, 名称) of a branch of the tree, in the branch's order.
AssetStatement AssetTreeBranchStatement(AssetBranch branch, const QString& userCode);

// The tree as the list query reads it: nodes by position in display order,
// every parent before its descendants.
struct AssetTreeNodes {
    std::vector<int> parent;      // -1 for a node without parent
    std::vector<qint64> value;    // item data
    std::vector<int> children;    // number of direct children
    std::vector<QString> text;
    static AssetTreeNodes of(const TreeBox& tree);
    int count() const { return static_cast<int>(parent.size()); }
};
// Whether `node` lies in the subtree of `ancestor`.
bool IsTreeDescendant(const AssetTreeNodes& nodes, int ancestor, int node);
// The codes (item data as decimal text) of every node below `node`, in
// display order; empty for a node without children.
QStringList CollectDescendantCodes(const AssetTreeNodes& nodes, int node);
// The branch node a node belongs to: going back from the node, the first
// node whose parent is the root or that has none.
int AssetBranchNode(const AssetTreeNodes& nodes, int node);

// The 23 (right code, tool-button caption) pairs.
struct AssetToolRight {
    const char* right;
    const char* caption;
};
const std::vector<AssetToolRight>& AssetToolRights();
// The captions whose buttons a rights text ("11$18$…") leaves hidden.
QStringList UnpermittedToolCaptions(const QString& rights);
// Hides those buttons on both toolbars of the window.
void HideUnpermittedToolButtons(AssetMainWindow& window);

// The tree's typed character: makes the first later node whose name starts
// with a hanzi of that pinyin initial current. False when none matches.
bool OnAssetTreeChar(QChar typed);

// Cards, exports and grouping of the asset list (menu 报表中心).
void PrintCheckedAssetCards(int kind);  // 1 large, 2 small
void PrintAllAssetCards(int kind);
void ExportAssetGrid();
void ExportSelectedAssets();
void GroupAssetGridByName();
// The card template of a kind: Reports/Card.json or Reports/Cardmini.json.
QString AssetCardTemplatePath(int kind);

// Registers AssetMainWindow, attaches the panes to it and registers the card,
// export and grouping commands by the names the menus open.
void RegisterAssetWindows();

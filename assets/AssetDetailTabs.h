#pragma once

#include <QString>

class AssetMainWindow;
class FlexGrid;
class QListWidget;
struct GoodsPick;

// The detail pane under the asset list (资产信息夹): the current asset's
// repairs, accessories, documents, loans, acceptance (always empty),
// transfers, pictures and custom information, one tab at a time. The
// accessory and custom tabs are edited in place; their rows carry the
// ASSET_ROW_* states.
extern FlexGrid* gRepairGrid;
extern FlexGrid* gAccessoryGrid;  // the main window's 配件表格
extern FlexGrid* gLoanGrid;
extern FlexGrid* gAcceptanceGrid;
extern FlexGrid* gAssetTransferLogGrid;
extern FlexGrid* gCustomInfoGrid;
extern QListWidget* gAssetPictureList;   // 超级列表框_图片信息
extern QListWidget* gAssetDocumentList;  // 超级列表框_文档信息

// Heights of the pane: its tab strip only, or the whole page.
inline constexpr int kDetailsCollapsed = 49;
inline constexpr int kDetailsExpanded = 192;

// Builds the tabs' contents in the window and connects them.
void AttachAssetDetailTabs(AssetMainWindow& window);
// Loads the tab of that index for the asset of the list's current row.
void LoadAssetDetailTabs(int tabIndex);
// The current tab again (after the list's current row changed).
void RefreshAssetDetails();

void AddAccessoryItems();
void OnAccessoryGoodsPicked(const GoodsPick& pick);
void DeleteAccessoryTabRow();
// Writes the accessory rows by their states in one transaction; on failure
// nothing is kept and every state stays, so the next 保存 writes them again.
void SaveAccessoryTab();
void AddCustomInfoItem();
void OnCustomItemPicked(const QString& no, const QString& name, const QString& content);
void SaveCustomInfoTab();
// Accessory date columns: the date box over the current cell.
void OnAccessoryGridDblClick();

#pragma once

#include <QString>

#include <vector>

#include "core/GridOptions.h"
#include "core/NavigationCommand.h"

// The commands of the fixed-asset main window: its menu bar and toolbars, and
// the openers that act on the asset list's current row (gAssetListGrid).

// An asset of the asset list: its number and name (columns 1 and 2).
struct SelectedAsset {
    QString 资产编号;
    QString 资产名称;
};

// Opener parameters of the repair and delete windows.
extern QString gRepairAssetNo;
extern SelectedAsset gDeletionAsset;
extern int gDeleteAssetRow;

// The asset number and name of the asset list's current row; both empty when
// no data row is current or the list is not there.
SelectedAsset GetCurrentAssetRow();
// Right "18"; opens the repair window for the current asset.
void OpenAssetRepair();
inline constexpr const char* kOpenAssetRepair = "OpenAssetRepair";
// Called after right "15" was granted: opens the delete window for the
// current asset.
void OpenAssetDeletion();

const std::vector<NavigationCommand>& AssetMenuCommands();
const std::vector<NavigationCommand>& AssetWarehouseToolbarCommands();
// The asset toolbar but its 退出, which the window handles itself.
const std::vector<NavigationCommand>& AssetToolbarCommands();

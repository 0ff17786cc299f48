/*
 * Applies the user's saved look and column choice to a grid passed in by the caller.
 */
#include "core/GridOptions.h"

#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "platform/grid/FlexGrid.h"

FlexGrid* gAssetListGrid = nullptr;

void ApplyAssetListOptions(FlexGrid& grid)
{
    // toInt gives 0 for an empty or non-numeric setting, so no column is frozen.
    grid.setFrozenCols(gFixedColumnsSetting.toInt());
    grid.setBackColorSel(gGridColors.backColorSel);
    grid.setBackColorAlternate(gGridColors.backColorAlternate);
}

void ApplyVisibleColumnsSetting(FlexGrid& grid)
{
    QString visible;
    ReadConfigValue(ConfigFilePath(), QStringLiteral("Config/Visible"), QStringLiteral("Col"), visible);
    for (int col = 0; col < grid.Cols(); ++col) {
        // The brackets make the match exact: "[$名称]" is not found inside "[$资产名称]". The status
        // column is tested first, so a saved choice cannot show it.
        const QString header = grid.TextMatrix(0, col);
        if (header == kAssetStatusHeader)
            grid.setColHidden(col, true);
        else if (!visible.isEmpty() && col >= grid.FixedCols())
            grid.setColHidden(col, !visible.contains(QStringLiteral("[$") + header + u']'));
    }
}

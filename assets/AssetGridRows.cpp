/*
 * Turns the rows of the accessory and custom grids into plain structs for the save, carrying the
 * row state along, and tells from those states whether a grid was edited.
 */
#include "assets/AssetGridRows.h"

#include <cmath>

#include "assets/AssetWindowParts.h"
#include "platform/grid/FlexGrid.h"

std::vector<AccessoryRow> AccessoryRowsOf(const FlexGrid& grid)
{
    std::vector<AccessoryRow> rows;
    for (int row = 1; row < grid.Rows(); ++row) {
        const auto cell = [&grid, row](int col) { return grid.TextMatrix(row, col); };
        // 单价 and 数量 whole, as loaded, picked or typed, not as shown.
        const auto number = [&grid, row](int col) { return grid.ExactText(row, col); };
        // Columns 3 and 4, 规格 and 单位, are left out, so the cells jump from 2 to 5.
        rows.push_back({grid.RowData(row).toInt(), cell(0), cell(1), cell(2), number(5), number(6), cell(7), cell(8),
                        cell(9)});
    }
    return rows;
}

std::vector<CustomValueRow> CustomValueRowsOf(const FlexGrid& grid)
{
    const int noCol = ColumnByCaption(grid, QStringLiteral("项目编号"));
    const int nameCol = ColumnByCaption(grid, QStringLiteral("项目名称"));
    const int valueCol = ColumnByCaption(grid, QStringLiteral("项目内容"));
    // A grid without this column gives a negative position, and its lines then carry a count of 0.
    const int countCol = ColumnByCaption(grid, QStringLiteral("重复编号"));
    std::vector<CustomValueRow> rows;
    for (int row = 1; row < grid.Rows(); ++row)
        rows.push_back({grid.RowData(row).toInt(), grid.TextMatrix(row, noCol), grid.TextMatrix(row, nameCol),
                        grid.TextMatrix(row, valueCol),
                        countCol < 0 ? 0 : static_cast<int>(grid.ValueMatrix(row, countCol))});
    return rows;
}

bool GridHasChanges(const FlexGrid& grid)
{
    // Row 0 is the header. A state other than 0 counts as a change; row data that is empty or no
    // number converts to 0, so it counts as unchanged.
    for (int row = 1; row < grid.Rows(); ++row)
        if (std::fabs(grid.RowData(row).toDouble()) > 0.0000001)
            return true;
    return false;
}

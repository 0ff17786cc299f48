#pragma once

#include <vector>

#include "assets/AssetEditorParts.h"
#include "assets/AssetSave.h"

class FlexGrid;

// The data rows of the editable grids of the asset windows as the saves
// take them, top to bottom, hidden rows included, each with the ASSET_ROW_*
// state kept in its row data.

// An accessory grid has the columns 编号, 物品编号, 名称, 规格, 单位, 单价, 数量,
// 入帐日期, 过保日期, 备注, in that order.
std::vector<AccessoryRow> AccessoryRowsOf(const FlexGrid& grid);
// A custom grid's columns are found by their captions 项目编号, 项目名称 and
// 项目内容.
std::vector<CustomValueRow> CustomValueRowsOf(const FlexGrid& grid);

// Whether any data row carries a row state (new, deleted or modified);
// hidden rows count too.
bool GridHasChanges(const FlexGrid& grid);

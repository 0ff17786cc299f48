#pragma once

#include <QString>

#include "shell/core/Records.h"

class FlexGrid;

// The user's options of the asset list (gAssetListGrid): colours, visible
// columns and frozen columns, kept in config.dat.

// The colours of "Config/Color" when config.dat has none.
inline constexpr GridColors kDefaultGridColors{255, 16709118, 16772829, 11337727};

// "Config/Visible/Col": the visible columns as "[$" + header + "]" pieces. An
// empty value (never saved, or no column chosen) shows every column.

// The asset list's last column, which the options never show.
inline const QString kAssetStatusHeader = QStringLiteral("状态");

// The look the options give the list: frozen columns, selection and
// alternate colours.
void ApplyAssetListOptions(FlexGrid& grid);
// After every refill of the list: hides the non-fixed columns that the saved
// choice does not name and, always, the column headed "状态".
void ApplyVisibleColumnsSetting(FlexGrid& grid);

// Menu "设置不滚动列": asks for the number of frozen columns and keeps it.
void FixedColumnsCommand();
inline constexpr const char* kFixedColumnsCommand = "FixedColumnsCommand";

// Registers the two option windows and the frozen-columns command.
void RegisterGridOptions();

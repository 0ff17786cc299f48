#pragma once

#include <QString>

#include "core/Records.h"

class FlexGrid;

// The user's options of the asset list: colours, visible columns and frozen
// columns, kept in config.dat. The asset main window shows the list; the
// shell's option windows change it.

// The asset list of the fixed-asset main window; nullptr while that window
// is not open. The asset register fills it; the option windows apply the
// options to it.
extern FlexGrid* gAssetListGrid;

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

#pragma once

#include <optional>

class FlexGrid;
class QWidget;

// Creates a grid over a placeholder of its window and gives it the standard
// look. The grid is a child of the placeholder and covers it from (0, 0)
// through every later resize, whether `parent` is the placeholder itself or
// the window (or any widget) that holds it. The placeholder gets the input
// focus. A placeholder that carries a grid already gets that grid back,
// restyled and emptied. nullptr for a missing parent or placeholder, or a
// placeholder that does not belong to the parent.
FlexGrid* CreateStyledGrid(QWidget* parent, QWidget* placeholder, int fixedCols = 0);

// The editable variant: over the placeholder, no fixed column, its own
// colours, the last column extended and cells editable by keyboard and mouse.
FlexGrid* CreateEditableGrid(QWidget* placeholder);

// Number format of the money columns (captions "单价", "金额", "平均单价"):
// "0#.##" without decimals given, no format for -1, else "0#." and that
// many "#"; each such column is then sized to its texts.
void FormatGridNumberColumn(FlexGrid& grid, std::optional<int> decimals = std::nullopt);

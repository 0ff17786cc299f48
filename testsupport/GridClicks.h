#pragma once

class FlexGrid;

// A real double click on a cell of the grid, as the user gives it: the row
// scrolled into view, a click, then the double click. Row 0 is the caption
// row, clicked in the header.
void DoubleClickGridRow(FlexGrid& grid, int row, int col = 0);

#pragma once

#include <QtGlobal>

// The codes of the grid's properties, as the windows are written against
// them (FlexGrid::EditNone, FlexGrid::AlignGeneral, ...).
struct FlexCodes {
    // Editable
    static constexpr int EditNone = 0;
    static constexpr int EditKeyboard = 1;
    static constexpr int EditKeyboardMouse = 2;
    // SelectionMode
    static constexpr int SelectionFree = 0;
    static constexpr int SelectionByRow = 1;
    static constexpr int SelectionByColumn = 2;
    static constexpr int SelectionListBox = 3;
    // ColDataType: a check box column; its cells hold "-1" (ticked) or "0".
    static constexpr int DataTypeBoolean = 11;
    // CellChecked
    static constexpr int NoCheckbox = 0;
    static constexpr int Checked = 1;
    static constexpr int Unchecked = 2;
    // ColAlignment / cell alignment
    static constexpr int AlignLeftTop = 0;
    static constexpr int AlignLeftCenter = 1;
    static constexpr int AlignLeftBottom = 2;
    static constexpr int AlignCenterTop = 3;
    static constexpr int AlignCenterCenter = 4;
    static constexpr int AlignCenterBottom = 5;
    static constexpr int AlignRightTop = 6;
    static constexpr int AlignRightCenter = 7;
    static constexpr int AlignRightBottom = 8;
    static constexpr int AlignGeneral = 9;  // numbers right, text left
    // Sort / ColSort
    static constexpr int SortNone = 0;
    static constexpr int SortGenericAscending = 1;
    static constexpr int SortGenericDescending = 2;
    static constexpr int SortNumericAscending = 3;
    static constexpr int SortNumericDescending = 4;
    static constexpr int SortStringNoCaseAscending = 5;
    static constexpr int SortStringNoCaseDescending = 6;
    static constexpr int SortStringAscending = 7;
    static constexpr int SortStringDescending = 8;
    static constexpr int SortUseColSort = 10;
    // Subtotal / Aggregate functions
    static constexpr int SubtotalNone = 0;
    static constexpr int SubtotalClear = 1;
    static constexpr int SubtotalSum = 2;
    static constexpr int SubtotalCount = 4;
    static constexpr int SubtotalAverage = 5;
    static constexpr int SubtotalMax = 6;
    static constexpr int SubtotalMin = 7;
    // ExplorerBar bits
    static constexpr int ExplorerSort = 1;
    static constexpr int ExplorerMove = 2;
    static constexpr int ExplorerSortShow = 4;
};

// The grid's settings that its model reads for every cell it shows. The
// grid keeps them and the model looks at them in place, so a cell costs
// no more than it would inside the grid.
struct FlexGridFrame {
    int fixedRows = 1;
    int fixedCols = 0;
    int editable = FlexCodes::EditNone;
    int outlineBar = 0;
    int outlineCol = 0;
    quint32 backColorFixed = 0x8000000Fu;
    quint32 foreColorFixed = 0;
};

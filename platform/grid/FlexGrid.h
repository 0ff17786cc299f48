#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "platform/grid/FlexCellText.h"
#include "platform/grid/FlexGridFrame.h"
#include "platform/text/Decimal4.h"

class QTableView;
class Recordset;
class FlexGridModel;
class FlexGridView;

// The list and document grid of every window. It keeps the addressing the
// windows are written against: row 0 is the caption row, data rows run from
// 1 to Rows() - 1, columns from 0 to Cols() - 1, widths are in twips
// (15 per pixel) and colours are Windows colour values (0x00BBGGRR).
// Every cell holds text; ValueMatrix reads it as a number. A number cell
// whose text shows its value rounded (13 significant digits) also keeps the
// value it was loaded or set with, whole: DecimalMatrix and ExactText, which
// saves read, give that value until the cell's text changes.
class FlexGrid : public QWidget, public FlexCodes {
    Q_OBJECT
public:
    // Called for every value while the grid takes a recordset's rows:
    // row and column in grid addressing, the text about to be stored
    // (may be changed).
    using FilterDataHandler = std::function<void(int row, int col, QString& value)>;

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // --- shape -------------------------------------------------------------
    int Rows() const;
    void setRows(int rows);  // keeps the texts of the rows that stay
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return m_frame.fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_frame.fixedCols; }
    void setFixedCols(int cols);
    // Columns after the fixed ones that stay in place when the grid scrolls
    // sideways, as the fixed columns do.
    int FrozenCols() const { return m_frozenCols; }
    void setFrozenCols(int cols);
    // Caption row and column count at once: "行号|编号|名称"; a leading
    // <, ^ or > in a caption sets the column's alignment.
    void setFormatString(const QString& format);
    // Empties every cell (captions included); rows and columns stay.
    void Clear();

    // --- cells -------------------------------------------------------------
    // An empty text outside the grid. The reference lasts until the grid changes.
    const QString& TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // Replaces each text below the fixed rows in one column by what `change`
    // makes of it, as one change of the grid (not one per cell).
    void changeColumnTexts(int col, const std::function<QString(const QString&)>& change);
    // The cell read as a number: "-1" for a ticked box, 0 for text that is no number.
    double ValueMatrix(int row, int col) const;
    // The cell read as a typed quantity or amount (ReadTypedNumber):
    // "1,234.5" included; no value for an empty cell, text that is no number
    // or a value no stored column keeps. A kept value is given as it is.
    std::optional<Decimal4> DecimalMatrix(int row, int col) const;
    // The number shown as the grid shows numbers, kept whole.
    void setDecimalMatrix(int row, int col, const Decimal4& value);
    // A text handed over from elsewhere (a pick, a copy): a plain number text
    // as Decimal4::exactText writes it is set as setDecimalMatrix sets its
    // value, any other text as it is.
    void setNumberMatrix(int row, int col, const QString& text);
    // The cell of another grid (or this one) with the value it keeps.
    void copyCell(const FlexGrid& from, int fromRow, int fromCol, int row, int col);
    // The text a save reads: the kept value in full ("1234567890.1234" where
    // the cell shows 1234567890.123), else the cell's text as it stands.
    QString ExactText(int row, int col) const;
    // Texts of one row, column 0 to the last.
    QStringList rowTexts(int row) const;
    int CellChecked(int row, int col) const;
    void setCellChecked(int row, int col, int state);
    // Colours of a cell range (inclusive), Windows colour values.
    void setCellForeColor(int row1, int col1, int row2, int col2, quint32 color);
    void setCellBackColor(int row1, int col1, int row2, int col2, quint32 color);
    void setCellFontBold(int row1, int col1, int row2, int col2, bool bold);
    void setCellAlignment(int row1, int col1, int row2, int col2, int alignment);
    // -1 when the cell has no colour of its own.
    qint64 CellForeColor(int row, int col) const;
    qint64 CellBackColor(int row, int col) const;

    // --- columns -----------------------------------------------------------
    QString ColFormat(int col) const;
    void setColFormat(int col, const QString& format);
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // The most characters an edit of the column takes (0: any); a text set
    // by the program is not cut.
    int ColMaxLength(int col) const;
    void setColMaxLength(int col, int length);
    int ColWidth(int col) const;  // twips
    void setColWidth(int col, int twips);
    QString ColKey(int col) const;
    void setColKey(int col, const QString& key);
    int ColIndex(const QString& key) const;  // -1 when no column has the key
    int ColDataType(int col) const;
    void setColDataType(int col, int type);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int ColSort(int col) const;
    void setColSort(int col, int sort);
    // Widths of columns col1..col2 fitted to their texts (the caption included).
    void AutoSize(int col1, int col2 = -1);
    bool AutoResize() const { return m_autoResize; }
    void setAutoResize(bool on) { m_autoResize = on; }

    // --- rows --------------------------------------------------------------
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant& data);
    bool RowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    int RowHeight(int row) const;  // twips
    void setRowHeight(int row, int twips);
    int RowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(int twips);
    bool IsSubtotal(int row) const;
    // Appends a row (or inserts it before `row`) with the tab-separated texts.
    void AddItem(const QString& tabSeparated, int row = -1);
    // The same with one text per cell, each kept whole (tabs included): the
    // way to add what a user typed or the database holds.
    void AddRow(const QStringList& cells, int row = -1);
    void RemoveItem(int row);
    // First row from `startRow` whose cell in `col` equals `text`; -1 when none.
    int FindRow(const QString& text, int startRow = -1, int col = 0, bool caseSensitive = true,
                bool fullMatch = true) const;
    // Sum, count, average, maximum or minimum of the numbers in a range.
    double Aggregate(int function, int row1, int col1, int row2, int col2) const;

    // --- current cell and selection -----------------------------------------
    int Row() const;  // 0 (the caption row) when no data row is current
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int RowSel() const;
    int ColSel() const;
    void Select(int row, int col, int rowSel = -1, int colSel = -1);
    int SelectedRows() const;
    int SelectedRow(int index) const;  // in ascending row order
    std::vector<int> selectedRowList() const;
    // The same rows in the order the user selected them (a dragged or
    // shift-extended block top to bottom).
    std::vector<int> selectedRowsInSelectionOrder() const;
    int SelectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode);

    // --- behaviour ---------------------------------------------------------
    int Editable() const { return m_frame.editable; }
    void setEditable(int mode);
    // Whether a cell editor is open; FinishEditing stores its text (with
    // afterEdit) and closes it, as leaving the cell would.
    bool isEditing() const;
    void FinishEditing();
    int ExplorerBar() const { return m_explorerBar; }
    void setExplorerBar(int bits);
    bool ExtendLastCol() const { return m_extendLastCol; }
    void setExtendLastCol(bool on);
    int AllowUserResizing() const { return m_allowUserResizing; }
    void setAllowUserResizing(int mode);
    // Rows sorted by columns Col()..ColSel() (or one column) in the given order.
    void Sort(int order);
    void sortByColumn(int col, int order);
    // SubtotalClear removes group rows; any other function inserts a group row
    // above each run of equal texts in `groupOn`, with the function over `totalOn`.
    void Subtotal(int function, int groupOn = -1, int totalOn = -1, quint32 backColor = 0x8000000Fu,
                  quint32 foreColor = 0, bool fontBold = false, const QString& caption = {});
    int OutlineBar() const { return m_frame.outlineBar; }
    void setOutlineBar(int mode) { m_frame.outlineBar = mode; }
    int OutlineCol() const { return m_frame.outlineCol; }
    void setOutlineCol(int col) { m_frame.outlineCol = col; }
    // Collapses or expands the rows below a group row.
    void setCollapsed(int row, bool collapsed);
    bool isCollapsed(int row) const;
    int MergeCells() const { return m_mergeCells; }
    void setMergeCells(int mode) { m_mergeCells = mode; }

    // --- look (Windows colour values) --------------------------------------
    void setBackColor(quint32 color);
    void setForeColor(quint32 color);
    void setBackColorAlternate(quint32 color);
    void setBackColorSel(quint32 color);
    void setForeColorSel(quint32 color);
    void setBackColorFixed(quint32 color);
    void setForeColorFixed(quint32 color);
    quint32 BackColor() const { return m_backColor; }
    quint32 ForeColor() const { return m_foreColor; }
    quint32 BackColorAlternate() const { return m_backColorAlternate; }
    quint32 BackColorSel() const { return m_backColorSel; }
    quint32 ForeColorSel() const { return m_foreColorSel; }
    quint32 BackColorFixed() const { return m_frame.backColorFixed; }
    quint32 ForeColorFixed() const { return m_frame.foreColorFixed; }
    int GridLines() const { return m_gridLines; }
    void setGridLines(int style);
    int GridLinesFixed() const { return m_gridLinesFixed; }
    void setGridLinesFixed(int style) { m_gridLinesFixed = style; }
    int Appearance() const { return m_appearance; }
    void setAppearance(int appearance);
    int AutoSizeMode() const { return m_autoSizeMode; }
    void setAutoSizeMode(int mode) { m_autoSizeMode = mode; }
    bool ScrollTrack() const { return m_scrollTrack; }
    void setScrollTrack(bool on);

    // --- data binding ------------------------------------------------------
    // Copies the whole result in one pass: captions and column keys from the
    // field names, data columns from FixedCols() on, then raises afterDataRefresh.
    // The grid remembers the recordset for DataRefresh(); nullptr unbinds.
    void setDataSource(Recordset* recordset);
    Recordset* DataSource() const { return m_source; }
    void DataRefresh();
    void setFilterData(FilterDataHandler handler) { m_filterData = std::move(handler); }

    // Where the mouse was last pressed, in this widget's coordinates.
    QPoint lastMousePos() const { return m_lastMousePos; }
    // The grid's inner view, for tests and for placing editors over cells.
    QTableView* view() const;
    // Rectangle of a cell in this widget's coordinates (empty when not shown).
    QRect cellRect(int row, int col) const;

signals:
    void click();
    void dblClick();
    // Before an edit or a tick starts; setting cancel keeps the cell as it is.
    void beforeEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    void afterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void afterDataRefresh();
    void afterSort(int col, int order);
    // button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
    void beforeMouseDown(int button, int shift, int x, int y, bool& cancel);
    void keyDown(int keyCode, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int modelRow(int row) const { return row - m_frame.fixedRows; }
    const Decimal4* exactValue(int row, int col) const;
    void applyColumns();
    void applyColumn(int col);
    void applyRowStates();
    void applyPalette();
    void applyEditTriggers();
    // The columns that do not scroll are shown by a second view laid over
    // the left edge of the first, sharing its model and selection.
    int stillCols() const;
    void updateStill();
    void placeStill();
    void mirrorLook();
    void setViewRowHidden(int modelRow, bool hidden);
    void onCurrentChanged(int oldRow, int oldCol, int newRow, int newCol);
    void onHeaderClicked(int col);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    bool askBeforeEdit(int row, int col);
    void notifyAfterEdit(int row, int col);

    FlexGridModel* m_model = nullptr;
    FlexGridView* m_view = nullptr;
    FlexGridView* m_still = nullptr;
    Recordset* m_source = nullptr;
    FilterDataHandler m_filterData;

    FlexGridFrame m_frame;
    int m_frozenCols = 0;
    int m_selectionMode = SelectionFree;
    int m_explorerBar = 0;
    bool m_extendLastCol = false;
    int m_allowUserResizing = 0;
    int m_rowHeightMin = 0;
    int m_gridLines = 1;
    int m_gridLinesFixed = 2;
    int m_appearance = 1;
    int m_autoSizeMode = 0;
    bool m_scrollTrack = false;
    bool m_autoResize = false;
    int m_mergeCells = 0;
    int m_sortColumn = -1;
    int m_sortOrder = SortNone;
    quint32 m_backColor = 0xFFFFFF;
    quint32 m_foreColor = 0;
    quint32 m_backColorAlternate = 0xFFFFFF;
    quint32 m_backColorSel = 0x6A240A;
    quint32 m_foreColorSel = 0xFFFFFF;
    QPoint m_lastMousePos;
    bool m_moving = false;
};

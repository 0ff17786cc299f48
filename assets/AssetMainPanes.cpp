/*
 * Fills the asset main window and keeps its tree, list, property pane and detail tabs in step.
 * RegisterAssetWindows hands attachPanes to the window class, and attachPanes loads the first list
 * and connects the events. A choice in the tree runs QueryAssetList, which opens a filtered
 * recordset and binds it to the grid; the new current row then goes into the property pane and the
 * detail tabs. The window, the grids, the recordset and the tree position are shared through
 * globals, so the functions test the pointers first. ResetAssetsGlobals puts this state back and
 * detaches attachPanes.
 */
#include "assets/Assets.h"

#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QTableView>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <set>

#include "access/AccessWindows.h"
#include "assets/AssetDetailTabs.h"
#include "assets/AssetDetailWindowRegistration.h"
#include "assets/AssetEditWindow.h"
#include "assets/AssetLogWindows.h"
#include "assets/AssetOperations.h"
#include "assets/AssetPictureWindow.h"
#include "assets/CustomFieldWindows.h"
#include "core/Globals.h"
#include "core/GlobalsReset.h"
#include "core/GridOptions.h"
#include "core/ListFilling.h"
#include "core/ReadableColumns.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

// The asset number for the editor. A double click changes it only while no editor is open, so an
// open one keeps its asset.
QString gEditedAssetNo;
// Holds for one call: QueryAssetList clears it at once and then uses gAssetTreeNode in place of
// the tree's current position.
bool gReuseAssetTreeNode = false;
int gAssetTreeNode = 0;
// Owned by its frame, not by this pointer; the pointer is cleared when the grid is destroyed.
FlexGrid* gAssetPropertyGrid = nullptr;

namespace {

const QString kEditorOpen = QStringLiteral("正在修改或添加固定资产,请处理完后再操作!");
const QString kAssetEditWindow = AssetEditWindow::kWindowName;

// The panes sit in the window's client area below the two toolbars; the
// template places them in window coordinates that count the toolbars and,
// at the bottom, the status bar.
constexpr int kToolbarBand = 112;
constexpr int kStatusBand = 21;
// Height of the detail pane when it shows only its tab strip.
constexpr int kCollapsedDetails = 49;
// The list's column holding 资产数量, and the last list column shown in the pane.
constexpr int kQuantityCol = 10;
constexpr int kLastPaneCol = 21;

// Pane row of each list column 1..21 (index 0 unused).
constexpr std::array<int, kLastPaneCol + 1> kAssetPropertyRows = {0,  3,  5,  6,  13, 15, 4,  7,  8,  9,  10,
                                                                   11, 12, 16, 14, 17, 18, 19, 20, 1,  2,  21};
// In the order of the pane's rows: row r shows entry r - 1. List column 1 maps to pane row 3,
// whose caption is entry 2, 资产编号; list column 10 maps to row 10, 数量.
const char* const kPaneCaptions[] = {"登记日期", "登记人员", "资产编号", "资产类别", "资产名称", "规格型号",
                                     "生产厂家", "生产日期", "计量单位", "数量",     "单价",     "总价",
                                     "使用部门", "存放地点", "使用人",   "使用情况", "资产来源", "入账日期",
                                     "预计使用年限", "预计净残值", "备注"};

// Ties a branch's caption to the query that fills it. QueryAssetList later derives the branch from
// the text of its node.
struct BranchFill {
    const char* caption;
    AssetBranch branch;
    qint64 number;
};
const BranchFill kBranches[] = {
    {"资产类别", AssetBranch::Category, 10000},  {"资产来源", AssetBranch::Source, 20000},
    {"公司部门", AssetBranch::OrgUnit, 30000},   {"使用情况", AssetBranch::UsageState, 40000},
    {"存放地点", AssetBranch::Place, 50000},     {"使用人员", AssetBranch::User, 60000},
};

// Turns null by itself when the window is destroyed, which is why the functions below test it
// before use.
QPointer<AssetMainWindow> gWindow;
// The list's rows: the grid copies them at binding, so one recordset
// serves every query.
Recordset gAssetListRecordset;
// Rows the list's filter saw with 状态 0 while the grid took the rows.
std::set<int> gHighlightRows;
// While the tree is being filled its selection changes are no choice of the user's.
bool gFillingTree = false;

// The range is tested first, so IsSubtotal is asked only about rows that exist. The subtotal rows
// of the grouped view are no assets.
bool isAssetRow(const FlexGrid& grid, int row)
{
    return row >= grid.FixedRows() && row < grid.Rows() && !grid.IsSubtotal(row);
}

// Counts from the grid and not from the recordset, so it stays right after RemoveAssetRow. Three
// assets with the quantities 2, 1 and an empty cell count as three rows with a total of 3.
void writeCounter()
{
    if (!gWindow || !gAssetListGrid)
        return;
    const FlexGrid& grid = *gAssetListGrid;
    int rows = 0;
    Decimal4 quantity;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        if (grid.IsSubtotal(row))
            continue;
        ++rows;
        quantity += grid.DecimalMatrix(row, kQuantityCol).value_or(Decimal4());
    }
    gWindow->状态条1->setPartText(1, QStringLiteral("当前显示资产数量:") + QString::number(rows) + u'/'
                                        + quantity.text());
}

// Declared ahead because showCurrentAsset needs it before its definition.
void layoutWindow();

void collapseDetails()
{
    SetAssetDetailsHeight(kCollapsedDetails);
}

// The current row into the property pane, then the current detail tab.
bool showCurrentAsset()
{
    FlexGrid* grid = gAssetListGrid;
    if (!grid || !gAssetPropertyGrid || !isAssetRow(*grid, grid->Row())) {
        // Without a current asset the detail pane shrinks to its tabs. The result false also keeps
        // the row change handler from scrolling.
        collapseDetails();
        return false;
    }
    const int row = grid->Row();
    // A list with fewer columns than the pane has properties ends the copy early, so no missing
    // column is read.
    const int last = std::min(kLastPaneCol, grid->Cols() - grid->FixedCols() - 1);
    // Copies by the mapping table, since list and pane order the properties differently: column 6
    // goes to pane row 4, 资产类别.
    for (int col = 1; col <= last; ++col)
        gAssetPropertyGrid->setTextMatrix(kAssetPropertyRows[static_cast<size_t>(col)], 1, grid->TextMatrix(row, col));
    // Makes the heading the current row, so no property row stays marked from the asset shown
    // before.
    gAssetPropertyGrid->setRow(0);
    // Wide enough for this asset's number.
    layoutWindow();
    // The detail tabs load themselves when their part of the register is there.
    if (IsWindowRegistered(QStringLiteral("LoadAssetDetailTabs")))
        OpenWindow(QStringLiteral("LoadAssetDetailTabs"));
    return true;
}

// Call after openList. Binding raises the refresh that colours and counts the rows, and only then
// is the first data row made current.
void bindList()
{
    FlexGrid* grid = gAssetListGrid;
    if (!grid)
        return;
    grid->setDataSource(&gAssetListRecordset);
    if (grid->Rows() > grid->FixedRows())
        grid->setRow(grid->FixedRows());
    // The row change handler ignores a row that stays the same, and an empty list moves no row at
    // all, so the pane is brought up to date here in any case.
    showCurrentAsset();
}

// Only replaces the recordset's rows; the grid keeps the old ones until bindList is called.
void openList(const AssetStatement& statement)
{
    gAssetListRecordset.setActiveConnection(&gConnection);
    // A failing list query shows no message; the list then has no rows.
    if (!gAssetListRecordset.open(statement.sql, statement.params))
        gAssetListRecordset.close();
}

void setUpPropertyGrid(AssetMainWindow& w)
{
    w.外形框2->show();
    auto* grid = new FlexGrid(w.外形框2);
    auto* layout = new QVBoxLayout(w.外形框2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    grid->setObjectName(QStringLiteral("gAssetPropertyGrid"));
    grid->setFixedCols(0);
    grid->setCols(2);
    // One heading row and the 21 properties.
    grid->setRows(kLastPaneCol + 1);
    grid->setColWidth(0, 1300);
    grid->setColAlignment(0, FlexGrid::AlignCenterCenter);
    grid->setColAlignment(1, FlexGrid::AlignLeftCenter);
    // The heading cell is centred after the column was set to the left, because the column's
    // setting covers it too.
    grid->setCellAlignment(0, 1, 0, 1, FlexGrid::AlignCenterCenter);
    grid->setExtendLastCol(true);
    grid->setGridLines(9);
    grid->setGridLinesFixed(14);
    grid->setRowHeight(0, 360);
    grid->setRowHeightMin(340);
    grid->setForeColorSel(0);
    grid->setAutoSizeMode(0);
    grid->setAppearance(2);
    grid->setScrollTrack(true);
    grid->setAllowUserResizing(1);
    grid->setTextMatrix(0, 0, QStringLiteral("项目名称"));
    grid->setTextMatrix(0, 1, QStringLiteral("项目内容"));
    for (int row = 1; row <= kLastPaneCol; ++row)
        grid->setTextMatrix(row, 0, QString::fromUtf8(kPaneCaptions[row - 1]));
    grid->setRow(0);
    gAssetPropertyGrid = grid;
    // Compares before clearing: if a later window has already set up its own pane, the end of the
    // old grid must not wipe the new pointer. The captured pointer is only compared and not
    // followed.
    QObject::connect(grid, &QObject::destroyed, [grid] {
        if (gAssetPropertyGrid == grid)
            gAssetPropertyGrid = nullptr;
    });
}

// Runs after each binding. The colours wait until now because the filter notes row numbers while
// the rows are still being taken over.
void onGridDataRefresh()
{
    FlexGrid* grid = gAssetListGrid;
    if (!grid)
        return;
    const int last = grid->Cols() - 1;
    for (const int row : gHighlightRows) {
        if (row >= grid->Rows())
            continue;
        grid->setCellForeColor(row, 1, row, last, gGridColors.fontColor);
        grid->setCellBackColor(row, 1, row, last, gGridColors.backColor);
    }
    // Emptied so that the marks of this list do not colour rows of the next one.
    gHighlightRows.clear();
    MakeReadable(*grid);
    writeCounter();
}

// The asset number is stored before the window opens. With an editor already open the number is
// left alone and a message is shown.
void onDoubleClick()
{
    FlexGrid* grid = gAssetListGrid;
    // The header row is no asset: the pointer must be below it.
    if (!grid || grid->lastMousePos().y() <= 25 || !isAssetRow(*grid, grid->Row()))
        return;
    if (WindowLoader::findOpen(kAssetEditWindow))
        MessageBoxService::show(kEditorOpen, MessageBoxService::Information);
    else
        gEditedAssetNo = grid->TextMatrix(grid->Row(), 1);
    // An open editor is only brought forward.
    OpenWindow(kAssetEditWindow);
}

// The property pane as designed, wider where a value it must show whole (an
// asset number typed longer than the ones the program gives, a date with
// its time) needs it, as far as the list keeps room beside it.
int propertyPaneWidth(const AssetMainWindow& w, int windowWidth)
{
    const int designed = ScaledToFont(*w.外形框2, 193);
    const FlexGrid* grid = gAssetPropertyGrid;
    const QTableView* view = grid ? grid->view() : nullptr;
    if (!view)
        return designed;
    constexpr int kListLeast = 300;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // Both columns, the scroll bar and the frame on either side must fit.
    const int needed = view->columnWidth(0) + PixelsToShowWhole(*grid, 1) + scrollBar + 2 * view->frameWidth();
    // With a designed width of 193 and a window 1000 wide, the limit is 1000 - 224 - 300 = 476: a
    // need of 250 gives 250, a need of 600 gives 476. At a window width of 600 the remainder is
    // 76, so the inner max lifts the limit to 193; std::clamp requires the upper bound not to be
    // below the lower.
    return std::clamp(needed, designed, std::max(designed, windowWidth - 224 - kListLeast));
}

// Places the panes from the client size and the detail pane's present height. It runs on each size
// change, when the detail height changes and when another asset is shown, as that may widen the
// property pane.
void layoutWindow()
{
    AssetMainWindow* w = gWindow;
    if (!w)
        return;
    const int width = w->客户区->width();
    // Adds the bands back to get the height the template counts in; each top edge below takes
    // kToolbarBand off again. A client height of 700 gives 833, and the property pane then runs
    // from 2 to 700.
    const int height = w->客户区->height() + kToolbarBand + kStatusBand;
    const int details = w->资产信息夹->height();
    w->日期框1->hide();
    const int paneWidth = propertyPaneWidth(*w, width);
    const int rightLeft = width - paneWidth;
    // The list starts at 221 and ends 3 short of the property pane. A narrow window gives 0 rather
    // than a negative width.
    const int listWidth = std::max(0, rightLeft - 224);
    w->外形框2->setGeometry(rightLeft, 114 - kToolbarBand, paneWidth, std::max(0, height - 135));
    w->资产信息夹->setGeometry(221, height - (details + kStatusBand) - kToolbarBand, listWidth, details);
    // With 700 of client height and collapsed details of 49, the list is 833 - 135 - 49 - 3 = 646
    // high and ends at 648. The details start at 651, which leaves the same gap of 3.
    if (QWidget* listPlace = w->资产列表->parentWidget())
        listPlace->setGeometry(221, 114 - kToolbarBand, listWidth, std::max(0, height - 135 - details - 3));
    w->选择夹1->resize(w->选择夹1->width(), std::max(0, height - 135));
    // Collapsed, the pane shows its tabs only: a page cut to a strip showed
    // the top of a grid and half of its buttons.
    if (auto* pages = w->资产信息夹->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        pages->setVisible(details > kDetailsCollapsed);
}

// Adds the branches in the order of kBranches, each by a query for the current user. The flag is
// raised around the whole loop, or items becoming current on the way would start list queries.
void fillTree(AssetMainWindow& w)
{
    gFillingTree = true;
    for (const BranchFill& b : kBranches) {
        const AssetStatement s = AssetTreeBranchStatement(b.branch, gCurrentUser.用户.编号);
        FillTreeFromQuery(QString::fromUtf8(b.caption), w.树型框1, s.sql, b.number, 3, 7, 0, s.params);
    }
    gFillingTree = false;
}

// The tree is filled only now, while the list was already loaded in attachPanes. Part 1 of the
// status bar is left out because writeCounter owns it.
void onFirstActivated(AssetMainWindow& w)
{
    fillTree(w);
    w.状态条1->setPartText(0, QStringLiteral("单位:") + gCurrentUser.公司.名称);
    w.状态条1->setPartText(2, QStringLiteral("操作员:") + gCurrentUser.用户.名称);
    w.状态条1->setPartText(3, QStringLiteral("当前日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// Letters typed into the tree jump by pinyin initial; the tree's own
// search by text would jump elsewhere, so it does not see them.
class TreeTyping : public QObject {
public:
    // The tree is its parent and deletes it, so the creator keeps no pointer.
    explicit TreeTyping(TreeBox* tree) : QObject(tree) { tree->installEventFilter(this); }

protected:
    // Takes plain ASCII letters only; combinations with Ctrl or Alt pass on, so shortcuts still
    // work. A taken letter is swallowed even when no node matches, or the tree's own search would
    // run after all.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (text.size() == 1 && text.at(0).isLetter() && text.at(0).unicode() < 0x80
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                OnAssetTreeChar(text.at(0));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The order matters: the filter and the handlers are in place before bindList, so they see the
// first list, and the detail tabs are attached before it because showing the first asset loads
// them.
void attachPanes(AssetMainWindow& w)
{
    gWindow = &w;
    // Positions kept from an earlier window mean nothing in this one's tree.
    gAssetTreeNode = 0;
    gReuseAssetTreeNode = false;
    // onFirstActivated writes up to part 3, so four parts must exist.
    if (w.状态条1->partCount() < 4)
        w.状态条1->setParts({220, 260, 180, 200});
    // The root must be at position 0, since QueryAssetList takes that position for the unfiltered
    // list.
    if (w.树型框1->nodeCount() == 0)
        w.树型框1->addNode(nullptr, QStringLiteral("固定资产"), 0, 0);

    openList(BaseAssetListStatement(gCurrentUser.用户.编号));
    setUpPropertyGrid(w);

    FlexGrid* grid = w.资产列表;
    grid->setSelectionMode(FlexGrid::SelectionListBox);
    // Only watches: the value stays unchanged, and the row is noted for onGridDataRefresh.
    grid->setFilterData([grid](int row, int col, QString& value) {
        if (value == QLatin1String("0") && grid->ColKey(col) == kAssetStatusHeader)
            gHighlightRows.insert(row);
    });
    QObject::connect(grid, &FlexGrid::afterDataRefresh, &w, &onGridDataRefresh);
    QObject::connect(grid, &FlexGrid::dblClick, &w, &onDoubleClick);
    QObject::connect(grid, &FlexGrid::beforeMouseDown, &w, [&w](int button, int, int, int, bool&) {
        if (button == 2)
            if (QMenu* reports = w.menu(QStringLiteral("报表中心")))
                reports->popup(QCursor::pos());
    });
    // Moving between cells of one row changes no asset, so nothing is reloaded.
    QObject::connect(grid, &FlexGrid::afterRowColChange, &w, [grid](int oldRow, int, int newRow, int newCol) {
        if (oldRow == newRow)
            return;
        // A row under a held left button was reached by the mouse and is on screen already; a row
        // reached by key or by code is scrolled into view. The view's model does not count the
        // fixed rows, so with one of them grid row 5 is model row 4.
        if (showCurrentAsset() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            if (QAbstractItemView* view = grid->view())
                view->scrollTo(view->model()->index(newRow - grid->FixedRows(), newCol));
    });
    // Covers clicks, keys and the jumps of OnAssetTreeChar alike.
    QObject::connect(w.树型框1, &QTreeWidget::currentItemChanged, &w, [] {
        if (!gFillingTree)
            QueryAssetList();
    });
    new TreeTyping(w.树型框1);
    QObject::connect(&w, &Window::firstActivated, &w, [&w] { onFirstActivated(w); });
    QObject::connect(&w, &Window::sizeChanged, &w, &layoutWindow);

    AttachAssetDetailTabs(w);
    bindList();
    HideUnpermittedToolButtons(w);
    layoutWindow();
}

} // namespace

// Sets the height and lets layoutWindow, which reads it back from the widget, arrange the rest. An
// equal height ends the call, so repeated collapsing costs no layout.
void SetAssetDetailsHeight(int height)
{
    if (gWindow && gWindow->资产信息夹->height() != height) {
        gWindow->资产信息夹->resize(gWindow->资产信息夹->width(), height);
        layoutWindow();
    }
}

// Reruns the list for the tree's current node, or for the remembered one when gReuseAssetTreeNode
// was set. A node that gives no filter leaves the list as it is.
void QueryAssetList()
{
    const bool reuse = gReuseAssetTreeNode;
    // Cleared before the first return, so that a call which ends early does not leave the flag for
    // the next click.
    gReuseAssetTreeNode = false;
    AssetMainWindow* w = gWindow;
    if (!w)
        return;
    const AssetTreeNodes nodes = AssetTreeNodes::of(*w->树型框1);
    const int item = reuse ? gAssetTreeNode : w->树型框1->currentPosition();
    if (item == 0) {
        openList(BaseAssetListStatement(gCurrentUser.用户.编号));
        bindList();
        return;
    }
    // A remembered position can lie beyond the end of a tree that has since changed.
    if (item < 0 || item >= nodes.count())
        return;
    const QStringList descendants = CollectDescendantCodes(nodes, item);
    // The click that chose a node with children also toggles it; that toggle
    // is cancelled once. A refresh is no click, so it cancels nothing.
    if (!reuse && nodes.children[static_cast<size_t>(item)] > 0)
        gSuppressTreeToggle = 1;
    // The filter needs the node's own code; 0 stands for none.
    const qint64 code = nodes.value[static_cast<size_t>(item)];
    if (code == 0)
        return;
    // Whether the code means a category, a department or a place depends on the branch above the
    // node, so that is looked up before the statement is built.
    const int branchNode = AssetBranchNode(nodes, item);
    if (branchNode < 0)
        return;
    const std::optional<AssetBranch> branch = AssetBranchOf(nodes.text[static_cast<size_t>(branchNode)]);
    if (!branch)
        return;
    openList(FilteredAssetListStatement(gCurrentUser.用户.编号, *branch, QString::number(code), descendants));
    bindList();
    gAssetTreeNode = item;
}

// Takes one asset out of the shown list without a new query, then counts again. An unknown number
// removes nothing.
void RemoveAssetRow(const QString& assetNo)
{
    FlexGrid* grid = gAssetListGrid;
    if (!grid || assetNo.isEmpty())
        return;
    for (int row = grid->FixedRows(); row < grid->Rows(); ++row) {
        if (!grid->IsSubtotal(row) && grid->TextMatrix(row, 1) == assetNo) {
            grid->RemoveItem(row);
            // Removing a row shifts those after it, so the loop ends at the first match.
            break;
        }
    }
    writeCounter();
}

// UnpermittedToolCaptions starts from these pairs, and their order is also the order of its
// result.
const std::vector<AssetToolRight>& AssetToolRights()
{
    static const std::vector<AssetToolRight> rights = {
        {"11", "增加"},     {"12", "复制"},     {"13", "清理"},     {"14", "修改"},     {"15", "删除"},
        {"17", "拆分"},     {"18", "维修"},     {"20", "调拨"},     {"22", "借出"},     {"23", "归还"},
        {"25", "折旧"},     {"29", "物品入库"}, {"30", "物品出库"}, {"31", "物品申领"}, {"32", "物品装拆"},
        {"33", "物品调拨"}, {"34", "查看库存"}, {"36", "物品盘点"}, {"37", "单据查询"}, {"38", "领用总汇"},
        {"27", "物品信息"}, {"47", "查找"},     {"46", "物品导购"},
    };
    return rights;
}

// The rights are a text of numbers parted by $. "11$14" strikes 增加 and 修改 from the 23 pairs and
// returns the other 21 captions. Whole pieces are compared, so "1" does not match "11", and
// unknown numbers are ignored.
QStringList UnpermittedToolCaptions(const QString& rights)
{
    std::vector<AssetToolRight> left = AssetToolRights();
    for (const QString& piece : rights.split(u'$')) {
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (piece == QString::fromUtf8(it->right)) {
                // erase makes the iterator invalid, so the inner loop must be left at once.
                left.erase(it);
                break;
            }
        }
    }
    QStringList captions;
    for (const AssetToolRight& pair : left)
        captions << QString::fromUtf8(pair.caption);
    return captions;
}

// Only hides and never shows again, so the buttons must exist and be visible beforehand.
void HideUnpermittedToolButtons(AssetMainWindow& window)
{
    const QStringList hidden = UnpermittedToolCaptions(gCurrentUser.权限);
    for (ToolBar* toolbar : {window.工具条1, window.工具条2})
        for (int i = 0; i < toolbar->buttonCount(); ++i)
            if (toolbar->button(i) && hidden.contains(toolbar->buttonCaption(i)))
                toolbar->setButtonVisible(i, false);
}

// Searches from the node after the current one to the end and does not start over at the top.
// Repeating a letter therefore goes on to the next match, and false means none is left.
bool OnAssetTreeChar(QChar typed)
{
    AssetMainWindow* w = gWindow;
    if (!w)
        return false;
    const QChar wanted = typed.toUpper();
    const InitialsByCodePoint& index = InitialsIndex();
    const AssetTreeNodes nodes = AssetTreeNodes::of(*w->树型框1);
    // With no current node the position is negative and the search starts at 1, just past the
    // root; from position 4 it starts at 5.
    const int start = std::max(w->树型框1->currentPosition(), 0) + 1;
    for (int at = start; at < nodes.count(); ++at) {
        const QString text = nodes.text[static_cast<size_t>(at)].trimmed();
        if (text.isEmpty())
            continue;
        const char32_t cp = text.at(0).unicode();
        // Computed with signed numbers, so a character before the table's first gives a negative
        // offset instead of a huge one. Characters outside the table or without a letter in it are
        // skipped.
        const qsizetype offset = static_cast<qsizetype>(cp) - static_cast<qsizetype>(index.firstCodePoint);
        if (offset < 0 || offset >= index.letters.size() || index.letters.at(offset) == 0)
            continue;
        if (QChar(index.letters.at(offset)).toUpper() == wanted) {
            // Changing the current node also runs QueryAssetList through the tree's signal.
            w->树型框1->setCurrentPosition(at);
            return true;
        }
    }
    return false;
}

// Must run before the main window is opened, as the window gets its panes through the attacher set
// here. The names are those the menu and toolbar commands use.
void RegisterAssetWindows()
{
    RegisterAssetMainWindow();
    AssetMainWindow::setPanesAttacher(attachPanes);
    RegisterAssetOperationWindows();
    // An open editor keeps its asset and only comes forward.
    RegisterWindow(AssetEditWindow::kWindowName, [] {
        WindowLoader::loadModeless(AssetEditWindow::kWindowName, [] { return new AssetEditWindow; });
    });
    RegisterWindow(QStringLiteral("OpenAssetEditor"), OpenAssetEditor);
    RegisterWindow(QStringLiteral("CopyAsset"), CopyAsset);
    RegisterWindow(AssetLogQueryWindow::kWindowName, [] {
        WindowLoader::loadModeless(AssetLogQueryWindow::kWindowName, [] { return new AssetLogQueryWindow; });
    });
    RegisterWindow(CustomFieldListWindow::kWindowName, [] {
        WindowLoader::loadModeless(CustomFieldListWindow::kWindowName, [] { return new CustomFieldListWindow; });
    });
    RegisterAssetDetailWindows();
    // 1 selects the large card and 2 the small one, here and for the whole list.
    RegisterWindow(QStringLiteral("打印选中的资产卡片(大)"), [] { PrintCheckedAssetCards(1); });
    RegisterWindow(QStringLiteral("打印选中的资产卡片(小)"), [] { PrintCheckedAssetCards(2); });
    RegisterWindow(QStringLiteral("打印全部资产档案卡(大)"), [] { PrintAllAssetCards(1); });
    RegisterWindow(QStringLiteral("打印全部资产档案卡(小)"), [] { PrintAllAssetCards(2); });
    RegisterWindow(QStringLiteral("表格导出到Excel文件"), ExportAssetGrid);
    RegisterWindow(QStringLiteral("只导选中到Excel文件"), ExportSelectedAssets);
    RegisterWindow(QStringLiteral("GroupAssetGridByName"), GroupAssetGridByName);
    // Windows below the asset register (new view rights) rerun its list.
    RegisterWindow(QStringLiteral("QueryAssetList"), [] {
        // Set right before the call, so the rerun uses the remembered node and does not suppress a
        // toggle in the tree.
        gReuseAssetTreeNode = true;
        QueryAssetList();
    });
}

// Returns the module's globals to their starting values. Pointers are only set to null, because
// the widgets behind them belong to their windows.
void ResetAssetsGlobals()
{
    gEditedAssetNo.clear();
    gReuseAssetTreeNode = false;
    gAssetTreeNode = 0;
    gAssetPropertyGrid = nullptr;
    gAssetCopyMode = false;
    gAssetFieldSnapshot.clear();
    gAssetPictureChanges.clear();
    gAssetDocumentChanges.clear();
    gPictureCallback = nullptr;
    gPictureMode = 0;
    gPictureCaption.clear();
    gCustomItemCallback = nullptr;
    gEditedCustomFieldNo.clear();
    gAssetLogKind = -1;
    gAssetLogStart.clear();
    gAssetLogEnd.clear();
    // Not cleared like the dates: an empty text would count as a company and be compared, while
    // "-1" means all.
    gAssetLogCompany = QStringLiteral("-1");
    ResetAssetDetailGlobals();
    gRepairAssetNo.clear();
    gDeletionAsset = {};
    gDeleteAssetRow = 0;
    gSuppressTreeToggle = 0;
    // Registered with the windows: a main window opened after the registry
    // was cleared gets no panes until the asset windows are registered again.
    AssetMainWindow::setPanesAttacher(nullptr);
}

// Registers the reset of the access module before the one of this module.
void RegisterAssetsGlobalsReset()
{
    RegisterAccessGlobalsReset();
    RegisterGlobalsReset(&ResetAssetsGlobals);
}

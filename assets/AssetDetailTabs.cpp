/*
 * Fills the pane under the asset list with the records of the asset in the list's current row, one
 * tab at a time. Attaching builds the grids and lists and connects their signals; afterwards a tab
 * change or a refresh runs that tab's query and sets the pane's height by whether rows came back.
 * Two tabs can be edited: their handlers mark rows with a state, and a save writes them in one
 * transaction before the states are reset. The grid and list pointers are globals, set on
 * attaching and reset to null when the window is destroyed.
 */
#include "assets/AssetDetailTabs.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "assets/AssetEditorParts.h"
#include "assets/AssetGridRows.h"
#include "assets/AssetOperations.h"
#include "assets/AssetSave.h"
#include "assets/AssetWindowParts.h"
#include "assets/Assets.h"
#include "assets/CustomFieldWindows.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "assets/AssetMainWindow.h"
#include "core/Globals.h"
#include "core/ImageList.h"
#include "core/ReadableColumns.h"
#include "core/SerialNumbers.h"
#include "core/StyledGrid.h"
#include "core/WindowRegistry.h"

FlexGrid* gRepairGrid = nullptr;
FlexGrid* gAccessoryGrid = nullptr;
FlexGrid* gLoanGrid = nullptr;
FlexGrid* gAcceptanceGrid = nullptr;
FlexGrid* gAssetTransferLogGrid = nullptr;
FlexGrid* gCustomInfoGrid = nullptr;
QListWidget* gAssetPictureList = nullptr;
QListWidget* gAssetDocumentList = nullptr;

namespace {

// The values are page indexes of 资产信息夹, used both to find a page and to choose what to load. Their
// order must therefore match the order of the pages, from Repairs as 0 to Custom as 7.
enum Tab { Repairs, Accessories, Documents, Loans, Acceptance, Transfers, Pictures, Custom };

// Ends without a WHERE clause: attach runs it as it stands, while LoadAssetDetailTabs appends the
// asset condition, which the trailing space keeps apart from the join. The outer join keeps
// repairs whose 申请人 has no match in 员工信息; their name is then null.
const char* const kRepairs =
    "SELECT 维修信息.修理日期, 维修信息.修理原因, 维修信息.修理费用, 维修信息.修理描述, 员工信息.名称 AS 申请人, "
    "维修信息.备注 FROM 维修信息 LEFT OUTER JOIN 员工信息 ON 维修信息.申请人 = 员工信息.编号 ";
// COALESCE takes 归还备注 unless it is null, and then falls back to 借出备注, so each loan shows one
// remark.
const char* const kLoans =
    "SELECT 编号, 资产编号, 借出日期, 借出部门, 借出人, 批准人, 拟还日期, 借用部门, 借用数量, 借用人, 归还日期, 归还人, "
    "COALESCE(归还备注, 借出备注) AS 备注 FROM 资产借还信息 WHERE 资产编号 = ?";
const char* const kTransfers =
    "SELECT 原使用人, 接收人员, 原存放地点, 现存放地点, 原使用部门, 现使用部门, 使用情况, 操作人员, 操作时间, 备注 "
    "FROM 转移日志 WHERE 资产编号 = ?";

// Becomes null by itself when the window is destroyed, so the tests on it also hold for a callback
// that arrives late, such as OnCustomItemPicked.
QPointer<AssetMainWindow> gWindow;
// The pictures' thumbnails and the documents' file-type icons of the two
// list tabs; refilled with their lists, gone with the window.
ImageList gPictureImages;
ImageList gDocumentIcons;
// The grids copy the rows at binding, so one recordset serves every tab.
Recordset gAssetTabRecordset;

void setDetailsHeight(int height)
{
    if (gWindow)
        SetAssetDetailsHeight(height);
}

// The look every plain tab grid shares.
FlexGrid* tabGrid(QWidget* page, const char* name)
{
    auto* grid = new FlexGrid(page);
    grid->setObjectName(QString::fromUtf8(name));
    // A widget can hold only one layout, so one that the page already has is reused.
    if (!page->layout()) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
    }
    page->layout()->addWidget(grid);
    grid->setCols(2);
    grid->setRows(22);
    grid->setSelectionMode(FlexGrid::SelectionByRow);
    grid->setForeColorSel(0);
    grid->setGridLinesFixed(14);
    grid->setRowHeight(0, 360);
    grid->setRowHeightMin(340);
    grid->setGridLines(1);
    grid->setBackColorSel(16772829);
    grid->setAutoSizeMode(0);
    grid->setAppearance(2);
    grid->setScrollTrack(true);
    grid->setFixedCols(0);
    grid->setAllowUserResizing(1);
    grid->setColWidth(0, 1300);
    grid->setExtendLastCol(true);
    grid->setRow(0);
    return grid;
}

QPushButton* pageButton(QHBoxLayout* bar, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setFixedSize(64, 24);
    bar->addWidget(button);
    return button;
}

// The asset of the list's current row; empty without one.
QString currentAsset()
{
    return GetCurrentAssetRow().资产编号;
}

void bindTab(FlexGrid* grid, const QString& sql, const QVariantList& params)
{
    gAssetTabRecordset.setActiveConnection(&gConnection);
    // A failing tab query shows no message; the tab shows no rows.
    if (!gAssetTabRecordset.open(sql, params))
        gAssetTabRecordset.close();
    grid->setDataSource(&gAssetTabRecordset);
    grid->setRow(0);
    // Rows counts the heading rows as well, so just a count above FixedRows means data. With one
    // heading row, a count of 1 collapses the pane and 2 expands it.
    setDetailsHeight(grid->Rows() > grid->FixedRows() ? kDetailsExpanded : kDetailsCollapsed);
}

// Rebuilds the list from nothing for the given asset. When the query fails, no row is read and
// count stays 0, so the pane collapses as it does for an asset without pictures.
void loadPictures(const QString& assetNo)
{
    gAssetPictureList->clear();
    gPictureImages.Attach(gAssetPictureList, 100, 100);
    gPictureImages.RemoveAll();
    const AssetStatement s = PictureListStatement(assetNo);
    Recordset rs(&gConnection);
    int count = 0;
    if (rs.open(s.sql, s.params))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++count) {
            const int image = gPictureImages.AddPicture(rs.field(QStringLiteral("图片数据")).toByteArray());
            auto* item = new QListWidgetItem(gPictureImages.icon(image), rs.text(QStringLiteral("图片说明")),
                                             gAssetPictureList);
            // The double-click handler reads this number back to open the picture; the visible
            // text is just the description and need not be unique.
            item->setData(Qt::UserRole, rs.text(QStringLiteral("图片编号")));
        }
    setDetailsHeight(count > 0 ? kDetailsExpanded : kDetailsCollapsed);
}

// Works like loadPictures, except that the icon is derived from the document's name by
// AddFileTypeIcon instead of from picture data.
void loadDocuments(const QString& assetNo)
{
    gAssetDocumentList->clear();
    gDocumentIcons.Attach(gAssetDocumentList, 32, 32);
    gDocumentIcons.RemoveAll();
    const AssetStatement s = DocumentListStatement(assetNo);
    Recordset rs(&gConnection);
    int count = 0;
    if (rs.open(s.sql, s.params))
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++count) {
            const QString name = rs.text(QStringLiteral("名称"));
            auto* item = new QListWidgetItem(gDocumentIcons.icon(gDocumentIcons.AddFileTypeIcon(name)), name,
                                             gAssetDocumentList);
            item->setData(Qt::UserRole, rs.text(QStringLiteral("编号")));
        }
    setDetailsHeight(count > 0 ? kDetailsExpanded : kDetailsCollapsed);
}

// Connected to the grid's refresh and also called when OnAccessoryGoodsPicked sets the headings
// itself. Columns are looked up by caption, and one that is not found is passed over.
void formatAccessoryGrid()
{
    FormatAccessoryColumns(*gAccessoryGrid);
    for (const char* caption : {"入帐日期", "过保日期"}) {
        const int col = ColumnByCaption(*gAccessoryGrid, QString::fromUtf8(caption));
        if (col >= 0)
            gAccessoryGrid->setColWidth(col, 1080);
    }
    MakeReadable(*gAccessoryGrid);
}

// The two code columns are hidden, not removed, because markCustomEdited still reads 重复编号 from the
// row.
void hideCustomCodeColumns()
{
    for (const char* caption : {"项目编号", "重复编号"}) {
        const int col = ColumnByCaption(*gCustomInfoGrid, QString::fromUtf8(caption));
        if (col >= 0)
            gCustomInfoGrid->setColHidden(col, true);
    }
}

// An edited row that was loaded is a change; a new one stays new.
void markAccessoryEdited(int row)
{
    // A row marked deleted keeps its state too, so an edit cannot turn a deletion into a change.
    // Row 0 holds the headings.
    if (row >= 1 && gAccessoryGrid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
        gAccessoryGrid->setRowData(row, ASSET_ROW_MODIFIED);
}

// Recognises a stored row by its 重复编号, not by its state. OnCustomItemPicked leaves that cell
// empty, which toInt turns into 0, so the row stays new; a row with 3 there becomes modified.
// Without the column nothing is marked.
void markCustomEdited(int row)
{
    const int col = ColumnByCaption(*gCustomInfoGrid, QStringLiteral("重复编号"));
    if (row >= 1 && col >= 0 && gCustomInfoGrid->TextMatrix(row, col).toInt() >= 1)
        gCustomInfoGrid->setRowData(row, ASSET_ROW_MODIFIED);
}

// Hidden rows are reset as well. A deleted accessory stays in the grid until the next load, and
// without the reset a second save would treat it as still to be deleted.
void resetStates(FlexGrid* grid)
{
    for (int row = 1; row < grid->Rows(); ++row)
        grid->setRowData(row, ASSET_ROW_UNCHANGED);
}

// One transaction per tab save: a failure keeps nothing and every row state,
// so the next 保存 writes the same rows again instead of writing some twice.
void saveTab(FlexGrid* grid, const QString& failure, const std::function<bool(Connection&, const QString&)>& save)
{
    // The rows are stored under the asset that is current at this moment, so the tab must still be
    // showing that asset's rows when a save starts.
    const QString assetNo = currentAsset();
    if (assetNo.isEmpty() || !grid)
        return;
    Transaction tx(gConnection);
    const bool written = save(gConnection, assetNo);
    // Read before the rollback, since further work on the connection can replace the error text.
    // It is shown when the save step itself failed.
    const QString reason = gConnection.errorText();
    const bool committed = written && tx.commit();
    if (!committed) {
        tx.rollback();
        MessageBoxService::show(failure + (written ? gConnection.errorText() : reason), MessageBoxService::Warning);
        return;
    }
    resetStates(grid);
    MessageBoxService::show(QStringLiteral("保存成功!"));
}

// Needs the pages of 资产信息夹 to exist already, as they are found by index. The tab and grid handlers
// take the window as their context object, so Qt drops these connections when it is destroyed.
void attach(AssetMainWindow& w)
{
    gWindow = &w;
    QTabWidget* tabs = w.资产信息夹;
    gRepairGrid = tabGrid(tabs->widget(Repairs), "gRepairGrid");
    gLoanGrid = tabGrid(tabs->widget(Loans), "gLoanGrid");
    gAcceptanceGrid = tabGrid(tabs->widget(Acceptance), "gAcceptanceGrid");
    gAssetTransferLogGrid = tabGrid(tabs->widget(Transfers), "gAssetTransferLogGrid");

    // Accessories: the shell's grid, editable, with its three buttons above it.
    gAccessoryGrid = w.配件表格;
    gAccessoryGrid->setEditable(FlexGrid::EditKeyboardMouse);
    auto* accessoryBar = new QHBoxLayout;
    QPushButton* addAccessory = pageButton(accessoryBar, "增加");
    QPushButton* deleteAccessory = pageButton(accessoryBar, "删除");
    QPushButton* saveAccessory = pageButton(accessoryBar, "保存");
    accessoryBar->addStretch();
    if (auto* layout = qobject_cast<QVBoxLayout*>(tabs->widget(Accessories)->layout()))
        layout->insertLayout(0, accessoryBar);
    QObject::connect(addAccessory, &QPushButton::clicked, &w, &AddAccessoryItems);
    QObject::connect(deleteAccessory, &QPushButton::clicked, &w, &DeleteAccessoryTabRow);
    QObject::connect(saveAccessory, &QPushButton::clicked, &w, &SaveAccessoryTab);
    QObject::connect(gAccessoryGrid, &FlexGrid::afterDataRefresh, &w, &formatAccessoryGrid);
    // Setting cancel to true refuses the edit. Typing is allowed just in the five columns listed
    // by caption; the number and the goods' own data, such as 名称 and 规格, stay as they were picked.
    QObject::connect(gAccessoryGrid, &FlexGrid::beforeEdit, &w, [](int, int col, bool& cancel) {
        static const QStringList editable = {QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("入帐日期"),
                                             QStringLiteral("过保日期"), QStringLiteral("备注")};
        cancel = !editable.contains(gAccessoryGrid->TextMatrix(0, col));
    });
    QObject::connect(gAccessoryGrid, &FlexGrid::afterEdit, &w, [](int row, int) { markAccessoryEdited(row); });
    QObject::connect(gAccessoryGrid, &FlexGrid::dblClick, &w, &OnAccessoryGridDblClick);
    // The date box floats over one cell, so it has to go as soon as the current cell changes;
    // otherwise it would stand over a cell whose value it does not show.
    QObject::connect(gAccessoryGrid, &FlexGrid::afterRowColChange, &w, [] {
        if (gWindow)
            gWindow->日期框1->hide();
    });

    // Custom information: a styled grid with 增加 and 保存.
    QWidget* customPage = tabs->widget(Custom);
    auto* customLayout = new QVBoxLayout(customPage);
    customLayout->setContentsMargins(2, 2, 2, 2);
    auto* customBar = new QHBoxLayout;
    QPushButton* addCustom = pageButton(customBar, "增加");
    QPushButton* saveCustom = pageButton(customBar, "保存");
    customBar->addStretch();
    customLayout->addLayout(customBar);
    auto* customPlace = new QWidget(customPage);
    customLayout->addWidget(customPlace, 1);
    gCustomInfoGrid = CreateStyledGrid(customPlace, customPlace, 0);
    gCustomInfoGrid->setObjectName(QStringLiteral("gCustomInfoGrid"));
    // If CreateStyledGrid has already given the place a layout, that one is kept.
    if (!customPlace->layout()) {
        auto* placeLayout = new QVBoxLayout(customPlace);
        placeLayout->setContentsMargins(0, 0, 0, 0);
        placeLayout->addWidget(gCustomInfoGrid);
    }
    gCustomInfoGrid->setExtendLastCol(true);
    gCustomInfoGrid->setEditable(FlexGrid::EditKeyboardMouse);
    QObject::connect(addCustom, &QPushButton::clicked, &w, &AddCustomInfoItem);
    QObject::connect(saveCustom, &QPushButton::clicked, &w, &SaveCustomInfoTab);
    QObject::connect(gCustomInfoGrid, &FlexGrid::afterDataRefresh, &w, &hideCustomCodeColumns);
    // Just the content of an item can be typed in; its name and codes come from the item window.
    QObject::connect(gCustomInfoGrid, &FlexGrid::beforeEdit, &w, [](int, int col, bool& cancel) {
        cancel = gCustomInfoGrid->TextMatrix(0, col) != QStringLiteral("项目内容");
    });
    QObject::connect(gCustomInfoGrid, &FlexGrid::afterEdit, &w, [](int row, int) { markCustomEdited(row); });

    // Loans show dates and numbers as the database gives them.
    QObject::connect(gLoanGrid, &FlexGrid::afterDataRefresh, &w, [] {
        for (int col = 0; col < gLoanGrid->Cols(); ++col)
            gLoanGrid->setColFormat(col, QString());
        MakeReadable(*gLoanGrid);
    });
    // Each lambda copies its grid pointer, because the loop variable no longer exists when the
    // signal arrives and a reference to it would dangle.
    for (FlexGrid* grid : {gRepairGrid, gAssetTransferLogGrid})
        QObject::connect(grid, &FlexGrid::afterDataRefresh, &w, [grid] { MakeReadable(*grid); });

    // The two list tabs.
    const auto list = [](QWidget* page, const char* name, int iconSize) {
        auto* box = new QListWidget(page);
        box->setObjectName(QString::fromUtf8(name));
        box->setViewMode(QListView::IconMode);
        box->setIconSize(QSize(iconSize, iconSize));
        box->setResizeMode(QListView::Adjust);
        if (!page->layout()) {
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(2, 2, 2, 2);
        }
        page->layout()->addWidget(box);
        return box;
    };
    gAssetDocumentList = list(tabs->widget(Documents), "超级列表框_文档信息", 32);
    gAssetPictureList = list(tabs->widget(Pictures), "超级列表框_图片信息", 100);
    QObject::connect(gAssetPictureList, &QListWidget::itemDoubleClicked, &w, [](QListWidgetItem* item) {
        if (item)
            ShowAssetPicture(item->data(Qt::UserRole).toString());
    });
    QObject::connect(gAssetDocumentList, &QListWidget::itemDoubleClicked, &w, [](QListWidgetItem* item) {
        if (item)
            OpenAssetDocument(item->data(Qt::UserRole).toString());
    });

    QObject::connect(tabs, &QTabWidget::currentChanged, &w, [](int index) { LoadAssetDetailTabs(index); });
    // The AssetMainWindow part of the object is already gone here, so the handler touches nothing
    // but the globals. Nulling the pointers lets later calls return at their first test, and the
    // images and the recordset, which would outlive the window, are released.
    QObject::connect(&w, &QObject::destroyed, [] {
        gRepairGrid = gAccessoryGrid = gLoanGrid = gAcceptanceGrid = gAssetTransferLogGrid = gCustomInfoGrid = nullptr;
        gAssetPictureList = gAssetDocumentList = nullptr;
        gPictureImages.Destroy();
        gDocumentIcons.Destroy();
        gAssetTabRecordset.close();
    });
    // Until the first asset is shown the repair tab lists every repair.
    bindTab(gRepairGrid, QString::fromUtf8(kRepairs), {});
}

} // namespace

// Has to run first: until then LoadAssetDetailTabs and RefreshAssetDetails return without doing
// anything.
void AttachAssetDetailTabs(AssetMainWindow& window)
{
    attach(window);
}

void LoadAssetDetailTabs(int tabIndex)
{
    if (!gWindow || !gRepairGrid)
        return;
    // The box belongs to a cell of the rows shown so far, so it is hidden before they are replaced
    // or another tab comes up.
    gWindow->日期框1->hide();
    const QString assetNo = currentAsset();
    // Rows loaded earlier stay in their grid; collapsing the pane to its tab strip takes them out
    // of view.
    if (assetNo.isEmpty()) {
        setDetailsHeight(kDetailsCollapsed);
        return;
    }
    switch (tabIndex) {
    case Repairs:
        bindTab(gRepairGrid, QString::fromUtf8(kRepairs) + QStringLiteral("WHERE 维修信息.资产编号 = ?"), {assetNo});
        break;
    case Accessories: {
        const AssetStatement s = AccessoryListStatement(assetNo);
        bindTab(gAccessoryGrid, s.sql, s.params);
        break;
    }
    case Loans:
        gLoanGrid->Clear();
        bindTab(gLoanGrid, QString::fromUtf8(kLoans), {assetNo});
        break;
    case Transfers:
        bindTab(gAssetTransferLogGrid, QString::fromUtf8(kTransfers), {assetNo});
        break;
    case Custom: {
        const AssetStatement s = CustomPageStatement(assetNo);
        bindTab(gCustomInfoGrid, s.sql, s.params);
        break;
    }
    case Pictures:
        loadPictures(assetNo);
        break;
    case Documents:
        loadDocuments(assetNo);
        break;
    default:  // 验收管理 loads nothing and shows only the strip
        setDetailsHeight(kDetailsCollapsed);
        break;
    }
}

// The tab widget signals only a change of its index. When another asset becomes current under the
// same tab, this call is what replaces the previous asset's rows.
void RefreshAssetDetails()
{
    if (gWindow)
        LoadAssetDetailTabs(gWindow->资产信息夹->currentIndex());
}

// Adds no row itself: the picker is modeless, and the row follows when the callback receives a
// pick. The window may be gone by then, which is why OnAccessoryGoodsPicked tests the grid first.
void AddAccessoryItems()
{
    gGoodsPickCallback = [](GoodsPick pick) { OnAccessoryGoodsPicked(pick); };
    // A picker of its own: an open goods manager keeps its role.
    PickGoodsModeless();
}

void OnAccessoryGoodsPicked(const GoodsPick& pick)
{
    if (!gAccessoryGrid)
        return;
    // With fewer than ten columns the grid cannot take the row built below, so the headings are
    // set first. They match the cells one for one, which is why 单价 is column 5 and 数量 column 6 in
    // the calls that follow.
    if (gAccessoryGrid->Cols() < 10) {
        gAccessoryGrid->setFormatString(QStringLiteral("编号|物品编号|名称|规格|单位|单价|数量|入帐日期|过保日期|备注"));
        formatAccessoryGrid();
    }
    // The number is drawn when the goods are picked, not when the tab is saved, so the row shows
    // it before it is stored.
    const QString number = MakeSerialNumber(QStringLiteral("附属资产"), QStringLiteral("FSZC"), 10,
                                            QStringLiteral("附属设备"), QStringLiteral("编号"));
    // The two empty cells are 入帐日期 and 过保日期, which the pick does not supply; the user enters them
    // in the grid.
    const QStringList cells = {number, pick.编号, pick.名称, pick.规格, pick.单位, pick.单价, pick.数量, {}, {}, pick.备注};
    gAccessoryGrid->AddRow(cells);
    const int row = gAccessoryGrid->Rows() - 1;
    // The picked numbers are whole; the grid shows them as it shows numbers.
    gAccessoryGrid->setNumberMatrix(row, 5, pick.单价);
    gAccessoryGrid->setNumberMatrix(row, 6, pick.数量);
    gAccessoryGrid->setRowData(row, ASSET_ROW_NEW);
    // The pane is collapsed for an asset without accessories, so it has to be opened for a first
    // added row to be seen.
    setDetailsHeight(kDetailsExpanded);
}

// Deletes nothing in the database. The row is hidden and marked, and must stay in the grid because
// its state is what tells SaveAccessoryTab to carry out the deletion.
void DeleteAccessoryTabRow()
{
    if (!gAccessoryGrid || gAccessoryGrid->Row() < 1)
        return;
    if (!MessageBoxService::ask(QStringLiteral("将删除选中的配件,是否继续?")))
        return;
    const int row = gAccessoryGrid->Row();
    gAccessoryGrid->setRowHidden(row, true);
    // A row never stored has nothing to delete.
    gAccessoryGrid->setRowData(row, gAccessoryGrid->RowData(row).toInt() == ASSET_ROW_NEW ? ASSET_ROW_UNCHANGED : ASSET_ROW_DELETED);
}

void SaveAccessoryTab()
{
    if (!gAccessoryGrid)
        return;
    // The rows are copied out of the grid before the transaction begins. The lambda may hold the
    // copy by reference because saveTab calls it before returning.
    const std::vector<AccessoryRow> rows = AccessoryRowsOf(*gAccessoryGrid);
    saveTab(gAccessoryGrid, QStringLiteral("资产配件保存失败！错误信息:\r\n"),
            [&rows](Connection& c, const QString& no) { return SaveAssetAccessories(c, no, rows); });
}

void AddCustomInfoItem()
{
    // The callback is set before the modal window opens, since the chosen item is reported through
    // it.
    gCustomItemCallback = [](const QString& no, const QString& name, const QString& content) {
        OnCustomItemPicked(no, name, content);
    };
    WindowLoader::loadModal(new AssetCustomItemWindow, gWindow);
}

void OnCustomItemPicked(const QString& no, const QString& name, const QString& content)
{
    if (!gWindow || !gCustomInfoGrid)
        return;
    // A grid with fewer than four columns gets its headings here, and the code columns are hidden
    // by a direct call instead of waiting for a data refresh.
    if (gCustomInfoGrid->Cols() < 4) {
        gCustomInfoGrid->setFormatString(QStringLiteral("项目编号|项目名称|项目内容|重复编号"));
        hideCustomCodeColumns();
    }
    // 重复编号 stays empty, by which markCustomEdited later knows that the row is new and leaves its
    // state alone.
    gCustomInfoGrid->AddRow({no, name, content, {}});
    gCustomInfoGrid->setRowData(gCustomInfoGrid->Rows() - 1, ASSET_ROW_NEW);
    setDetailsHeight(kDetailsExpanded);
}

void SaveCustomInfoTab()
{
    if (!gCustomInfoGrid)
        return;
    // Takes the same path as the accessories: a copy of the rows, one transaction, and a reset of
    // the states after the commit.
    const std::vector<CustomValueRow> rows = CustomValueRowsOf(*gCustomInfoGrid);
    saveTab(gCustomInfoGrid, QStringLiteral("自定义信息保存失败！错误信息:\r\n"),
            [&rows](Connection& c, const QString& no) { return SaveAssetCustomData(c, no, rows); });
}

void OnAccessoryGridDblClick()
{
    // A double click on the heading row sorts or sizes columns; it must not
    // open the date box over the current row's cell.
    if (!gWindow || !gAccessoryGrid || gAccessoryGrid->lastMousePos().y() <= 25)
        return;
    const int row = gAccessoryGrid->Row();
    const int col = gAccessoryGrid->Col();
    const QString caption = gAccessoryGrid->TextMatrix(0, col);
    // Other columns are left to ordinary editing, and a current row of 0 means that no data row is
    // chosen.
    if (row < 1 || (caption != QStringLiteral("入帐日期") && caption != QStringLiteral("过保日期")))
        return;
    QTableView* view = gAccessoryGrid->view();
    if (!view)
        return;
    // The view's model is addressed by data rows alone, while Row counts the heading rows too.
    // With one heading row, grid row 3 is therefore model row 2.
    const QRect cell = view->visualRect(view->model()->index(row - gAccessoryGrid->FixedRows(), col));
    QDateEdit* box = gWindow->日期框1;
    // The cell's rectangle is relative to the viewport, but the box is placed relative to its own
    // parent, so the corner must be converted. mapTo requires that parent to be an ancestor of the
    // viewport.
    const QPoint at = view->viewport()->mapTo(box->parentWidget(), cell.topLeft());
    // The box is at least 20 high so that it stays usable over a low row: a cell height of 17
    // gives 20, and 24 stays 24.
    box->setGeometry(at.x() + 1, at.y() + 1, cell.width(), std::max(cell.height(), 20));
    // Ten characters are what the pattern needs, so a time after the date is cut off. An empty or
    // differently written cell gives an invalid date, and the box then starts at today.
    const QDate current = QDate::fromString(gAccessoryGrid->TextMatrix(row, col).left(10), QStringLiteral("yyyy-MM-dd"));
    box->setDate(current.isValid() ? current : QDate::currentDate());
    box->show();
    // Sibling widgets could otherwise cover the box, as stacking order does not change when it is
    // shown.
    box->raise();
    box->setFocus();
}

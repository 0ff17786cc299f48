#include "assets/AssetMainWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <set>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "core/Globals.h"
#include "core/ProgramEnd.h"
#include "core/SettingsFile.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "testsupport/ProgramTest.h"

namespace {

// What the registered stand-ins were asked to open; null between tests, so
// a stand-in left in the registry by a finished test records nothing.
QStringList* gOpened = nullptr;

// These names are both the registry keys and the values the tests compare with. One command may
// ask for two of them: 查看库存 records StockStatusWaitWindow and then StockStatusWindow.
const char* const kTargets[] = {
    "StartDeskTimer", "AssetEditWindow", "AssetRepairWindow", "AssetDeleteWindow", "DepreciationWindow",
    "AssetLoanRecordsWindow", "CopyAsset", "OpenAssetTransfer", "OpenAssetEditor", "OpenAssetLoan",
    "OpenAssetDisposal", "打印选中的资产卡片(小)", "OtherReceiptWindow", "OtherIssueWindow", "StockStatusWaitWindow",
    "StockStatusWindow", "EmployeeManagerWindow", "GoodsManagerWindow", "FlowDesignerWindow"};

void registerStandIns()
{
    for (const char* target : kTargets) {
        const QString name = QString::fromUtf8(target);
        RegisterWindow(name, [name] {
            if (gOpened)
                *gOpened << name;
        });
    }
}

// Opens a fresh main window for a user with five rights and records what it opens, what it asks
// and whether it ends the program.
class AssetMainWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rights are numbers joined by "$": this user holds 11, 15, 18, 29 and 34, so a command
        // that needs 39 is refused. setRights rewrites the same row.
        ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 职位, 权限) VALUES (?, ?, ?, ?)"),
                                        {QStringLiteral("1000003"), QStringLiteral("李四"), QStringLiteral("资产管理员"),
                                         QStringLiteral("11$15$18$29$34")}));
        gCurrentUser.用户 = {QStringLiteral("1000003"), QStringLiteral("李四")};
        // Replaces the real program end by a note of the exit code; endedWith stays at -1 as long
        // as no end was requested.
        SetProgramEndAction([this](int code) { endedWith = code; });
        gOpened = &opened;
        registerStandIns();
        RegisterAssetMainWindow();
        ASSERT_TRUE(OpenWindow(QStringLiteral("AssetMainWindow")));
        window = static_cast<AssetMainWindow*>(WindowLoader::findOpen(QStringLiteral("AssetMainWindow")));
        ASSERT_TRUE(window);
        // Drops whatever the opening itself recorded, so that the isEmpty checks see only commands
        // the test triggered.
        opened.clear();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        gOpened = nullptr;
    }

    // Changes the stored rights while the window is open. The next command already obeys them,
    // with no new login or reopening. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void setRights(const QString& rights)
    {
        ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = ? WHERE 编号 = ?"),
                                        {rights, QStringLiteral("1000003")}));
    }

    // Two assets; the current row is chosen by each test.
    void fillAssetList()
    {
        // The leading tab leaves column 0 empty, so the number is in column 1 and the name in
        // column 2. Row 0 holds the captions, ZC0001 is row 1 and ZC0002 row 2.
        FlexGrid* grid = gAssetListGrid;
        grid->setFormatString(QStringLiteral("|资产编号|资产名称|状态"));
        grid->AddItem(QStringLiteral("\tZC0001\t打印机\t正常"));
        grid->AddItem(QStringLiteral("\tZC0002\t投影仪\t正常"));
    }

    // Turns null when the window is destroyed, which lets the exit test prove that a refused exit
    // kept it alive.
    QPointer<AssetMainWindow> window;
    QStringList opened;
    int endedWith = -1;
};

} // namespace

TEST_P(AssetMainWindowTest, ShowsTheMenusOfTheCommandTable)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("固定资产管理系统"));
    EXPECT_EQ(gAssetListGrid, window->资产列表);
    QStringList titles;
    for (QAction* action : window->菜单栏->actions())
        if (action->isVisible())
            titles << action->text();
    EXPECT_EQ(titles, (QStringList{"系统管理", "视图", "基础数据", "资产管理", "仓库管理", "数据管理", "报表中心",
                                   "测试菜单", "辅助工具", "帮助 "}));
    // The document-type flow commands sit in a menu that is never shown.
    ASSERT_TRUE(window->menu(QStringLiteral("R流程管理")));
    EXPECT_FALSE(window->menu(QStringLiteral("R流程管理"))->menuAction()->isVisible());
    QStringList view;
    for (QAction* action : window->menu(QStringLiteral("视图"))->actions())
        view << action->text();
    EXPECT_EQ(view, (QStringList{"设置不滚动列", "设置可视列", "设置列表色彩"}));
    // The title of the help menu ends in a space, so the path has two spaces before ">": one from
    // the title and one from the separator.
    ASSERT_TRUE(window->menuItem(QStringLiteral("帮助  > 关于软件")));
}

TEST_P(AssetMainWindowTest, MenuCommandsCheckTheirRights)
{
    window->menuItem(QStringLiteral("基础数据 > 部门员工"))->trigger();  // right 39: refused
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
    EXPECT_EQ(boxes.shown().at(0).flags, 64);

    window->menuItem(QStringLiteral("仓库管理 > 物品入库"))->trigger();  // right 29: held
    window->menuItem(QStringLiteral("系统管理 > 流程管理"))->trigger();  // no right
    EXPECT_EQ(opened, (QStringList{"OtherReceiptWindow", "FlowDesignerWindow"}));
    // Still the single refusal from the first command: the granted one and the one without a right
    // brought no box.
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_P(AssetMainWindowTest, ToolbarButtonsDispatchByCaption)
{
    // The user holds 11, 15, 18, 29 and 34.
    struct Case {
        bool assetBar;
        const char* caption;
        QStringList opens;
        // Separates two kinds of empty result: a refused click shows one box, while 帮助, 拆分, 查找 and
        // 物品导购 record no target and show no box either.
        bool refused;
    };
    const std::vector<Case> cases = {
        {true, "增加", {"AssetEditWindow"}, false},
        {true, "折旧", {}, true},
        {true, "归还", {}, true},
        {true, "复制", {"CopyAsset"}, false},
        {true, "修改", {"OpenAssetEditor"}, false},
        {true, "借出", {"OpenAssetLoan"}, false},
        {true, "调拨", {"OpenAssetTransfer"}, false},
        {true, "清理", {"OpenAssetDisposal"}, false},
        {true, "打印", {"打印选中的资产卡片(小)"}, false},
        {true, "帮助", {}, false},
        {true, "拆分", {}, false},
        {true, "查找", {}, false},
        {false, "物品入库", {"OtherReceiptWindow"}, false},
        {false, "物品出库", {}, true},
        {false, "查看库存", {"StockStatusWaitWindow", "StockStatusWindow"}, false},
        {false, "物品导购", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        opened.clear();
        // The boxes pile up over the whole loop, so each case is judged by the difference to this
        // count.
        const int shownBefore = static_cast<int>(boxes.shown().size());
        ToolBar* bar = c.assetBar ? window->工具条1 : window->工具条2;
        QToolButton* button = AssetMainWindow::toolbarButton(bar, QString::fromUtf8(c.caption));
        ASSERT_TRUE(button);
        button->click();
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(static_cast<int>(boxes.shown().size()) - shownBefore, c.refused ? 1 : 0);
    }
    // Separators are buttons without a caption.
    window->DispatchAssetToolbar(0);
    window->DispatchWarehouseFunction(0);
    // A number beyond the buttons must be ignored as quietly as a separator.
    window->DispatchAssetToolbar(999);
    // No clear is needed before these calls, since the last case in the table leaves the list
    // empty.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(AssetMainWindowTest, RepairNeedsTheRightAndACurrentRow)
{
    fillAssetList();
    // Row 0 is the caption row and counts as no current asset: the command ends without a box and
    // without opening anything.
    gAssetListGrid->setRow(0);
    window->超级按钮1->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());

    gAssetListGrid->setRow(2);
    // The button, the menu item and the toolbar button 维修 are three ways to the same command, and
    // each is used once here.
    window->menuItem(QStringLiteral("资产管理 > 资产维修"))->trigger();
    EXPECT_EQ(opened, QStringList{"AssetRepairWindow"});
    EXPECT_EQ(gRepairAssetNo, QStringLiteral("ZC0002"));

    opened.clear();
    // Emptied so that the check below proves a refused command does not hand over an asset number;
    // otherwise ZC0002 would still be there.
    gRepairAssetNo.clear();
    setRights(QStringLiteral("11"));
    AssetMainWindow::toolbarButton(window->工具条1, QStringLiteral("维修"))->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(gRepairAssetNo.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
}

TEST_P(AssetMainWindowTest, DeleteHandsTheCurrentAssetAndRow)
{
    QToolButton* deleteButton = AssetMainWindow::toolbarButton(window->工具条1, QStringLiteral("删除"));
    deleteButton->click();  // empty list
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());

    fillAssetList();
    gAssetListGrid->setRow(2);
    deleteButton->click();
    EXPECT_EQ(opened, QStringList{"AssetDeleteWindow"});
    EXPECT_EQ(gDeletionAsset.资产编号, QStringLiteral("ZC0002"));
    EXPECT_EQ(gDeletionAsset.资产名称, QStringLiteral("投影仪"));
    // The grid row travels along with the number and name, so both globals must describe the same
    // line of the list.
    EXPECT_EQ(gDeleteAssetRow, 2);

    opened.clear();
    setRights(QStringLiteral("11"));
    deleteButton->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
}

// Closing the window and the 退出 button ask the same question. Answers are queued before the action
// because the box is answered while the action is still running.
TEST_P(AssetMainWindowTest, ExitAsksAndEndsOnlyOnYes)
{
    boxes.answer(MessageBoxService::No);
    window->close();
    boxes.answer(MessageBoxService::No);
    AssetMainWindow::toolbarButton(window->工具条1, QStringLiteral("退出"))->click();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isClosing());
    EXPECT_EQ(endedWith, -1);

    boxes.answer(MessageBoxService::Yes);
    AssetMainWindow::toolbarButton(window->工具条1, QStringLiteral("退出"))->click();
    EXPECT_EQ(endedWith, 0);
    // Two refusals and one consent make three questions.
    ASSERT_EQ(boxes.shown().size(), 3u);
    for (const auto& shown : boxes.shown()) {
        EXPECT_EQ(shown.text, QStringLiteral("即将退出固定资产管理系统,是否允许该操作继续执行?"));
        EXPECT_EQ(shown.flags, 36);
        EXPECT_TRUE(shown.title.isEmpty());
    }
    EXPECT_TRUE(QueryColumn(gConnection, QStringLiteral("SELECT 操作事件 FROM 系统日志")).isEmpty());
}

// gSuppressTreeToggle works once: the next expansion is undone and resets it to 0, whichever node
// it hits. After that the nodes open and close normally.
TEST_P(AssetMainWindowTest, TreeChoiceWithChildrenCancelsOneToggle)
{
    TreeBox* tree = window->树型框1;
    QTreeWidgetItem* parent = tree->addNode(nullptr, QStringLiteral("电子设备"), 1, 1);
    tree->addNode(parent, QStringLiteral("电脑"), 1, 2);
    QTreeWidgetItem* other = tree->addNode(nullptr, QStringLiteral("家具"), 1, 3);
    tree->addNode(other, QStringLiteral("桌椅"), 1, 4);

    gSuppressTreeToggle = 1;
    other->setExpanded(true);  // another node: still the one cancelled
    EXPECT_FALSE(other->isExpanded());
    EXPECT_EQ(gSuppressTreeToggle, 0);
    parent->setExpanded(true);
    EXPECT_TRUE(parent->isExpanded());
    parent->setExpanded(false);
    EXPECT_FALSE(parent->isExpanded());
}

TEST_P(AssetMainWindowTest, DateBoxMarksALoadedRowChangedOnlyWhenTheDateChanges)
{
    // Row states: 0 loaded, 1 new, 3 changed.
    FlexGrid* grid = window->配件表格;
    grid->setFormatString(QStringLiteral("|配件名称|入帐日期"));
    grid->AddItem(QStringLiteral("\t内存条\t2024-03-05"));
    grid->AddItem(QStringLiteral("\t硬盘\t"));
    // Row 1 plays a loaded row with a date, row 2 a new row whose date is still empty.
    grid->setRowData(1, 0);
    grid->setRowData(2, 1);
    // The commit writes to the selected cell, here the date column of row 1.
    grid->Select(1, 2);
    window->日期框1->show();

    // The same date as in the cell: the row stays at 0, yet the box is hidden and the column width
    // is set.
    window->CommitAccessoryDate(QDate(2024, 3, 5));
    EXPECT_EQ(grid->RowData(1).toInt(), 0);
    EXPECT_FALSE(window->日期框1->isVisibleTo(window));
    EXPECT_EQ(grid->ColWidth(2), 1080);

    window->日期框1->show();
    window->CommitAccessoryDate(QDate(2024, 4, 1));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("2024-04-01"));
    // Only a real change moves the state from 0 to 3.
    EXPECT_EQ(grid->RowData(1).toInt(), 3);
    EXPECT_FALSE(window->日期框1->isVisibleTo(window));

    grid->Select(2, 2);
    window->CommitAccessoryDate(QDate(2024, 4, 2));
    EXPECT_EQ(grid->RowData(2).toInt(), 1);  // a new row stays new
}

TEST_P(AssetMainWindowTest, DateBoxDisappearsWhenItLosesTheFocus)
{
    // Focus is granted only in the active window, and the focus events arrive through the event
    // loop. The assertion on hasFocus keeps the test from passing without a real loss of focus.
    QApplication::setActiveWindow(window);
    window->日期框1->show();
    window->日期框1->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window->日期框1->hasFocus());
    window->树型框1->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(window->日期框1->isVisibleTo(window));
}

SK_INSTANTIATE_BACKENDS(AssetMainWindowTest);

// Does not build on the other fixture because the settings must be in place before the window
// opens, and that one opens it in SetUp.
class AssetListOptions : public ProgramTest {};

TEST_P(AssetListOptions, RefilledListTakesTheSavedOptions)
{
    ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config/Visible"), QStringLiteral("Col"),
                                 QStringLiteral("[$资产编号]")));
    gGridColors = kDefaultGridColors;
    gFixedColumnsSetting = QStringLiteral("2");
    OpenAssetMainWindow();
    Window* window = WindowLoader::findOpen(QStringLiteral("AssetMainWindow"));
    ASSERT_TRUE(window && gAssetListGrid);
    EXPECT_EQ(gAssetListGrid->BackColorSel(), kDefaultGridColors.backColorSel);
    EXPECT_EQ(gAssetListGrid->BackColorAlternate(), kDefaultGridColors.backColorAlternate);
    EXPECT_EQ(gAssetListGrid->FrozenCols(), 2);

    // The grid is bound to this local recordset, so it is detached at the end of the test, before
    // the recordset goes out of scope.
    Recordset rs(&gConnection);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 'ZC0001' AS 资产编号, '打印机' AS 资产名称, '正常' AS 状态")));
    gAssetListGrid->setDataSource(&rs);
    ASSERT_EQ(gAssetListGrid->TextMatrix(0, 1), QStringLiteral("资产编号"));
    std::set<int> hidden;
    for (int col = 0; col < gAssetListGrid->Cols(); ++col)
        if (gAssetListGrid->ColHidden(col))
            hidden.insert(col);
    // Only 资产编号 is saved as visible, so columns 2 and 3 are hidden. Column 0 has no field and
    // stays shown.
    EXPECT_EQ(hidden, (std::set<int>{2, 3}));
    gAssetListGrid->setDataSource(nullptr);
}

SK_INSTANTIATE_BACKENDS(AssetListOptions);

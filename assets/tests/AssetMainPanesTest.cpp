/*
 * Drives the main asset window as a user would: choosing tree nodes, selecting and double-clicking
 * rows, and using menus and tool buttons. SetUp creates four assets, copies the report templates
 * and registers the windows; openWindow then opens the main window and sends the activation that
 * fills the tree and status bar. Tests read results from the grid, the property pane, the status
 * bar and the recorded message boxes, and catch reports through a preview handler. Globals link
 * the parts, such as the flag for repeating the last tree filter and the number of the asset being
 * edited.
 */
#include "assets/Assets.h"
#include "assets/AssetEditWindow.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "assets/tests/AssetsFixture.h"
#include "testsupport/GridClicks.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "core/ReadableColumns.h"
#include "core/WindowRegistry.h"

namespace {

// Points to the running test's list of opened windows. The registered recorder captures nothing
// and may stay registered after a test ends, so it reaches the list through this pointer and does
// nothing while it is null.
QStringList* gOpened = nullptr;

class AssetMainPanesTest : public AssetsTest {
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 状态 0 rows A1 and A3, 1 row A2, a deleted A4.
        addAsset({.no = "A1", .goods = "13000010", .department = "30001", .state = 0, .quantity = "2.5"});
        addAsset({.no = "A2", .goods = "13000011", .department = "30002", .state = 1});
        addAsset({.no = "A3", .goods = "13000012", .department = "30004", .company = "20002", .state = 0});
        addAsset({.no = "A4", .goods = "13000010", .department = "30001", .state = 2});
        // QFile::copy does not create directories, so the folder must come first. The tests work
        // on copies because one of them deletes a template, which must not touch the source tree.
        QDir().mkpath(folder.file(QStringLiteral("Reports")));
        for (const char* name : {"Card.json", "Cardmini.json"})
            QFile::copy(QStringLiteral(SK_SOURCE_DIR "/Reports/") + QString::fromUtf8(name),
                        folder.file(QStringLiteral("Reports/")) + QString::fromUtf8(name));
        gOpened = &opened;
        // The recorder below goes in after the program's own registrations; the double-click test
        // relies on it being what AssetEditWindow then opens.
        RegisterAssetMainWindow();
        RegisterAssetWindows();
        // The double click opens the editor by name; the test only records it.
        RegisterWindow(QStringLiteral("AssetEditWindow"), [] {
            if (gOpened)
                *gOpened << QStringLiteral("AssetEditWindow");
        });
        // The first value is expected as text colour and the second as background of the rows in
        // state 0.
        gGridColors = {255, 16709118, 16772829, 11337727};
    }

    // The preview handler may hold references to local variables of a test body that has already
    // ended, and gOpened points into this fixture, so both are cleared before the next test.
    void TearDown() override
    {
        AssetsTest::TearDown();
        ReportOutput::setPreviewHandler({});
        gOpened = nullptr;
    }

    // Has to run before the helpers below, which use the grid and tree set here. A failed ASSERT
    // leaves only this function, not the calling test.
    void openWindow()
    {
        ASSERT_TRUE(OpenWindow(QStringLiteral("AssetMainWindow")));
        window = static_cast<AssetMainWindow*>(WindowLoader::findOpen(QStringLiteral("AssetMainWindow")));
        ASSERT_TRUE(window);
        // Sent by hand so that the first activation does not depend on the window system.
        // sendEvent returns after the event is handled, so the tree is already filled when the
        // test goes on.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
        grid = window->资产列表;
        tree = window->树型框1;
    }

    // Asset numbers in display order, without the header row 0 and without group rows.
    QStringList listed() const
    {
        QStringList numbers;
        for (int row = 1; row < grid->Rows(); ++row)
            if (!grid->IsSubtotal(row))
                numbers << grid->TextMatrix(row, 1);
        return numbers;
    }
    QStringList listedSorted() const
    {
        QStringList numbers = listed();
        numbers.sort();
        return numbers;
    }

    // Returns the first node in flat order with exactly this text, or -1. Where two branches hold
    // the same name, the earlier one wins.
    int nodeNamed(const QString& text) const
    {
        for (int i = 0; i < tree->nodeCount(); ++i)
            if (tree->node(i)->text(0) == text)
                return i;
        return -1;
    }
    void choose(const char* text)
    {
        const int at = nodeNamed(QString::fromUtf8(text));
        ASSERT_GE(at, 0) << text;
        // Moving the current position is what triggers the filter; no click is simulated.
        tree->setCurrentPosition(at);
    }

    void doubleClickRow(int row)
    {
        // Makes the row current before the click, since the commands work on the current row.
        grid->setRow(row);
        DoubleClickGridRow(*grid, row, 1);
    }

    // Turns null if the window is destroyed. The grid and tree pointers belong to the window and
    // do not, so they are valid only while it is open.
    QPointer<AssetMainWindow> window;
    FlexGrid* grid = nullptr;
    TreeBox* tree = nullptr;
    QStringList opened;
};

TEST_P(AssetMainPanesTest, CreationListsPaneAndCounter)
{
    openWindow();
    EXPECT_EQ(listedSorted(), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(grid->SelectionMode(), FlexGrid::SelectionListBox);
    EXPECT_TRUE(grid->ColHidden(grid->ColIndex(QStringLiteral("状态"))));
    // Three rows and the sum of their quantities: 2.5 for A1 plus 1 each for A2 and A3. The
    // deleted A4 counts in neither.
    EXPECT_EQ(window->状态条1->partText(1), QStringLiteral("当前显示资产数量:3/4.5"));

    // 状态 0 rows in the highlight colours, others not.
    for (int row = 1; row < grid->Rows(); ++row) {
        SCOPED_TRACE(grid->TextMatrix(row, 1).toStdString());
        // Column 22 is the hidden 状态, whose text stays readable. A colour of -1 means that the
        // cell has none of its own.
        const bool highlighted = grid->TextMatrix(row, 22) == QLatin1String("0");
        EXPECT_EQ(grid->CellForeColor(row, 1), highlighted ? 255 : -1);
        EXPECT_EQ(grid->CellBackColor(row, 21), highlighted ? 16709118 : -1);
    }

    // The pane shows the current row field by field.
    ASSERT_TRUE(gAssetPropertyGrid);
    EXPECT_TRUE(window->外形框2->isVisibleTo(window));
    EXPECT_EQ(gAssetPropertyGrid->Rows(), 22);
    EXPECT_EQ(gAssetPropertyGrid->TextMatrix(0, 1), QStringLiteral("项目内容"));
    EXPECT_EQ(gAssetPropertyGrid->TextMatrix(3, 0), QStringLiteral("资产编号"));
    EXPECT_EQ(grid->Row(), 1);
    const int second = 2;
    grid->setRow(second);
    // The pane has its own field order, so list column 1 appears in row 3, column 2 in row 5 and
    // column 4 in row 13. Changing the current row is enough to refresh it.
    EXPECT_EQ(gAssetPropertyGrid->TextMatrix(3, 1), grid->TextMatrix(second, 1));
    EXPECT_EQ(gAssetPropertyGrid->TextMatrix(5, 1), grid->TextMatrix(second, 2));   // 资产名称
    EXPECT_EQ(gAssetPropertyGrid->TextMatrix(13, 1), grid->TextMatrix(second, 4));  // 使用部门
}

// A number typed longer than the ones the program gives, up to what the
// register keeps, shows whole in the property pane, which stays inside the
// window beside a list still of use.
TEST_P(AssetMainPanesTest, ThePropertyPaneHoldsALongAssetNumberWhole)
{
    const QString number = QStringLiteral("GDZC2026000001-XYZ-2026-12-0001");
    addAsset({.no = "GDZC2026000001-XYZ-2026-12-0001", .goods = "13000010", .department = "30001", .state = 0});
    openWindow();
    int row = 1;
    while (row < grid->Rows() && grid->TextMatrix(row, 1) != number)
        ++row;
    // The search stops at Rows() when the number is not listed, and this catches that case.
    ASSERT_LT(row, grid->Rows());
    grid->setRow(row);
    ASSERT_TRUE(gAssetPropertyGrid);
    ASSERT_EQ(gAssetPropertyGrid->TextMatrix(3, 1), number);
    QTableView* view = gAssetPropertyGrid->view();
    ASSERT_TRUE(view);
    const int needed = PixelsToShowWhole(*gAssetPropertyGrid, 1);
    // Guards the next check: a measured width smaller than the bare text would let a pane that is
    // too narrow pass.
    EXPECT_GE(needed, view->fontMetrics().horizontalAdvance(number));
    // The room left for the second column is the visible width less the first column.
    EXPECT_GE(view->viewport()->width() - view->columnWidth(0), needed);
    // QRect::right() is the last pixel inside, not one past it: a pane ending flush in an area
    // 1000 wide has right() 999.
    EXPECT_LE(window->外形框2->geometry().right(), window->客户区->width() - 1);
    EXPECT_GE(window->资产列表->parentWidget()->width(), 300);
}

TEST_P(AssetMainPanesTest, FirstActivationFillsTheTreeAndStatusBar)
{
    openWindow();
    EXPECT_EQ(tree->node(0)->text(0), QStringLiteral("固定资产"));
    QStringList branches;
    for (int i = 0; i < tree->node(0)->childCount(); ++i)
        branches << tree->node(0)->child(i)->text(0);
    EXPECT_EQ(branches, (QStringList{"资产类别", "资产来源", "公司部门", "使用情况", "存放地点", "使用人员"}));
    const int department = nodeNamed(QStringLiteral("研发组"));
    ASSERT_GE(department, 0);
    // Departments nest under their parent department instead of all hanging directly below the
    // company.
    EXPECT_EQ(tree->node(department)->parent()->text(0), QStringLiteral("技术部"));
    EXPECT_EQ(window->状态条1->partText(0), QStringLiteral("单位:总公司"));
    EXPECT_EQ(window->状态条1->partText(2), QStringLiteral("操作员:管理员"));
    EXPECT_TRUE(window->状态条1->partText(3).startsWith(QStringLiteral("当前日期:")));
}

TEST_P(AssetMainPanesTest, ChoosingNodesFiltersAndRefreshRepeatsTheLastNode)
{
    openWindow();
    // A refresh before any choice gives the root list.
    gReuseAssetTreeNode = true;
    // The flag works once: QueryAssetList clears it, so it has to be set again before the next
    // refresh that should repeat a node.
    QueryAssetList();
    EXPECT_FALSE(gReuseAssetTreeNode);
    EXPECT_EQ(listedSorted(), (QStringList{"A1", "A2", "A3"}));

    choose("财务部");
    // A4 is in the same department but deleted, so the tree filter keeps the state rule of the
    // full list.
    EXPECT_EQ(listed(), QStringList{"A1"});

    // Branch items and "未知" groups leave the list as it was.
    choose("公司部门");
    EXPECT_EQ(listed(), QStringList{"A1"});
    tree->addNodeAt(0, QStringLiteral("未知资产类别"), 12, 10000);
    choose("未知资产类别");
    EXPECT_EQ(listed(), QStringList{"A1"});

    // A save elsewhere asks for the last filtered node again.
    addAsset({.no = "A5", .department = "30001"});
    gReuseAssetTreeNode = true;
    QueryAssetList();
    // The tree now stands on 未知资产类别, yet the refresh repeats 财务部. What counts is the last node
    // that filtered the list, not the current position.
    EXPECT_EQ(listedSorted(), (QStringList{"A1", "A5"}));

    // Choosing the root shows everything again.
    tree->setCurrentPosition(0);
    EXPECT_EQ(listedSorted(), (QStringList{"A1", "A2", "A3", "A5"}));
}

TEST_P(AssetMainPanesTest, ChoosingANodeWithChildrenCancelsOneToggle)
{
    openWindow();
    choose("技术部");
    EXPECT_EQ(listedSorted(), QStringList{"A2"});
    EXPECT_EQ(gSuppressTreeToggle, 1);
    // Reset by hand because no toggle follows in this test. The refresh below repeats the same
    // node without a click in the tree, so it must not arm the counter again, or a later toggle by
    // the user would be swallowed.
    gSuppressTreeToggle = 0;
    gReuseAssetTreeNode = true;
    QueryAssetList();
    EXPECT_EQ(gSuppressTreeToggle, 0);
}

TEST_P(AssetMainPanesTest, CardsOfSelectedRowsBindExactlyThoseNumbers)
{
    addAsset({.no = "A6", .department = "30001"});
    addAsset({.no = "A7", .department = "30001"});
    openWindow();
    // -1 shows that the handler never ran; a report without records would give 0.
    int records = -1;
    QStringList printed;
    QString company;
    ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        records = report.records().recordCount();
        for (int r = 0; r < records; ++r)
            printed << report.records().value(r, QStringLiteral("资产编号")).toString();
        company = report.parameterText(QStringLiteral("单位名称"));
    });

    // Nothing selected: no card, no message.
    grid->view()->selectionModel()->clearSelection();
    // The list opens with row 1 selected, which is why the selection is cleared first.
    PrintCheckedAssetCards(1);
    EXPECT_EQ(records, -1);

    QStringList chosen;
    grid->Select(1, 1);
    // Row 2 is left out so that printing the whole range from first to last would be noticed.
    for (int row : {1, 3, 4}) {
        // The model does not count the header, so grid row 3 is model row 2. Select without Clear
        // adds to the rows already chosen.
        grid->view()->selectionModel()->select(grid->view()->model()->index(row - 1, 1),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        chosen << grid->TextMatrix(row, 1);
    }
    ASSERT_EQ(grid->selectedRowList(), (std::vector<int>{1, 3, 4}));
    PrintCheckedAssetCards(2);
    EXPECT_EQ(records, 3);
    printed.sort();
    chosen.sort();
    // The same numbers and not just the same count, so a card for the unselected row 2 would fail
    // here.
    EXPECT_EQ(printed, chosen);
    EXPECT_EQ(company, QStringLiteral("总公司"));
    EXPECT_TRUE(boxes.texts().isEmpty());

    // The toolbar's 打印 prints the small cards of the same rows.
    records = -1;
    AssetMainWindow::toolbarButton(window->工具条1, QStringLiteral("打印"))->click();
    EXPECT_EQ(records, 3);
}

// The row the list shows as chosen when it opens is the one 打印 prints.
TEST_P(AssetMainPanesTest, TheRowShownChosenAtStartIsTheOneCommandsActOn)
{
    openWindow();
    QStringList printed;
    ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        for (int r = 0; r < report.records().recordCount(); ++r)
            printed << report.records().value(r, QStringLiteral("资产编号")).toString();
    });
    ASSERT_GE(grid->Rows(), 2);
    EXPECT_EQ(grid->Row(), 1);
    // Printing goes by the selection, not by the current row, so both have to point to row 1 from
    // the start.
    EXPECT_EQ(grid->selectedRowList(), (std::vector<int>{1}));
    AssetMainWindow::toolbarButton(window->工具条1, QStringLiteral("打印"))->click();
    EXPECT_EQ(printed, QStringList{grid->TextMatrix(1, 1)});
}

TEST_P(AssetMainPanesTest, AllCardsIncludeEveryStateAndAMissingTemplateIsTold)
{
    openWindow();
    QStringList printed;
    ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        for (int r = 0; r < report.records().recordCount(); ++r)
            printed << report.records().value(r, QStringLiteral("资产编号")).toString();
    });
    window->menuItem(QStringLiteral("报表中心 > 打印全部资产档案卡(大)"))->trigger();
    printed.sort();
    // Unlike the list on screen, the full card print includes the deleted A4.
    EXPECT_EQ(printed, (QStringList{"A1", "A2", "A3", "A4"}));

    printed.clear();
    ASSERT_TRUE(QFile::remove(AssetCardTemplatePath(2)));
    PrintAllAssetCards(2);
    EXPECT_TRUE(printed.isEmpty());
    // One message and no preview; the size is checked first because at(0) needs an entry.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("无法打开报表模板:")));
}

TEST_P(AssetMainPanesTest, GroupRowsAreNoAssetsAndTheNextQueryShowsPlainRows)
{
    addAsset({.no = "A6", .goods = "13000010", .department = "30001"});
    openWindow();
    // Turns any card printed from a group row into a failure of the test.
    ReportOutput::setPreviewHandler([](Report&, QWidget*) { FAIL() << "no card for a group row"; });
    window->menuItem(QStringLiteral("测试菜单 > 分组测试"))->trigger();
    int groupRow = -1;
    for (int row = 1; row < grid->Rows(); ++row)
        if (grid->IsSubtotal(row)) {
            groupRow = row;
            break;
        }
    // A group row stands above its members, so the first one follows the header directly.
    ASSERT_EQ(groupRow, 1);
    // Sorted by name: 办公桌, 打印机 ×2, 笔记本 in the generic order; one group row per name.
    EXPECT_EQ(grid->Rows() - 1, 4 + 3);
    // The three group rows add neither to the count nor to the sum: 4 assets with 2.5 + 1 + 1 + 1
    // = 5.5.
    EXPECT_EQ(window->状态条1->partText(1), QStringLiteral("当前显示资产数量:4/5.5"));

    grid->setRow(groupRow);
    EXPECT_TRUE(GetCurrentAssetRow().资产编号.isEmpty());
    doubleClickRow(groupRow);
    EXPECT_TRUE(opened.isEmpty());
    grid->Select(groupRow, 1);
    PrintCheckedAssetCards(1);

    RemoveAssetRow(QStringLiteral("A6"));
    EXPECT_FALSE(listed().contains(QStringLiteral("A6")));
    // The counter follows the removal without a new query: 4 - 1 = 3 and 5.5 - 1 = 4.5.
    EXPECT_EQ(window->状态条1->partText(1), QStringLiteral("当前显示资产数量:3/4.5"));

    // Choosing a tree node shows plain rows again.
    tree->setCurrentPosition(0);
    for (int row = 1; row < grid->Rows(); ++row)
        EXPECT_FALSE(grid->IsSubtotal(row));
    // A6 is back, since RemoveAssetRow took it out of the grid only and the new query reads it
    // from the database again.
    EXPECT_EQ(grid->Rows() - 1, 4);
}

TEST_P(AssetMainPanesTest, DoubleClickOpensTheEditorOrSaysItIsBusy)
{
    openWindow();
    doubleClickRow(2);
    EXPECT_EQ(gEditedAssetNo, grid->TextMatrix(2, 1));
    EXPECT_EQ(opened, QStringList{"AssetEditWindow"});

    const QString first = gEditedAssetNo;
    // The recorder opens nothing, so a real editor is loaded here to bring about the busy state.
    auto* editor = new AssetEditWindow;
    WindowLoader::loadModeless(editor);
    opened.clear();
    doubleClickRow(3);
    // The number must not change while an editor is open, as it names the asset being edited
    // there.
    EXPECT_EQ(gEditedAssetNo, first);
    EXPECT_EQ(boxes.texts(), QStringList{"正在修改或添加固定资产,请处理完后再操作!"});
    // The list was cleared before the second double click, so this entry shows that the editor is
    // asked for in the busy case too.
    EXPECT_EQ(opened, QStringList{"AssetEditWindow"});
    editor->forceClose();
}

TEST_P(AssetMainPanesTest, ToolButtonsFollowTheUsersRights)
{
    // The login comes before the window is opened, so that the buttons are set up for this user's
    // rights.
    logInAs(QStringLiteral("1000002"));  // holds only "18"
    openWindow();
    QStringList shown;
    // Both bars are read in turn, so the expected captions are in display order, first bar first.
    for (ToolBar* bar : {window->工具条1, window->工具条2})
        for (int i = 0; i < bar->buttonCount(); ++i)
            if (bar->button(i) && bar->isButtonVisible(i))
                shown << bar->buttonCaption(i);
    // 仓库盘点 and 单据汇总 are named in no pair, so they stay too.
    EXPECT_EQ(shown, (QStringList{"帮助", "维修", "打印", "退出", "仓库盘点", "单据汇总"}));
}

TEST_P(AssetMainPanesTest, TypedLetterJumpsToTheNextNodeOfThatInitial)
{
    openWindow();
    tree->setCurrentPosition(0);
    QTest::keyClick(tree, Qt::Key_C);  // 财务部 (cai), the first node after the root starting with c
    ASSERT_GE(tree->currentPosition(), 0);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("财务部"));
    // A jump by letter filters the list just as choosing the node does.
    EXPECT_EQ(listed(), QStringList{"A1"});
    const int before = tree->currentPosition();
    // False means that no node was found, and the current node then stays where it was.
    EXPECT_FALSE(OnAssetTreeChar(QLatin1Char('Q')));  // no later node starts with q
    EXPECT_EQ(tree->currentPosition(), before);
}

SK_INSTANTIATE_BACKENDS(AssetMainPanesTest);

} // namespace

/*
 * Runs the stocktaking code against a seeded database: first the statement that loads book stock,
 * then the window that lists it in a grid, where counts are typed, kept as a temporary count,
 * loaded back and saved as the new stock. One fixture seeds two warehouses and opens the window; a
 * second builds on it to save and reload drafts. The chosen warehouse and the full-count flag are
 * globals, so tests set them by loading stock or by writing them directly. Box answers are queued
 * before the click that asks, and box texts pile up, so later checks skip the earlier ones.
 */
#include "movements/Stocktaking.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QTreeWidgetItem>

#include <tuple>

#include "movements/StocktakingResultWindow.h"
#include "movements/StocktakingWindow.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "stock/ReviewWindowRegistration.h"
#include "StockQueriesFixture.h"

// Stock of 总仓 (501): 复印纸 batch P1 3 at 2.5 and the empty batch 1 at 2,
// 签字笔 5 at 1, 电风扇 2 at 100, and 1 of a goods item 9999 that is gone.
// 分仓 (502): 复印纸 P1 9 at 2.5, 签字笔 4 at 1, 电风扇 0 at 100.
class StocktakingTest : public StockQueriesTest {
protected:
    void SetUp() override
    {
        StockQueriesTest::SetUp();
        // A skip or a fatal assertion in the base SetUp leaves just that function, so this one has
        // to test for both before it adds stock to a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The columns are warehouse, goods number, batch, quantity and price. Two prices of 1001
        // in 501 give the merged average something to weigh, and the quantity 0 of 2001 in 502
        // gives a sum that cannot be divided by.
        const char* const stock[][5] = {
            {"501", "1001", "P1", "3", "2.5"}, {"501", "1001", "", "1", "2"}, {"501", "1002", "", "5", "1"},
            {"501", "2001", "", "2", "100"},   {"501", "9999", "", "1", "1"}, {"502", "1001", "P1", "9", "2.5"},
            {"502", "1002", "", "4", "1"},     {"502", "2001", "", "0", "100"},
        };
        for (const auto& s : stock)
            addStock(QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]), QString::fromUtf8(s[3]),
                     QString::fromUtf8(s[4]));
    }

    // Opens the window by name and then looks it up among the open ones. The result is null if it
    // did not open, so callers test it before use.
    StocktakingWindow* openStocktaking()
    {
        OpenWindow(QStringLiteral("StocktakingWindow"));
        auto* window = openWindow<StocktakingWindow>(StocktakingWindow::kWindowName);
        if (window) {
            // sendEvent returns after the event is handled, so whatever the window does on
            // activation is finished before the caller gets it, without waiting for the window
            // system to give it the focus.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(window, &activate);
        }
        return window;
    }

    // The grid's rows, the cells of the given captions joined by "|".
    static QStringList gridRows(const FlexGrid& grid, const QStringList& captions)
    {
        QStringList out;
        // Row 0 holds the captions, so a grid without data gives an empty list.
        for (int row = 1; row < grid.Rows(); ++row) {
            QStringList cells;
            for (const QString& caption : captions) {
                // A caption that the grid lacks yields "-" instead of a failure, which keeps the
                // other cells in place. If a caption occurs twice, the last column wins.
                int col = -1;
                for (int c = 0; c < grid.Cols(); ++c)
                    if (grid.TextMatrix(0, c) == caption)
                        col = c;
                cells << (col < 0 ? QStringLiteral("-") : grid.TextMatrix(row, col));
            }
            out << cells.join(u'|');
        }
        return out;
    }
};

TEST_P(StocktakingTest, LoadsListTheBookStockOfEachLayout)
{
    struct Case {
        const char* name;
        StocktakingLoad load;
        QStringList rows;  // 物品编号|物品名称|数量|平均单价|成本[|发票号]
    };
    const QString w501 = QStringLiteral("501");
    const QString w502 = QStringLiteral("502");
    // Merging weighs the average by quantity: 1001 in 501 costs 3 * 2.5 + 1 * 2 = 9.5 for 4
    // pieces, so 2.375; over both warehouses it is 32 / 13 = 2.4615. A sum of 0 pieces has a NULL
    // average but a cost of 0, while goods without a stock row, which a full load adds, have NULL
    // in all three columns. Category codes match exactly: 10 alone lists 1002, and 1001 needs 11
    // as well.
    const std::vector<Case> cases = {
        {"per record, one warehouse", {false, false, w501, {}, {}, {}},
         Texts({"1001|复印纸|1|2|2|", "1001|复印纸|3|2.5|7.5|P1", "1002|签字笔|5|1|5|", "2001|电风扇|2|100|200|",
                "9999|NULL|1|1|1|"})},
        {"merged, one warehouse", {true, false, w501, {}, {}, {}},
         Texts({"1001|复印纸|4|2.375|9.5", "1002|签字笔|5|1|5", "2001|电风扇|2|100|200", "9999|NULL|1|1|1"})},
        {"merged, an item adding up to 0 has no average", {true, false, w502, {}, {}, {}},
         Texts({"1001|复印纸|9|2.5|22.5", "1002|签字笔|4|1|4", "2001|电风扇|0|NULL|0"})},
        {"merged, every warehouse", {true, false, {}, {}, {}, {}},
         Texts({"1001|复印纸|13|2.4615|32", "1002|签字笔|9|1|9", "2001|电风扇|2|100|200", "9999|NULL|1|1|1"})},
        {"full: goods without stock too", {false, true, w501, {}, {}, {}},
         Texts({"1001|复印纸|1|2|2|", "1001|复印纸|3|2.5|7.5|P1", "1002|签字笔|5|1|5|", "2001|电风扇|2|100|200|",
                "3001|打印机|NULL|NULL|NULL|NULL", "9999|NULL|1|1|1|"})},
        {"full merged", {true, true, w501, {}, {}, {}},
         Texts({"1001|复印纸|4|2.375|9.5", "1002|签字笔|5|1|5", "2001|电风扇|2|100|200", "3001|打印机|NULL|NULL|NULL",
                "9999|NULL|1|1|1"})},
        {"full merged, zero sum", {true, true, w502, {}, {}, {}},
         Texts({"1001|复印纸|9|2.5|22.5", "1002|签字笔|4|1|4", "2001|电风扇|0|NULL|0", "3001|打印机|NULL|NULL|NULL"})},
        {"category", {false, false, w501, Texts({"10"}), {}, {}}, Texts({"1002|签字笔|5|1|5|"})},
        {"category with its subcategory", {false, false, w501, Texts({"10", "11"}), {}, {}},
         Texts({"1001|复印纸|1|2|2|", "1001|复印纸|3|2.5|7.5|P1", "1002|签字笔|5|1|5|"})},
        {"full, category", {false, true, w501, Texts({"20"}), {}, {}},
         Texts({"2001|电风扇|2|100|200|", "3001|打印机|NULL|NULL|NULL|NULL"})},
        {"full merged, category, every warehouse", {true, true, {}, Texts({"20"}), {}, {}},
         Texts({"2001|电风扇|2|100|200", "3001|打印机|NULL|NULL|NULL"})},
        {"every warehouse the user may see", {false, false, {}, {}, QStringLiteral("1"), QStringLiteral("1000002")},
         Texts({"1001|复印纸|1|2|2|", "1001|复印纸|3|2.5|7.5|P1", "1002|签字笔|5|1|5|", "2001|电风扇|2|100|200|",
                "9999|NULL|1|1|1|"})},
        {"full merged, every warehouse the user may see", {true, true, {}, {}, {}, QStringLiteral("1000002")},
         Texts({"1001|复印纸|4|2.375|9.5", "1002|签字笔|5|1|5", "2001|电风扇|2|100|200", "3001|打印机|NULL|NULL|NULL",
                "9999|NULL|1|1|1"})},
        {"another company's stock", {false, true, {}, {}, QStringLiteral("2"), QStringLiteral("1000002")},
         Texts({"1001|复印纸|NULL|NULL|NULL|NULL", "1002|签字笔|NULL|NULL|NULL|NULL", "2001|电风扇|NULL|NULL|NULL|NULL",
                "3001|打印机|NULL|NULL|NULL|NULL"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no warehouse given, the last two fields of the load narrow it to a company and to
        // what a user may see: user 1000002 gets the rows of 501 without the 9 pieces in 502. For
        // company 2 a full load still lists the goods, with NULL quantities.
        const StockStatement statement = StocktakingLoadStatement(c.load, conn);
        // The merged layout has no 发票号 column, so naming it in the outer SELECT would make the
        // query fail.
        const QString batch = c.load.merged ? QString() : QStringLiteral(", 发票号");
        // As a subquery the statement is read by column name, whatever else it selects. The
        // two-argument arg() fills both markers in one pass, so a percent sign inside the
        // statement is not taken for a marker.
        EXPECT_EQ(rows(QStringLiteral("SELECT 物品编号, 物品名称, 数量, 平均单价, 成本%1 FROM (%2) t").arg(batch, statement.sql),
                       statement.params),
                  c.rows);
    }
}

// Pre-order numbering: a ticked category takes its descendants with 子类,
// never the categories after it.
TEST_P(StocktakingTest, TickedCategoriesTakeTheirOwnSubtreeOnly)
{
    // Parents are added before their children, so the node list runs 0, 10, 11, 12, 20. The
    // subtree of 11 ends after 12: node 20 comes next in the list but hangs from the root.
    TreeBox tree;
    QTreeWidgetItem* root = tree.addNode(nullptr, QStringLiteral("物品分类"), 0, 0);
    QTreeWidgetItem* office = tree.addNode(root, QStringLiteral("办公用品"), 0, 10);
    QTreeWidgetItem* paper = tree.addNode(office, QStringLiteral("纸张"), 0, 11);
    tree.addNode(paper, QStringLiteral("复印纸类"), 0, 12);
    QTreeWidgetItem* devices = tree.addNode(root, QStringLiteral("电器"), 0, 20);
    // An item of a QTreeWidget has no check box until a check state is set, so the nodes start out
    // explicitly unticked.
    for (int i = 0; i < tree.nodeCount(); ++i)
        tree.node(i)->setCheckState(0, Qt::Unchecked);
    paper->setCheckState(0, Qt::Checked);
    // 12 has no tick of its own and comes in through its ticked parent 11.
    EXPECT_EQ(TickedCategories(tree, true).codes, Texts({"11", "12"}));
    EXPECT_EQ(TickedCategories(tree, true).names, Texts({"纸张", "复印纸类"}));
    EXPECT_EQ(TickedCategories(tree, false).codes, Texts({"11"}));
    office->setCheckState(0, Qt::Checked);
    devices->setCheckState(0, Qt::Checked);
    // 11 is ticked itself and also lies below the ticked 10, yet it is listed once. Without
    // subcategories 12 drops out again.
    EXPECT_EQ(TickedCategories(tree, true).codes, Texts({"10", "11", "12", "20"}));
    EXPECT_EQ(TickedCategories(tree, false).codes, Texts({"10", "11", "20"}));
}

TEST_P(StocktakingTest, WindowLoadsTheChosenWarehouseAndListsItsHistory)
{
    // Two documents of type 6 and one of type 2: the history has to list the first two and leave
    // the third out. The newest comes first, so index 1 is PDD260101001.
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态, 操作时间) VALUES ('PDD260101001', 6, 1, '2026-01-01 10:00:00'), "
                        "('PDD260102001', 6, 1, '2026-01-02 10:00:00'), ('QTC260103001', 2, 1, '2026-01-03 10:00:00')"));
    StocktakingWindow* window = openStocktaking();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Cb_仓库->count(), 1);  // only the warehouse the user may see
    EXPECT_EQ(window->树型框1->node(0)->text(0), QStringLiteral("物品分类"));
    // Loading also writes the chosen warehouse to the global that MayEdit goes by.
    window->LoadStock();
    EXPECT_EQ(gStocktakingWarehouse.编号, QStringLiteral("501"));
    EXPECT_EQ(gridRows(*window->grid(), Texts({"物品编号", "发票号", "数量", "盘点数量"})),
              Texts({"1001||1|", "1001|P1|3|", "1002||5|", "2001||2|", "9999||1|"}));
    window->Chk_历史->setChecked(true);
    EXPECT_EQ(window->Cb_历史盘点->count(), 2);
    EXPECT_EQ(window->Cb_历史盘点->itemText(0), QStringLiteral("2026-01-02(PDD260102001)"));
    int previews = 0;
    // The handler refers to a local counter, so the previous one has to be put back before the
    // test returns. The checks up to that point are EXPECTs, which do not leave the function
    // early.
    const auto previous = ReportOutput::setPreviewHandler([&previews](Report&, QWidget*) { ++previews; });
    // No document is chosen yet, so this call shows the message and previews nothing; the single
    // preview counted below belongs to the second call.
    window->PrintChosenHistory();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择要打印的历史盘点单据！"}));
    window->Cb_历史盘点->setCurrentIndex(1);
    window->PrintChosenHistory();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(logEvents(), Texts({"打印已存盘点单:PDD260101001"}));
    ReportOutput::setPreviewHandler(previous);
}

// MayEdit decides by the column, the two globals and the quantity in the row, so the cases set
// these directly instead of loading stock. Some refusals explain themselves and others are silent:
// without a warehouse, a count or remark brings a message, but a price does not, even in a full
// count.
TEST_P(StocktakingTest, EditingRules)
{
    StocktakingWindow* window = openStocktaking();
    ASSERT_NE(window, nullptr);
    FlexGrid* grid = window->grid();
    struct Case {
        const char* name;
        bool warehouse;
        bool full;
        const char* caption;
        const char* quantity;  // of the row
        bool allowed;
        const char* message;   // "" for none
    };
    const std::vector<Case> cases = {
        {"count", true, false, "盘点数量", "3", true, ""},
        {"remark", true, false, "摘要", "3", true, ""},
        {"goods name", true, true, "物品名称", "", false, ""},
        {"count without a warehouse", false, false, "盘点数量", "3", false,
         "未指定仓库，不能盘点。如需盘点，请选定仓库查询后才能盘点！！"},
        {"remark without a warehouse", false, true, "摘要", "", false,
         "未指定仓库，不能盘点。如需盘点，请选定仓库查询后才能盘点！！"},
        {"price without a warehouse", false, true, "平均单价", "", false, ""},
        {"price outside a full count", true, false, "平均单价", "", false, "只在全盘的时候才能修改！！"},
        {"price of recorded stock", true, true, "平均单价", "3", false,
         "请不要修改已经记录的物品的平均单价，以免数据出现混乱！！"},
        {"price of goods without stock", true, true, "平均单价", "", true, ""},
    };
    grid->setFormatString(QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|发票号|盘点数量|摘要"));
    grid->setRows(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "-1" is how the global says that no warehouse is chosen.
        gStocktakingWarehouse.编号 = c.warehouse ? QStringLiteral("501") : QStringLiteral("-1");
        gStocktakingFullCount = c.full;
        // Column 4 is 数量. Empty means goods without stock, whose price may be entered in a full
        // count; 3 means recorded stock, whose price is fixed.
        grid->setTextMatrix(1, 4, QString::fromUtf8(c.quantity));
        int col = -1;
        for (int i = 0; i < grid->Cols(); ++i)
            if (grid->TextMatrix(0, i) == QString::fromUtf8(c.caption))
                col = i;
        // The texts of earlier cases are still in the list, so the ones shown by this call are cut
        // off from here.
        const size_t shownBefore = boxes.shown().size();
        EXPECT_EQ(window->MayEdit(1, col), c.allowed);
        const QStringList shown = boxes.texts().mid(static_cast<qsizetype>(shownBefore));
        EXPECT_EQ(shown, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

TEST_P(StocktakingTest, KeyJumpsDownToTheNextNameWithThatInitialAndDoesNotWrap)
{
    StocktakingWindow* window = openStocktaking();
    ASSERT_NE(window, nullptr);
    FlexGrid* grid = window->grid();
    grid->setFormatString(QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|发票号|盘点数量|摘要"));
    grid->setRows(5);
    // The initials are F, Q, D and F. The search begins below the current row, so 'F' on row 1
    // goes to row 4 although row 1 matches too.
    const char* names[] = {"复印纸", "签字笔", "电风扇", "风扇罩"};
    for (int row = 1; row <= 4; ++row)
        grid->setTextMatrix(row, 1, QString::fromUtf8(names[row - 1]));
    grid->Select(1, 1);
    window->JumpToInitial('F');
    EXPECT_EQ(grid->Row(), 4);
    window->JumpToInitial('f');
    EXPECT_EQ(grid->Row(), 4);  // nothing below: no wrap
    // Column 8 is 盘点数量. A digit there is the start of a count, so the row stays, while a letter
    // still jumps: 'D' finds 电风扇 in row 3.
    grid->Select(1, 8);
    window->JumpToInitial('2');  // a digit in the count column goes to the cell
    EXPECT_EQ(grid->Row(), 1);
    window->JumpToInitial('D');
    EXPECT_EQ(grid->Row(), 3);
}

// Adds what the draft tests share: a generated grid of a chosen size and a window brought to the
// point where a draft can be saved or loaded. A click on Button_打印历史 saves the draft; Button_保存
// leads to the final count.
class TemporaryCountTest : public StocktakingTest {
protected:
    // A counted grid of `count` rows in the count layout.
    static void fillCount(FlexGrid& grid, int count)
    {
        grid.setFormatString(QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|发票号|盘点数量|摘要"));
        grid.setRows(count + 1);
        for (int row = 1; row <= count; ++row) {
            // Odd rows are counted at one more than the book, and rows divisible by 3 have a
            // remark. Row 3 has count 4 and 备注3, row 4 has neither and row 6 has a remark alone,
            // so empty cells have to survive a round trip as well as filled ones.
            const QStringList cells = {QStringLiteral("G%1").arg(row), QStringLiteral("物品%1").arg(row), QString(),
                                       QStringLiteral("个"), QString::number(row), QStringLiteral("1.5"),
                                       QString::number(row * 1.5), QString(), row % 2 ? QString::number(row + 1) : QString(),
                                       row % 3 ? QString() : QStringLiteral("备注%1").arg(row)};
            for (int col = 0; col < cells.size(); ++col)
                grid.setTextMatrix(row, col, cells[col]);
        }
    }

    // The window opened again with the one temporary count loaded.
    StocktakingWindow* reopenWithTheDraft()
    {
        StocktakingWindow* window = openStocktaking();
        if (!window)
            return nullptr;
        // Ticking the box fills the list of drafts, so it comes before the choice. Index 0 is the
        // wanted draft because the test has stored just one.
        window->Chk_暂存->setChecked(true);
        EXPECT_EQ(window->Cb_临时盘点->count(), 1);
        window->Cb_临时盘点->setCurrentIndex(0);
        window->LoadTemporaryCount();
        return window;
    }

    StocktakingWindow* readyWindow()
    {
        // A draft is saved for a warehouse and a company; without these two steps the save is
        // refused, as NoCompanyOrWarehouseIsRefused shows.
        StocktakingWindow* window = openStocktaking();
        if (window) {
            window->LoadStock();  // chooses the warehouse
            window->Cb_公司->setCurrentIndex(0);
        }
        return window;
    }
};

TEST_P(TemporaryCountTest, FiveThousandRowsAreKeptAndComeBack)
{
    StocktakingWindow* window = readyWindow();
    ASSERT_NE(window, nullptr);
    // The generated rows take the place of the loaded ones, but the warehouse chosen by the load
    // stays 501 and is stored with the draft.
    fillCount(*window->grid(), 5000);
    const QStringList before = gridRows(*window->grid(), StocktakingCountCaptions());
    // The answer has to be queued first, because the click puts the question and acts on the reply
    // before it returns.
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    EXPECT_EQ(boxes.texts(), Texts({"请确认本次盘点是否暂存,继续请点击是。", "临时盘点单保存成功！"}));
    // A successful save closes the window, and settle() lets that finish. From here the old
    // pointer must not be used until it is assigned again.
    ProgramTest::settle();
    EXPECT_EQ(openWindow<StocktakingWindow>(StocktakingWindow::kWindowName), nullptr);
    const QStringList numbers = column(QStringLiteral("SELECT 编号 FROM 临时盘点单据"));
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("保存临时盘点单:") + numbers[0]});
    EXPECT_EQ(rows(QStringLiteral("SELECT 公司编号, 仓库编号 FROM 临时盘点单据")), Texts({"1|501"}));

    window = reopenWithTheDraft();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gStocktakingWarehouse.编号, QStringLiteral("501"));
    const QStringList after = gridRows(*window->grid(), StocktakingCountCaptions());
    ASSERT_EQ(after.size(), 5000);
    EXPECT_EQ(after, before);
}

// A draft of books and counts of more digits than the grid shows keeps
// them whole: stored as loaded or typed, loaded back the same, and the count
// made from it is saved without finding the stock moved.
TEST_P(TemporaryCountTest, FifteenDigitBooksAndCountsComeBackWhole)
{
    // Eleven digits before the point and four after it make 15, the most decimal digits that a
    // double is certain to carry.
    setBook("501", "1001", "P1", "99999999999.9999");
    setBook("501", "1002", "", "1234567890.1234");
    StocktakingWindow* window = readyWindow();
    ASSERT_NE(window, nullptr);
    FlexGrid* grid = window->grid();
    const QStringList captions = StocktakingCountCaptions();
    // The place in the caption list serves as the grid column, which needs the unmerged layout:
    // without 发票号 the count would stand one column further left.
    const int count = static_cast<int>(captions.indexOf(QStringLiteral("盘点数量")));
    for (int row = 1; row < grid->Rows(); ++row)
        if (grid->TextMatrix(row, 0) == QStringLiteral("1002"))
            grid->setTextMatrix(row, count, QStringLiteral("12345678901.2345"));
    // Reads the values through ReadCountRows, because the displayed texts that gridRows returns
    // may have fewer digits and would hide a loss.
    const auto exactGrid = [](const FlexGrid& g) {
        QStringList out;
        for (const CountRow& row : ReadCountRows(g))
            out << QStringList(row.begin(), row.end()).join(u'|');
        return out;
    };
    const QStringList before = exactGrid(*grid);
    // Without this check, two grids that had both lost digits would still compare equal below.
    ASSERT_TRUE(before.join(u'\n').contains(QStringLiteral("|99999999999.9999|")));
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    EXPECT_EQ(boxes.texts(), Texts({"请确认本次盘点是否暂存,继续请点击是。", "临时盘点单保存成功！"}));
    // Rows that were not counted are stored with NULL, not 0, so they stay apart from a count of
    // nothing.
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 物品编号, 数量, 盘点数量 FROM 临时盘点明细 WHERE 物品编号 IN ('1001', '1002') "
                                       "ORDER BY 物品编号, 数量")),
              Texts({"1001|1|NULL", "1001|99999999999.9999|NULL", "1002|1234567890.1234|12345678901.2345"}));
    ProgramTest::settle();

    window = reopenWithTheDraft();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(exactGrid(*window->grid()), before);

    // The click below opens the result window as a modal one and does not return until it closes,
    // so what happens inside it has to be arranged beforehand.
    windows.onModal(QStringLiteral("StocktakingResultWindow"), [this](Window& w) {
        boxes.answer(MessageBoxService::Yes);
        static_cast<StocktakingResultWindow&>(w).Button_保存->click();
    });
    window->Button_保存->click();
    EXPECT_EQ(boxes.texts().mid(2), Texts({"请确认本次盘点是否正确,继续请点击是。", "盘点单据保存成功！"}));
    // Saving makes the count the new book quantity, in place of 1234567890.1234.
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 数量 FROM 库存信息 WHERE 仓库编号 = '501' AND 商品编号 = '1002'")),
              Texts({"12345678901.2345"}));
}

// Books whose cost has more decimals than money holds (1.5 at 0.3333 is
// 0.49995) are listed at the cost as it is stored, so the draft is saved and
// saved again after a reload on either backend.
TEST_P(TemporaryCountTest, CostsOfAwkwardBooksAreListedAsStoredAndTheDraftSavesAgain)
{
    // NULL = '' is not true in SQL, so both sides go through COALESCE to match a row without a
    // batch, whether it is stored as NULL or as empty text.
    for (const auto& [goods, batch, quantity, price] :
         {std::tuple{"1001", "P1", "1.5", "0.3333"}, std::tuple{"1002", "", "1234567890.1234", "0.0001"},
          std::tuple{"2001", "", "-1.5", "0.3333"}})
        exec(QStringLiteral("UPDATE 库存信息 SET 数量 = ?, 单价 = ? WHERE 公司编号 = '1' AND 仓库编号 = '501' "
                            "AND 商品编号 = ? AND COALESCE(发票号, '') = COALESCE(?, '')"),
             {QString::fromUtf8(quantity), QString::fromUtf8(price), QString::fromUtf8(goods), QString::fromUtf8(batch)});
    const QString costs = QStringLiteral("SELECT 物品编号, 发票号, 成本 FROM 临时盘点明细 WHERE 编号 = ? "
                                         "AND 物品编号 IN ('1001', '1002', '2001') ORDER BY 物品编号, COALESCE(发票号, '')");
    // Costs are held to four decimals. 1.5 * 0.3333 = 0.49995 becomes 0.5 and its negative -0.5,
    // so halves go away from zero; 1234567890.1234 * 0.0001 = 123456.78901234 becomes 123456.789.
    // The batchless 1001 is untouched at 1 * 2.
    const QStringList expected = Texts({"1001|NULL|2", "1001|P1|0.5", "1002|NULL|123456.789", "2001|NULL|-0.5"});
    StocktakingWindow* window = readyWindow();
    ASSERT_NE(window, nullptr);
    const QStringList listed = gridRows(*window->grid(), Texts({"物品编号", "发票号", "成本"}));
    EXPECT_TRUE(listed.contains(QStringLiteral("1001|P1|0.5"))) << listed.join(u' ').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("1002||123456.789"))) << listed.join(u' ').toStdString();
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    EXPECT_EQ(boxes.texts(), Texts({"请确认本次盘点是否暂存,继续请点击是。", "临时盘点单保存成功！"}));
    const QStringList first = column(QStringLiteral("SELECT 编号 FROM 临时盘点单据"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(exactRows(costs, {first[0]}), expected);
    ProgramTest::settle();

    window = reopenWithTheDraft();
    ASSERT_NE(window, nullptr);
    // The company is chosen anew in the reopened window, since a save needs one.
    window->Cb_公司->setCurrentIndex(0);
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    EXPECT_EQ(boxes.texts().mid(2), Texts({"请确认本次盘点是否暂存,继续请点击是。", "临时盘点单保存成功！"}));
    // Saving a loaded draft stores it under a new number. Leaving out the first number finds the
    // new draft, whose costs must not have been changed by a second rounding.
    const QStringList second =
        column(QStringLiteral("SELECT 编号 FROM 临时盘点单据 WHERE 编号 <> ?"), {first[0]});
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(exactRows(costs, {second[0]}), expected);
}

TEST_P(TemporaryCountTest, AFailingRowLeavesNothing)
{
    StocktakingWindow* window = readyWindow();
    ASSERT_NE(window, nullptr);
    fillCount(*window->grid(), 5000);
    // Row 4,000 cannot be stored.
    if (onSqlite()) {
        // The row fails deep inside the draft, so empty tables afterwards show that the header and
        // the rows before it are undone together. SQLite takes the trigger body inline, while
        // PostgreSQL needs a function for it.
        exec(QStringLiteral("CREATE TRIGGER 测试故障 BEFORE INSERT ON 临时盘点明细 WHEN NEW.物品编号 = 'G4000' "
                            "BEGIN SELECT RAISE(ABORT, '故障'); END"));
    } else {
        exec(QStringLiteral("CREATE FUNCTION 测试故障() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                            "IF NEW.物品编号 = 'G4000' THEN RAISE EXCEPTION '故障'; END IF; RETURN NEW; END$$"));
        exec(QStringLiteral("CREATE TRIGGER 测试故障 BEFORE INSERT ON 临时盘点明细 FOR EACH ROW EXECUTE FUNCTION 测试故障()"));
    }
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    // Text 0 is the confirmation. value() gives an empty string if the second box is missing, so
    // the check fails instead of reading past the end.
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("保存临时盘点商品信息'物品4000'出错！"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 临时盘点单据")), Texts({"0"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 临时盘点明细")), Texts({"0"}));
    // After a failed save the window stays open with its counts, and no log row is written.
    EXPECT_NE(openWindow<StocktakingWindow>(StocktakingWindow::kWindowName), nullptr);
    EXPECT_TRUE(logEvents().isEmpty());
}

TEST_P(TemporaryCountTest, CellsAreStoredByCaption)
{
    StocktakingWindow* window = readyWindow();
    ASSERT_NE(window, nullptr);
    // Merging drops 发票号, which moves the count from column 8 to 7 and the remark from 9 to 8.
    // Stored by the unmerged positions, the 4 would end up as the batch and the remark as the
    // count.
    window->Chk_合并->setChecked(true);
    window->LoadStock();
    FlexGrid* grid = window->grid();
    ASSERT_EQ(grid->TextMatrix(0, 7), QStringLiteral("盘点数量"));
    // Row 2 is 1002, because both batches of 1001 are merged into row 1.
    grid->setTextMatrix(2, 7, QStringLiteral("4"));
    grid->setTextMatrix(2, 8, QStringLiteral("少一支"));
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 物品编号, 数量, 发票号, 盘点数量, 摘要 FROM 临时盘点明细 WHERE 盘点数量 IS NOT NULL")),
              Texts({"1002|5|NULL|4|少一支"}));
}

TEST_P(TemporaryCountTest, CountThatIsNoNumberIsRefusedOnEitherBackend)
{
    StocktakingWindow* window = readyWindow();
    ASSERT_NE(window, nullptr);
    fillCount(*window->grid(), 3);
    // The second character is the letter O. SQLite by default keeps such text even in a numeric
    // column, so the refusal cannot be left to the column type. Row 1 is valid, yet no header
    // remains.
    window->grid()->setTextMatrix(2, 8, QStringLiteral("1O"));
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("保存临时盘点商品信息'物品2'出错！"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 临时盘点单据")), Texts({"0"}));
}

TEST_P(TemporaryCountTest, NoCompanyOrWarehouseIsRefused)
{
    StocktakingWindow* window = openStocktaking();
    ASSERT_NE(window, nullptr);
    // The question comes before the check for company and warehouse, so it needs an answer even
    // though nothing is saved.
    boxes.answer(MessageBoxService::Yes);
    window->Button_打印历史->click();  // nothing loaded yet
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("未指定公司或仓库，不能保存！"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 临时盘点单据")), Texts({"0"}));
}

// GoogleTest collects the tests of a suite before it runs them, so the StocktakingTest case that
// follows this line is run for the backends too.
SK_INSTANTIATE_BACKENDS(StocktakingTest);
SK_INSTANTIATE_BACKENDS(TemporaryCountTest);

// The document lists open a stocktaking document as its printed list.
TEST_P(StocktakingTest, DocumentListsPrintAStocktakingDocument)
{
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES ('PDD260101001', 6, 1)"));
    exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量, 单价, 发票号, 摘要) "
                        "VALUES ('PDD260101001', '501', '1001', -2, 2.5, 'P1', '破损')"));
    QStringList printed;
    // The records are copied to text inside the handler, while the report is certain to exist. The
    // handler refers to a local list, so it is taken out again right after the call.
    const auto previous = ReportOutput::setPreviewHandler([&printed](Report& report, QWidget*) {
        for (int r = 0; r < report.records().recordCount(); ++r)
            printed << QStringList{report.records().value(r, QStringLiteral("编号")).toString(),
                                   report.records().value(r, QStringLiteral("名称")).toString(),
                                   report.records().value(r, QStringLiteral("盈亏数量")).toString(),
                                   report.records().value(r, QStringLiteral("仓库名称")).toString()}
                           .join(u'|');
    });
    EXPECT_TRUE(OpenReviewWindowForType(QStringLiteral("6"), QStringLiteral("PDD260101001")));
    ReportOutput::setPreviewHandler(previous);
    EXPECT_EQ(printed, Texts({"1001|复印纸|-2|总仓"}));
}

/*
 * Checks what the stock status window lists, finds, prints and passes on, reading the result from
 * the window's report instead of from the screen. The fixture adds stock rows to the shared goods
 * and warehouses, then a test opens the window through the registry and compares the report's
 * records as sorted "goods|batch" texts. Since the user, the database and the message boxes are
 * shared with the window, a test that needs another login sets it before opening.
 */
#include "movements/StockStatusWindow.h"

#include <QLineEdit>

#include "masterdata/GoodsCatalogue.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "core/RightCheck.h"
#include "StockQueriesFixture.h"

class StockStatusTest : public StockQueriesTest {
protected:
    void SetUp() override
    {
        // The base creates the goods, the warehouses and the login that the rows below rely on. A
        // skip or fatal failure there returns only from the base, so it is checked again here.
        StockQueriesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both the name and the initials hold a percent sign, so a search for "%" finds this item
        // alone if it is taken literally, and every item if it acts as a wildcard.
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级) VALUES ('4001', '纯棉100%', 'cm100%', 1, '20')"));
        addStock(QStringLiteral("501"), QStringLiteral("1001"), QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("2.5"));
        addStock(QStringLiteral("501"), QStringLiteral("1001"), QString(), QStringLiteral("0"), QStringLiteral("2"));
        addStock(QStringLiteral("501"), QStringLiteral("1002"), QString(), QStringLiteral("5"), QStringLiteral("1"));
        addStock(QStringLiteral("501"), QStringLiteral("2001"), QString(), QStringLiteral("2"), QStringLiteral("100"));
        addStock(QStringLiteral("501"), QStringLiteral("4001"), QString(), QStringLiteral("1"), QStringLiteral("9"));
        addStock(QStringLiteral("502"), QStringLiteral("1001"), QStringLiteral("P1"), QStringLiteral("9"), QStringLiteral("2.5"));
        installTemplate("Stock_I.json");
    }

    // Opens the waiting notice first, so that a test can tell that loading the list closed it.
    // Returns null if the window did not open, which callers assert on.
    StockStatusWindow* open()
    {
        OpenWindow(QStringLiteral("StockStatusWaitWindow"));
        OpenWindow(QStringLiteral("StockStatusWindow"));
        return openWindow<StockStatusWindow>(StockStatusWindow::kWindowName);
    }

    // 物品编号|发票号 of the listed rows, sorted.
    static QStringList listed(const StockStatusWindow& window)
    {
        // Sorting keeps the checks independent of the report's row order. A row without a batch
        // ends in the bar, as in "1001|".
        QStringList out;
        const ReportRecordset& records = window.report()->records();
        for (int r = 0; r < records.recordCount(); ++r)
            out << records.value(r, QStringLiteral("物品编号")).toString() + u'|'
                       + records.value(r, QStringLiteral("发票号")).toString();
        out.sort();
        return out;
    }

    // Finds the node by the category code it carries, not by its caption; null if no node has it.
    static QTreeWidgetItem* categoryNode(const StockStatusWindow& window, qint64 code)
    {
        for (int i = 0; i < window.树型框1->nodeCount(); ++i)
            if (TreeBox::value(window.树型框1->node(i)) == code)
                return window.树型框1->node(i);
        return nullptr;
    }
};

TEST_P(StockStatusTest, ListsTheVisibleStockRecordsWithZeroRowsAndClosesTheNotice)
{
    StockStatusWindow* window = open();
    ASSERT_NE(window, nullptr);
    // "1001|" is the row with quantity 0. The texts carry no warehouse, so a row leaking in from
    // 502 would show as a second "1001|P1".
    EXPECT_EQ(listed(*window), Texts({"1001|", "1001|P1", "1002|", "2001|", "4001|"}));
    EXPECT_EQ(openWindow<Window>("StockStatusWaitWindow"), nullptr);
    EXPECT_EQ(logEvents(), Texts({"查看了库存状况"}));
    EXPECT_EQ(window->树型框1->node(0)->text(0), QStringLiteral("所有分类"));
}

TEST_P(StockStatusTest, UserWithoutWarehouseRightsSeesNothing)
{
    // This user has no row in 仓库查看权限. The search is tried too, because "纸" would match 1001 for a
    // user who may see 501.
    logIn(QStringLiteral("1000003"), QStringLiteral("李四"), QStringLiteral("34$35"));
    StockStatusWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(listed(*window).isEmpty());
    window->SearchStock(QStringLiteral("纸"));
    EXPECT_TRUE(listed(*window).isEmpty());
}

// A category lists the goods directly in it, not those of its subcategories.
TEST_P(StockStatusTest, CategoryListsItsOwnGoodsOnly)
{
    StockStatusWindow* window = open();
    ASSERT_NE(window, nullptr);
    struct Case {
        qint64 category;
        QStringList rows;
    };
    // 1001 belongs to 11, which lies below 10, so it must be missing under 10. Code 0 brings back
    // all five rows.
    for (const Case& c : {Case{10, Texts({"1002|"})}, Case{11, Texts({"1001|", "1001|P1"})},
                          Case{0, Texts({"1001|", "1001|P1", "1002|", "2001|", "4001|"})}}) {
        SCOPED_TRACE(c.category);
        window->ReloadForCategory(categoryNode(*window, c.category));
        EXPECT_EQ(listed(*window), c.rows);
        EXPECT_EQ(openWindow<Window>("StockStatusWaitWindow"), nullptr);
    }
}

TEST_P(StockStatusTest, SearchByInitialsOrByNameAndLiterally)
{
    StockStatusWindow* window = open();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* typed;
        QStringList rows;
    };
    // Setting the text alone must refresh the list. The cases share one window, so each search
    // must also replace the one before it: "_" finds nothing, and the empty text restores all
    // rows.
    for (const Case& c : {Case{"qz", Texts({"1002|"})}, Case{"QZ", Texts({"1002|"})}, Case{"纸", Texts({"1001|", "1001|P1"})},
                          Case{"复印纸", Texts({"1001|", "1001|P1"})}, Case{"%", Texts({"4001|"})},
                          Case{"_", Texts({})}, Case{"abc", Texts({})},
                          Case{"", Texts({"1001|", "1001|P1", "1002|", "2001|", "4001|"})}}) {
        SCOPED_TRACE(c.typed);
        window->Edit_搜索->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(listed(*window), c.rows);
    }
}

TEST_P(StockStatusTest, PrintingTheListNeedsRight35)
{
    int previews = 0;
    // Counts previews instead of showing them, and keeps the former handler to put back at the
    // end.
    const auto previous = ReportOutput::setPreviewHandler([&previews](Report&, QWidget*) { ++previews; });
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("34"));
    StockStatusWindow* window = open();
    ASSERT_NE(window, nullptr);
    window->RunToolbarCommand(1);
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
    EXPECT_EQ(previews, 0);
    // The window stays open across the new login, so the right has to be read when the command
    // runs, not when the window opens.
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("34$35"));
    window->RunToolbarCommand(1);
    EXPECT_EQ(previews, 1);
    ReportOutput::setPreviewHandler(previous);
}

TEST_P(StockStatusTest, DoubleClickAsksForTheMovementsOfTheRowsGoods)
{
    StockStatusWindow* window = open();
    ASSERT_NE(window, nullptr);
    QString asked;
    // The goods code is captured while the dialog is up, because the global is expected to be
    // empty again once the double click has been handled.
    windows.onModal(QStringLiteral("GoodsMovementQueryDialog"), [&asked](Window&) { asked = gMovementGoodsNo; });
    const ReportRecordset& records = window->report()->records();
    int row = -1;
    for (int r = 0; r < records.recordCount(); ++r)
        if (records.value(r, QStringLiteral("物品编号")).toString() == QLatin1String("2001"))
            row = r;
    // Stops before a row of -1 could be sent to the viewer.
    ASSERT_GE(row, 0);
    emit window->viewer()->contentCellDblClick(row, 0);
    EXPECT_EQ(asked, QStringLiteral("2001"));
    EXPECT_TRUE(gMovementGoodsNo.isEmpty());
}

SK_INSTANTIATE_BACKENDS(StockStatusTest);

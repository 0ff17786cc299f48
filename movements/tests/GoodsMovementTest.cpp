/*
 * Checks the listing of one goods' stock movements from the SQL statement up to the window that
 * shows it, and the fitting of report columns to a window's width. Each database test starts from
 * seven documents that differ in state, warehouse or time, so that just two of them belong to
 * January's result. The dialog tests register a handler first and then open the dialog, and the
 * handler fills in the dates and clicks the query button. What was chosen travels on through
 * globals, so the tests also check that these are emptied once the dialog or window is done with
 * them.
 */
#include "movements/GoodsMovements.h"

#include <QDateEdit>
#include <QPushButton>

#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "movements/GoodsMovementQueryDialog.h"
#include "movements/GoodsMovementWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageBoxService.h"
#include "core/Globals.h"
#include "StockQueriesFixture.h"

class GoodsMovementTest : public StockQueriesTest {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked for here before documents are inserted.
        StockQueriesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Documents of January 2026 moving 复印纸: effective, waiting,
        // rejected and reversed ones, one in a warehouse the user may not
        // see, one dated on the last day of the period and one after it.
        addDocument("D1", 1, "2026-01-05", "501", "-2", "采购入库", "2026-01-05 09:00:00");
        addDocument("D2", 0, "2026-01-06", "501", "3", "采购入库", "2026-01-06 09:00:00");
        addDocument("D3", 2, "2026-01-07", "501", "4", "采购入库", "2026-01-07 09:00:00");
        addDocument("D4", 3, "2026-01-08", "501", "5", "采购入库", "2026-01-08 09:00:00");
        // Effective and inside the period, so only its warehouse 502 can keep it out of the
        // result.
        addDocument("D5", 1, "2026-01-09", "502", "6", "调拨单", "2026-01-09 09:00:00");
        // D6 lies exactly on the upper bound 2026-01-31 23:59:59 and D7 one second past it, which
        // pins the comparison as inclusive.
        addDocument("D6", 1, "2026-01-31", "501", "7", "销售出库", "2026-01-31 23:59:59");
        addDocument("D7", 1, "2026-02-01", "501", "8", "销售出库", "2026-02-01 00:00:00");
    }

    // Stores one document with a single line of goods 1001 at price 2. The sign of the quantity is
    // kept as given: D1 is stored as -2 and must be listed as 2.
    void addDocument(const char* no, int state, const char* date, const char* warehouse, const char* quantity,
                     const char* way, const char* time)
    {
        exec(QStringLiteral("INSERT INTO 库单信息 (编号, 状态, 用户时间, 操作时间, 方式, 单据类型) "
                            "VALUES (?, ?, ?, ?, ?, 1)"),
             {QString::fromUtf8(no), state, QString::fromUtf8(date), QString::fromUtf8(time), QString::fromUtf8(way)});
        exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量, 单价) "
                            "VALUES (?, ?, '1001', CAST(? AS NUMERIC), 2)"),
             {QString::fromUtf8(no), QString::fromUtf8(warehouse), QString::fromUtf8(quantity)});
    }

    QStringList movementRows(const StockStatement& statement)
    {
        // Wrapping the statement picks its columns by name and casts the quantity to a whole
        // number, so the expected text does not depend on how a backend prints decimals. The
        // wrapper adds no placeholders, so the parameters still match in order.
        return rows(QStringLiteral("SELECT 名称, 商品编号, CAST(数量 AS INTEGER), 方式, 操作时间, 仓库编号, 仓库名称 FROM (")
                        + statement.sql + QStringLiteral(") m"),
                    statement.params);
    }

    // Runs the dialog for 复印纸 over the period.
    void queryPeriod(const QDate& from, const QDate& to)
    {
        // Must be registered before the dialog opens, because the test gets no other chance to act
        // while the dialog is modal. The dates are captured by value.
        windows.onModal(QStringLiteral("GoodsMovementQueryDialog"), [from, to](Window& window) {
            auto& dialog = static_cast<GoodsMovementQueryDialog&>(window);
            dialog.Time_开始时间->setDate(from);
            dialog.Time_结束时间->setDate(to);
            dialog.Button_查询->click();
        });
        OpenGoodsMovementQuery(QStringLiteral("1001"));
    }
};

// Only effective documents, in the warehouses the user may see, through the
// last second of the end day, oldest first, quantities without sign.
TEST_P(GoodsMovementTest, StatementListsEffectiveVisibleMovementsOfThePeriod)
{
    const StockStatement statement = GoodsStockStatement(
        QStringLiteral("1001"), QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31 23:59:59"), gCurrentUser.用户.编号);
    EXPECT_EQ(movementRows(statement),
              Texts({"复印纸|1001|2|采购入库|2026-01-05|501|总仓", "复印纸|1001|7|销售出库|2026-01-31|501|总仓"}));
    // Typed values stay values.
    const StockStatement injected = GoodsStockStatement(QStringLiteral("1001' OR '1'='1"), QStringLiteral("2026-01-01"),
                                                              QStringLiteral("2026-01-31 23:59:59"), gCurrentUser.用户.编号);
    // The quote is part of the goods code being looked for, and no goods has that code. Pasted
    // into the SQL text, it would have changed the condition instead.
    EXPECT_TRUE(movementRows(injected).isEmpty());
}

TEST_P(GoodsMovementTest, DialogOpensTheMovementWindowWithThePeriod)
{
    installTemplate("mx.json");
    queryPeriod(QDate(2026, 1, 1), QDate(2026, 1, 31));
    auto* window = openWindow<GoodsMovementWindow>(GoodsMovementWindow::kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gMovementPeriod, QStringLiteral("2026-01-01 ～ 2026-01-31"));
    EXPECT_EQ(window->report()->parameterText(QStringLiteral("参数")), gMovementPeriod);
    // D1 and D6. The dialog was given the bare date 31 January, so counting D6 shows that it
    // extends the end to the last second, while the period text above keeps plain dates.
    EXPECT_EQ(window->report()->records().recordCount(), 2);
    EXPECT_EQ(logEvents(), Texts({"查看物品流动明细:复印纸"}));
    // The dialog's own globals are gone with it.
    EXPECT_TRUE(gMovementGoodsNo.isEmpty());
    window->close();
    ProgramTest::settle();
    // The statement and the period belong to the open window, so they are empty only after it has
    // closed.
    EXPECT_TRUE(gMovementSql.sql.isEmpty());
    EXPECT_TRUE(gMovementPeriod.isEmpty());
}

// Movements only in a warehouse the user may not see, or only waiting ones,
// count as none.
TEST_P(GoodsMovementTest, PeriodWithoutVisibleMovementsIsReportedAndNothingOpens)
{
    // These days hold D2 to D5: waiting, rejected, reversed, and an effective one in the hidden
    // warehouse 502.
    queryPeriod(QDate(2026, 1, 6), QDate(2026, 1, 9));
    EXPECT_EQ(boxes.texts(), Texts({"该物品在这时间段内没出入库记录"}));
    EXPECT_EQ(openWindow<GoodsMovementWindow>(GoodsMovementWindow::kWindowName), nullptr);
    EXPECT_TRUE(logEvents().isEmpty());
}

TEST_P(GoodsMovementTest, EmptyGoodsCodeOpensNothing)
{
    OpenGoodsMovementQuery(QString());
    EXPECT_TRUE(windows.modalLoads().isEmpty());
}

// The partners window borrows the dialog for a period.
TEST_P(GoodsMovementTest, PeriodModeHandsOverThePeriodOnly)
{
    QStringList handedOver;
    gMovementQueryTitle = QStringLiteral("进货日期");
    // Takes the list by reference, so the callback must not outlive this test.
    gGoodsFlowQueryCallback = [&handedOver](const QString& from, const QString& to) { handedOver << from << to; };
    QString title;
    windows.onModal(QStringLiteral("GoodsMovementQueryDialog"), [&title](Window& window) {
        auto& dialog = static_cast<GoodsMovementQueryDialog&>(window);
        title = dialog.windowTitle();
        // Only the day is checked, since the month depends on when the test runs.
        EXPECT_EQ(dialog.Time_开始时间->date().day(), 1);
        dialog.Time_开始时间->setDate(QDate(2026, 3, 1));
        dialog.Time_结束时间->setDate(QDate(2026, 3, 31));
        dialog.Button_查询->click();
    });
    OpenWindow(QStringLiteral("GoodsMovementQueryDialog"));
    EXPECT_EQ(title, QStringLiteral("进货日期"));
    EXPECT_EQ(handedOver, Texts({"2026-03-01", "2026-03-31 23:59:59"}));
    // Callback and title serve one query; left set, they would turn the next ordinary query into a
    // period-only one.
    EXPECT_FALSE(gGoodsFlowQueryCallback);
    EXPECT_TRUE(gMovementQueryTitle.isEmpty());
    EXPECT_TRUE(logEvents().isEmpty());
}

// The spare room is the client width in report units less the column widths and 0.52. When
// positive it is split evenly among the columns from the sixth on: seven columns give two halves,
// six give the last one all of it. The paper width changes by the whole spare room, negative or
// not, but ends at 21 at most and stays as it was if the result would not be positive.
TEST(FitMovementColumns, SharesSpareRoomAmongTheLastColumnsOnly)
{
    struct Case {
        const char* name;
        int columns;
        int clientWidth;
        double paperBefore;
        std::vector<double> widths;
        double paper;
    };
    // Columns of 2 cm each.
    const std::vector<Case> cases = {
        {"five columns: nothing to share, paper only", 5, 378, 21, {2, 2, 2, 2, 2}, 21 + Report::pixelsToUnit(378) - 10 - 0.52},
        {"three columns, no room to spare", 3, 100, 21, {2, 2, 2}, 21 + Report::pixelsToUnit(100) - 6 - 0.52},
        {"seven columns share the room", 7, 756, 15, {2, 2, 2, 2, 2, 2 + (Report::pixelsToUnit(756) - 14 - 0.52) / 2,
                                                          2 + (Report::pixelsToUnit(756) - 14 - 0.52) / 2},
         15 + Report::pixelsToUnit(756) - 14 - 0.52},
        {"a wide window: paper at most 21", 6, 2000, 21, {2, 2, 2, 2, 2, 2 + Report::pixelsToUnit(2000) - 12 - 0.52}, 21},
        {"paper would vanish: kept", 2, 10, 1, {2, 2}, 1},
        {"seven columns in a narrow window keep their widths", 7, 300, 21, {2, 2, 2, 2, 2, 2, 2},
         21 + Report::pixelsToUnit(300) - 14 - 0.52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        report.design().page.width = c.paperBefore;
        for (int i = 0; i < c.columns; ++i)
        {
            ReportColumn column;
            column.name = QString::number(i);
            column.width = 2.0;
            report.design().detail.columns.push_back(column);
        }
        // Changes the widths in the report's design in place, so no template or database is
        // needed.
        FitMovementColumns(report, c.clientWidth);
        for (int i = 0; i < c.columns; ++i)
            EXPECT_NEAR(report.design().detail.columns[static_cast<size_t>(i)].width, c.widths[static_cast<size_t>(i)], 1e-9);
        EXPECT_NEAR(report.design().page.width, c.paper, 1e-9);
    }
}

SK_INSTANTIATE_BACKENDS(GoodsMovementTest);

/*
 * Drives the desk window through its real database queries and its neighbouring windows. Each test
 * first writes employees, documents or stock, then logs a user in, then opens the desk, either by
 * firing the start timer, which opens it only when something needs attention, or directly by name.
 * What the desk found is read back from shared globals such as gDeskGrid, gDeskListTitle and
 * gDeskAlertTexts, and from the captions of its buttons. The one grid serves all the lists, so its
 * rows and gDeskListTitle change together whenever another button is clicked.
 */
#include "stock/DeskWindow.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "core/DbHelpers.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/DocumentText.h"
#include "platform/testing/ScriptedWindows.h"
#include "stock/Desk.h"
#include "stock/DocumentTypes.h"
#include "stock/ReviewWindow.h"
#include "stock/ReviewWindowRegistration.h"
#include "stock/StockWindows.h"
#include "stock/tests/StockFixture.h"
#include "testsupport/GridClicks.h"

class DeskTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be asked
        // for here; otherwise the insert below would run without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterStockWindows();
        // Only the two users who log in below get a row for warehouse 1; employee 1000002 gets
        // none.
        exec(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000001'), ('1', '1000003')"));
    }

    // Saves a document of one line (4 at 2.5, batch P1) that stays pending under the given steps.
    // The flow belongs to the document type, not to the document, so later saves of that type wait
    // as well. The assertion ends only this helper, not the calling test.
    void saveWaiting(const QString& number, int type, const std::vector<const char*>& steps)
    {
        // The flow must be bound before the save, because the save decides there and then whether
        // the document waits. An empty list keeps whatever binding the type already has.
        if (!steps.empty())
            bindFlow(type, steps);
        const SaveResult r =
            SaveStockDocument(conn, header(number, type), lines({{"13000010", "4", "2.5", "P1"}}), rules(type));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
    }

    QDate serverToday()
    {
        // Cutting to 19 characters leaves "2026-03-03 08:15:30" and drops any fraction of a
        // second; the format has no place for one, and the parse would give an invalid date.
        return QDateTime::fromString(GetServerTime(conn).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    }

    // The timer of StartDeskTimer fired: the worker counts, the window
    // thread waits for it, the desk opens when there is something.
    DeskWindow* fireDeskTimer()
    {
        // Has to exist before the window starts its timer, so that the timer is held for fireAll
        // instead of running by the clock.
        ManualTimers timers;
        OpenWindow(QStringLiteral("StartDeskTimer"));
        EXPECT_EQ(timers.fireAll(), 1);
        // Gives nullptr when the count found nothing to alert about and no desk was opened.
        return openWindow<DeskWindow>("DeskWindow");
    }

    static void waitForCounters(DeskWindow* desk)
    {
        // When no count is running there is no signal to come, and waiting for one would last the
        // full 30 seconds and fail.
        if (!desk->countingCounters())
            return;
        QSignalSpy shown(desk, &DeskWindow::countersShown);
        EXPECT_TRUE(shown.wait(30000));
    }

    // Reads one column from top to bottom, starting at row 1 since row 0 holds the captions.
    // Hidden columns can be read too.
    static QStringList listed(const FlexGrid& grid, int col = 0)
    {
        QStringList out;
        for (int row = 1; row < grid.Rows(); ++row)
            out << grid.TextMatrix(row, col);
        return out;
    }

    // The caption row counts as row 0, so the first entry of a list is row 1.
    static void doubleClickRow(FlexGrid& grid, int row) { DoubleClickGridRow(grid, row, 1); }
};

TEST_P(DeskTest, TwoStepFlowApprovesThenPosts)
{
    // Each step names one employee, so the document must pass from 1000001 to 1000003 before it
    // takes effect.
    saveWaiting(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}", "{1000003$}"});
    logIn(QStringLiteral("1000001"));
    DeskWindow* desk = fireDeskTimer();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("工作提示"));
    EXPECT_EQ(gDeskListTitle, QStringLiteral("待处理单据"));
    FlexGrid& grid = *gDeskGrid;
    EXPECT_EQ(grid.rowTexts(0).join(u'|'), QStringLiteral("单据编号|发起人|单据类型|发起日期|流程类型"));
    // The flow type is filled in for each row but not shown; the export test relies on it being
    // left out there.
    EXPECT_TRUE(grid.ColHidden(4));
    EXPECT_EQ(listed(grid), Texts({"CGD1"}));
    EXPECT_EQ(desk->超级按钮1->text(), QStringLiteral("需要审核的单据：    1个"));

    doubleClickRow(grid, 1);
    auto* review = openWindow<PurchaseReceiptReviewWindow>("PurchaseReceiptReviewWindow");
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->documentNumber(), QStringLiteral("CGD1"));
    review->Button_审核->click();
    settle();
    EXPECT_EQ(boxes.texts(), Texts({"审核完毕"}));
    // A completed approval closes the review window by itself.
    EXPECT_EQ(openWindow<ReviewWindow>("PurchaseReceiptReviewWindow"), nullptr);
    EXPECT_EQ(logEvents(), Texts({"审核采购单:CGD1"}));
    // Only the final step moves stock, so after the first of two steps the goods still have no
    // stock row.
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());
    // The refresh reads the list again: the next step belongs to somebody else, so the document
    // has left this user's list.
    desk->刷新显示->click();
    EXPECT_TRUE(listed(*gDeskGrid).isEmpty());
    desk->close();
    settle();

    logIn(QStringLiteral("1000003"));
    desk = fireDeskTimer();
    ASSERT_NE(desk, nullptr);
    // Read through gDeskGrid again, because the reference taken above belonged to the desk that
    // has been closed.
    ASSERT_EQ(listed(*gDeskGrid), Texts({"CGD1"}));
    doubleClickRow(*gDeskGrid, 1);
    review = openWindow<PurchaseReceiptReviewWindow>("PurchaseReceiptReviewWindow");
    ASSERT_NE(review, nullptr);
    review->Button_审核->click();
    // The stock message appears only now, after the final step.
    EXPECT_EQ(boxes.texts(), Texts({"审核完毕", "更新库存信息成功！"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 状态, 审核人 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"1|1000003"}));
    // Stock reads as batch:quantity@price, so this is 4 pieces of batch P1 at 2.5.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:4@2.5"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(DeskTest, SecondDocumentOfAnOpenReviewWindowIsRefused)
{
    saveWaiting(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}"});
    // No second bindFlow is needed: the binding made for CGD1 covers the type, so CGD2 waits too.
    ASSERT_TRUE(SaveStockDocument(conn, header(QStringLiteral("CGD2"), DOC_TYPE_PURCHASE_RECEIPT),
                                  lines({{"13000011", "1", "1", ""}}), rules(DOC_TYPE_PURCHASE_RECEIPT))
                    .ok());
    logIn(QStringLiteral("1000001"));
    ASSERT_TRUE(OpenWindow(QStringLiteral("DeskWindow")));
    FlexGrid& grid = *gDeskGrid;
    ASSERT_EQ(listed(grid), Texts({"CGD1", "CGD2"}));
    doubleClickRow(grid, 1);
    // One review window holds one document at a time. The second double-click gives a message and
    // leaves both the window and gPurchaseReceiptReviewNo at CGD1.
    doubleClickRow(grid, 2);
    EXPECT_EQ(boxes.texts(), Texts({"正在查看其它单据,请处理完后再操作!"}));
    auto* review = openWindow<PurchaseReceiptReviewWindow>("PurchaseReceiptReviewWindow");
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->documentNumber(), QStringLiteral("CGD1"));
    EXPECT_EQ(gPurchaseReceiptReviewNo, QStringLiteral("CGD1"));

    // The caption row and the other lists open nothing.
    review->close();
    settle();
    doubleClickRow(grid, 0);
    EXPECT_EQ(openWindow<ReviewWindow>("PurchaseReceiptReviewWindow"), nullptr);
    exec(QStringLiteral("UPDATE 员工信息 SET 生日 = ? WHERE 编号 = '1000002'"), {serverToday().toString(Qt::ISODate)});
    // The button fills the same grid with employees, so the reference taken above now shows the
    // other list.
    openWindow<DeskWindow>("DeskWindow")->Cbutton_本日生日员工->click();
    EXPECT_EQ(gDeskListTitle, QStringLiteral("本日生日员工"));
    ASSERT_EQ(listed(grid), Texts({"张三"}));
    doubleClickRow(grid, 1);
    EXPECT_EQ(openWindow<ReviewWindow>("PurchaseReceiptReviewWindow"), nullptr);
    // Still only the refusal from above: double-clicks that open nothing are silent.
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_P(DeskTest, BirthdaysCountByMonthAndDayWhateverTheYear)
{
    const QDate today = serverToday();
    // Six months away is a different month whatever the date. Only the month is used below, with
    // day 1, which exists in each month.
    const QDate otherMonth = today.addMonths(6);
    // Another day of this month: the 1st, or the 2nd when today is the 1st.
    const QDate otherDay(today.year(), today.month(), today.day() == 1 ? 2 : 1);
    exec(QStringLiteral("UPDATE 员工信息 SET 生日 = ? WHERE 编号 = '1000001'"),
         {QDate(1990, today.month(), today.day()).toString(Qt::ISODate)});
    exec(QStringLiteral("UPDATE 员工信息 SET 生日 = ? WHERE 编号 = '1000002'"),
         {QDate(1985, otherDay.month(), otherDay.day()).toString(Qt::ISODate)});
    exec(QStringLiteral("UPDATE 员工信息 SET 生日 = ? WHERE 编号 = '1000003'"),
         {QDate(1990, otherMonth.month(), 1).toString(Qt::ISODate)});
    logIn(QStringLiteral("1000001"));
    const DeskCounts counts = CountDeskItems(conn.target(), gCurrentUser);
    EXPECT_TRUE(counts.alert);
    // The order is assets, birthdays today, birthdays this month, stock alerts. Employee 1000001
    // counts for today and for the month, 1000002 only for the month and 1000003 for neither,
    // which gives 0, 1, 2, 0.
    EXPECT_EQ(counts.texts, QStringList({DeskCounterText(0), DeskCounterText(1), DeskCounterText(2), DeskCounterText(0)}));

    // A birthday opens the desk by itself; its counters are those the timer found.
    DeskWindow* desk = fireDeskTimer();
    ASSERT_NE(desk, nullptr);
    QCoreApplication::processEvents();
    // No second count is started, because the desk takes over the texts the timer left. They are
    // used up in doing so, which is why gDeskCounterTexts is empty below.
    EXPECT_FALSE(desk->countingCounters());
    EXPECT_EQ(desk->Cbutton_本日生日员工->text(), QStringLiteral("本日生日的员工：    1个"));
    EXPECT_EQ(desk->Cbutton_本月生日员工->text(), QStringLiteral("本月生日的员工：    2个"));
    EXPECT_EQ(desk->Cbutton_库存上下限警报->text(), QStringLiteral("库存上下限警报：    0个"));
    EXPECT_TRUE(gDeskCounterTexts.isEmpty());
    desk->Cbutton_本月生日员工->click();
    EXPECT_EQ(gDeskListTitle, QStringLiteral("本月生日员工"));
    EXPECT_EQ(listed(*gDeskGrid), Texts({"张三", "管理员"}));
    EXPECT_EQ(gDeskGrid->TextMatrix(2, 1), QDate(1990, today.month(), today.day()).toString(Qt::ISODate));
}

TEST_P(DeskTest, JobTitleTokensMatchLiterally)
{
    // In a LIKE pattern the underscore matches any single character, and SQLite's LIKE also
    // ignores the case of ASCII letters. Matched that way, 'A_B' would find AXB and a_b as well;
    // only the token spelled exactly alike may list its document.
    exec(QStringLiteral("UPDATE 员工信息 SET 职位 = 'A_B' WHERE 编号 = '1000001'"));
    saveWaiting(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {"{AXB$}"});
    saveWaiting(QStringLiteral("XTD1"), DOC_TYPE_SALES_RETURN, {"{A_B$}"});
    saveWaiting(QStringLiteral("SCD1"), DOC_TYPE_PRODUCTION_RECEIPT, {"{a_b$}"});
    logIn(QStringLiteral("1000001"));
    ASSERT_TRUE(OpenWindow(QStringLiteral("DeskWindow")));
    EXPECT_EQ(listed(*gDeskGrid), Texts({"XTD1"}));
    EXPECT_EQ(listed(*gDeskGrid, 4), Texts({"8"}));
}

TEST_P(DeskTest, AssetsAloneDoNotOpenTheDesk)
{
    exec(QStringLiteral("INSERT INTO 固定资产 (资产编号) VALUES ('ZC1'), ('ZC2')"));
    logIn(QStringLiteral("1000001"));
    // Assets are counted but raise no alert: the flag stays 0 although the first counter text
    // already says 2.
    EXPECT_EQ(fireDeskTimer(), nullptr);
    EXPECT_EQ(gDeskAlertFlag, 0);
    EXPECT_EQ(gDeskAlertTexts.value(0), DeskCounterText(2));

    // Opened by hand, the desk counts on a worker of its own.
    ASSERT_TRUE(OpenWindow(QStringLiteral("DeskWindow")));
    DeskWindow* desk = openWindow<DeskWindow>("DeskWindow");
    desk->activateWindow();
    QCoreApplication::processEvents();
    desk->RefreshDeskCounters();
    // The count runs on a worker, so the captions may be read only after its result has arrived.
    waitForCounters(desk);
    EXPECT_EQ(desk->LB_固定资产数量->text(), QStringLiteral("已录固定资产数：    2条"));
    EXPECT_EQ(desk->Cbutton_库存上下限警报->text(), QStringLiteral("库存上下限警报：    0个"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(DeskTest, TheDeskOpensWhollyInsideTheScreen)
{
    logIn(QStringLiteral("1000001"));
    ASSERT_TRUE(OpenWindow(QStringLiteral("DeskWindow")));
    DeskWindow* desk = openWindow<DeskWindow>("DeskWindow");
    const QRect area = desk->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(desk->geometry())) << "desk at " << desk->x() << "," << desk->y();
    // Centred, give or take what its layout added once shown: not left where the window manager puts it.
    EXPECT_LE((desk->geometry().center() - area.center()).manhattanLength(), 20);
}

TEST_P(DeskTest, MissingAssetTableCountsNothingAndShowsNoError)
{
    // The depreciation view stands on the table; PostgreSQL refuses to drop it from under the view.
    exec(QStringLiteral("DROP VIEW 折旧查询"));
    exec(QStringLiteral("DROP TABLE 固定资产"));
    logIn(QStringLiteral("1000001"));
    // A table that cannot be counted reads as 0 instead of failing the whole count or raising a
    // message.
    const DeskCounts counts = CountDeskItems(conn.target(), gCurrentUser);
    EXPECT_FALSE(counts.alert);
    EXPECT_EQ(counts.texts.value(0), DeskCounterText(0));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(DeskTest, StockAlertsNeedBothLimits)
{
    exec(QStringLiteral("UPDATE 商品信息 SET 上限 = 10, 下限 = 2 WHERE 编号 IN ('13000010', '13000011', '13000012')"));
    exec(QStringLiteral("UPDATE 商品信息 SET 下限 = 5 WHERE 编号 = '13000013'"));
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "8");
    putStock(QStringLiteral("13000010"), QStringLiteral("P2"), "4");  // 12 in all: above 10
    putStock(QStringLiteral("13000011"), QStringLiteral("P1"), "1");  // below 2
    putStock(QStringLiteral("13000012"), QStringLiteral("P1"), "5");  // within
    putStock(QStringLiteral("13000013"), QStringLiteral("P1"), "1");  // only a lower limit: never alerts
    logIn(QStringLiteral("1000001"));
    const DeskCounts counts = CountDeskItems(conn.target(), gCurrentUser);
    EXPECT_TRUE(counts.alert);
    // Limits are compared with the sum over all batches: neither 8 nor 4 exceeds 10, but together
    // they do. With the goods below their lower limit that makes two alerts.
    EXPECT_EQ(counts.texts.value(3), DeskCounterText(2));
    ASSERT_TRUE(OpenWindow(QStringLiteral("DeskWindow")));
    openWindow<DeskWindow>("DeskWindow")->Cbutton_库存上下限警报->click();
    EXPECT_EQ(gDeskListTitle, QStringLiteral("库存警报商品"));
    EXPECT_EQ(listed(*gDeskGrid), Texts({"13000010", "13000011"}));
    // Column 3 shows the summed quantity, 8 + 4, in a single row for the goods.
    EXPECT_EQ(gDeskGrid->DecimalMatrix(1, 3), dec("12"));
}

TEST_P(DeskTest, ListsExportAndPrintUnderTheirTitle)
{
    saveWaiting(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}"});
    exec(QStringLiteral("UPDATE 员工信息 SET 生日 = ? WHERE 编号 = '1000002'"), {serverToday().toString(Qt::ISODate)});
    logIn(QStringLiteral("1000001"));
    QStringList opened;
    QStringList previewed;
    // The handlers are global and stand in for opening the file and showing the preview. They
    // capture local lists by reference, so the previous ones are put back before the test ends.
    const auto previousOpen = ReportOutput::setOpenFileHandler([&opened](const QString& path) { opened << path; });
    const auto previousPreview =
        ReportOutput::setPreviewHandler([&previewed](Report& report, QWidget*) { previewed << report.title(); });
    ASSERT_TRUE(OpenWindow(QStringLiteral("DeskWindow")));
    DeskWindow* desk = openWindow<DeskWindow>("DeskWindow");
    desk->导出数据->click();
    // The file takes its name from the title of the list on show, and cell A1 repeats that title.
    const QString workbook = QDir(folder.path()).filePath(QStringLiteral("待处理单据.xlsx"));
    EXPECT_EQ(opened, QStringList{workbook});
    const QMap<QString, QString> cells = XlsxCells(workbook);
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("待处理单据"));
    EXPECT_TRUE(cells.values().contains(QStringLiteral("CGD1")));
    EXPECT_FALSE(cells.values().contains(QStringLiteral("流程类型"))) << "the hidden column is not exported";
    // Changing the list changes the title the print uses, although the export before it ran under
    // another.
    desk->Cbutton_本日生日员工->click();
    desk->打印表格->click();
    EXPECT_EQ(previewed, QStringList{QStringLiteral("本日生日员工")});
    ReportOutput::setOpenFileHandler(previousOpen);
    ReportOutput::setPreviewHandler(previousPreview);
    desk->图形按钮1->click();
    settle();
    EXPECT_EQ(openWindow<DeskWindow>("DeskWindow"), nullptr);
}

SK_INSTANTIATE_BACKENDS(DeskTest);

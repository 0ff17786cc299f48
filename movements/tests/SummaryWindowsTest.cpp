/*
 * Drives the document summary window and the partner transactions window against two stored
 * documents and checks their grids, totals and log rows. Both windows exchange data with their
 * surroundings through globals: the summary leaves its period and conditions there for a subtitle,
 * while the transactions window is given its partner and dates that way and has to find them set
 * when it loads. Because globals outlast a window, several tests close one and look at what the
 * next finds.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/WindowRegistry.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "movements/DocumentSummaryWindow.h"
#include "movements/PartnerTransactionsWindow.h"
#include "movements/tests/DocumentQueryFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/StatusBar.h"

namespace {

class SummaryWindowsTest : public DocumentQueryTest {
protected:
    void SetUp() override
    {
        DocumentQueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClearWindowRegistry();
        // Both documents share type, date and partner but differ in status, 1 against 2. The 3 *
        // 100 = 300 of CGD2 must stay out of the summary, whose total would otherwise be 304.
        store({QStringLiteral("CGD1"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-01"),
               {{"13000010", "3", "1.333"}, {"13000011", "1", "0.004"}}, {}, QStringLiteral("150001")});
        store({QStringLiteral("CGD2"), 7, 2, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-01"),
               {{"13000010", "3", "100"}}, {}, QStringLiteral("150001")});
    }

    DocumentSummaryWindow* openSummary()
    {
        auto* window = new DocumentSummaryWindow;
        WindowLoader::loadModeless(window);
        window->activateWindow();
        settle();
        return window;
    }
};

TEST_P(SummaryWindowsTest, SummaryShowsTheRoundedTotalAndOpensEmpty)
{
    DocumentSummaryWindow* window = openSummary();
    FlexGrid* grid = window->grid();
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->rowTexts(0), Texts({"商品编号", "商品名称", "数量", "平均单价", "金额", "经手人", "部门", "所属仓库",
                                        "商品类别"}));
    EXPECT_EQ(window->状态条1->partText(1), QStringLiteral("总金额:0"));
    // Nothing is queried until this click; before it the grid has its captions alone. Afterwards
    // it has two goods rows below them.
    window->Cbutton_查询->click();
    EXPECT_EQ(grid->Rows(), 3);
    // 3.999 + 0.004 = 4.003
    EXPECT_EQ(window->状态条1->partText(1), QStringLiteral("总金额:4"));
    EXPECT_EQ(logEvents(), Texts({"单据总汇查询"}));
    EXPECT_TRUE(gDocumentSummaryPeriod.isEmpty());
}

TEST_P(SummaryWindowsTest, SummaryFiltersComeFromTickedBoxesAndPickers)
{
    DocumentSummaryWindow* window = openSummary();
    EXPECT_EQ(window->CB_所属仓库->itemText(0), QStringLiteral("所有仓库"));
    EXPECT_FALSE(window->Edit_供应商->isEnabled());
    window->OnPartnerPicked(QStringLiteral("150002"), QStringLiteral("乙公司"));
    EXPECT_FALSE(window->Chk_供应商->isChecked());  // picking does not tick the box
    window->Chk_供应商->setChecked(true);
    EXPECT_TRUE(window->Edit_供应商->isEnabled());
    window->Chk_单据日期->setChecked(true);
    // The stored documents belong to partner 150001, so filtering by 150002 leaves just the
    // caption row.
    window->RunSummary();
    EXPECT_EQ(window->grid()->Rows(), 1);
    EXPECT_FALSE(gDocumentSummaryPeriod.isEmpty());
    EXPECT_TRUE(gDocumentSummaryConditions.contains(QStringLiteral("供应商:乙公司")));

    // The picker's routine outlives the window and then changes nothing.
    window->Button_选择供应商->click();
    // A copy is kept so that the routine can still be called after the window is closed.
    const PartnerPickCallback picked = gPartnerPickCallback;
    ASSERT_TRUE(picked);
    window->close();
    settle();
    picked(QStringLiteral("150001"), QStringLiteral("甲公司"), {}, {});
}

TEST_P(SummaryWindowsTest, ASecondWindowHasNoSubtitleBeforeItsOwnQuery)
{
    DocumentSummaryWindow* first = openSummary();
    first->Chk_单据日期->setChecked(true);
    first->RunSummary();
    // Makes sure that there is an old period for the second window to clear; otherwise the checks
    // below would prove nothing.
    ASSERT_FALSE(gDocumentSummaryPeriod.isEmpty());
    first->close();
    settle();

    openSummary();
    EXPECT_TRUE(gDocumentSummaryPeriod.isEmpty());
    EXPECT_TRUE(gDocumentSummaryConditions.isEmpty());
}

TEST_P(SummaryWindowsTest, DoubleClickOpensTheMovementsOfAGoodsRow)
{
    QStringList opened;
    // Stands in for the dialog and notes the goods number that the global holds at the moment of
    // opening. The call without a row must add nothing, so one entry is expected at the end.
    RegisterWindow(QStringLiteral("GoodsMovementQueryDialog"), [&] { opened << gMovementGoodsNo; });
    DocumentSummaryWindow* window = openSummary();
    window->OpenMovementOfRow();  // no row yet
    window->RunSummary();
    window->grid()->setRow(window->grid()->FindRow(QStringLiteral("13000011"), 1, 0));
    window->OpenMovementOfRow();
    EXPECT_EQ(opened, Texts({"13000011"}));
}

TEST_P(SummaryWindowsTest, PartnerTransactionsListTheirPeriodAndExportWithALogRow)
{
    gDealingsPartner = {QStringLiteral("150001"), QStringLiteral("甲公司")};
    gDealingsKind = 0;
    gDealingsFrom = QStringLiteral("2026-12-01");
    // The end carries a time, so documents from any hour of the last day fall within the period.
    gDealingsTo = QStringLiteral("2026-12-01 23:59:59");
    auto* window = new PartnerTransactionsWindow;
    WindowLoader::loadModeless(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("与[甲公司]来往明细"));
    // The two documents have three goods lines between them, yet they give one row below the
    // captions.
    EXPECT_EQ(window->grid()->Rows(), 2);
    EXPECT_TRUE(window->grid()->ColHidden(0));
    window->Cbutton_导出->click();
    EXPECT_EQ(logEvents(), Texts({"导出来往明细表:甲公司2026-12-01 - 2026-12-01 23:59:59"}));
    window->close();
    settle();
    // Closing clears the period but keeps the partner, so the second window needs new dates and
    // still names 甲公司.
    EXPECT_TRUE(gDealingsFrom.isEmpty());

    // An empty list still names the partner and the period.
    gDealingsFrom = QStringLiteral("2027-01-01");
    gDealingsTo = QStringLiteral("2027-01-31 23:59:59");
    window = new PartnerTransactionsWindow;
    WindowLoader::loadModeless(window);
    EXPECT_EQ(window->grid()->Rows(), 1);
    window->ExportTransactions();
    EXPECT_EQ(logEvents().value(1), QStringLiteral("导出来往明细表:甲公司2027-01-01 - 2027-01-31 23:59:59"));
}

SK_INSTANTIATE_BACKENDS(SummaryWindowsTest);

} // namespace

/*
 * Exercises the line grid that entry windows use, without any window or database. Picks and edits
 * go into a FlexGrid; DocumentLineGrid merges them, limits issues to the batch stock, recomputes
 * the amount of the row and reports through totalsChanged. The totals then feed ShowLineTotals and
 * RecomputeOnAccount, which fill the status panes and split the amount between cash and on
 * account. Amounts are compared as Decimal4 units of 1/10000, so 10000 units are 1.
 */
#include "stock/DocumentLineGrid.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include "masterdata/GoodsCatalogue.h"
#include "platform/grid/FlexGrid.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/ui/StatusBar.h"
#include "testsupport/ProgramTest.h"

namespace {

// The name is derived from the code, so "A" becomes 物品A. An empty quantity makes a pick without
// one, which adds a line but no amount.
GoodsPick goods(const char* code, const char* price, const char* quantity, const char* batch = "",
                const char* remark = "")
{
    GoodsPick p;
    p.编号 = QString::fromUtf8(code);
    p.名称 = QStringLiteral("物品") + p.编号;
    p.规格 = QStringLiteral("规格");
    p.单位 = QStringLiteral("个");
    p.单价 = QString::fromUtf8(price);
    p.发票号 = QString::fromUtf8(batch);
    p.数量 = QString::fromUtf8(quantity);
    p.备注 = QString::fromUtf8(remark);
    return p;
}

// A grid as an entry window has it, with its totals counted.
struct Lines {
    explicit Lines(LineLayout layout)
    {
        DocumentLineGrid::Options options = DocumentLineGrid::ForLayout(layout);
        // The callback holds this, so the object must stay where it was built for as long as the
        // grid can report.
        options.totalsChanged = [this] { ++totalsRefreshed; };
        lines = std::make_unique<DocumentLineGrid>(&grid, options);
        lines->setUp();
    }
    // Columns are found by caption because the two layouts place them differently: the remark is
    // column 9 in issues but 8 in receipts, which have no batch column.
    QString at(int row, const char* caption) const
    {
        return grid.TextMatrix(row, LineColumn(grid, QString::fromUtf8(caption)));
    }
    // Stands in for a user's edit. Setting the text alone starts no check and no recalculation, so
    // afterEdit is emitted by hand after the text is in place.
    void type(int row, const char* caption, const char* text)
    {
        const int col = LineColumn(grid, QString::fromUtf8(caption));
        grid.setTextMatrix(row, col, QString::fromUtf8(text));
        emit grid.afterEdit(row, col);
    }

    FlexGrid grid;
    // Declared after the grid it points to, so that it is destroyed first.
    std::unique_ptr<DocumentLineGrid> lines;
    int totalsRefreshed = 0;
};

} // namespace

TEST(DocumentLineGrid, LayoutsHaveTheirCaptionsWidthsAndHiddenColumns)
{
    Lines issue(LineLayout::Issue);
    EXPECT_EQ(issue.grid.rowTexts(0).join(u'|'), kIssueLineFormat);
    EXPECT_EQ(issue.grid.Rows(), 1);
    EXPECT_EQ(issue.grid.ColWidth(2), 96 * 15);
    EXPECT_EQ(issue.grid.ColWidth(9), 151 * 15);
    EXPECT_TRUE(issue.grid.ColHidden(1));   // 编号
    EXPECT_TRUE(issue.grid.ColHidden(10));  // 库存数量
    EXPECT_FALSE(issue.grid.ColHidden(8));
    EXPECT_EQ(issue.grid.ColFormat(6), QStringLiteral("0#.##"));
    EXPECT_EQ(issue.grid.ColFormat(7), QStringLiteral("0#.##"));
    EXPECT_EQ(issue.grid.Editable(), FlexGrid::EditKeyboardMouse);

    Lines receipt(LineLayout::Receipt);
    EXPECT_EQ(receipt.grid.rowTexts(0).join(u'|'), kReceiptLineFormat);
    EXPECT_EQ(receipt.grid.ColWidth(8), 151 * 15);
}

TEST(DocumentLineGrid, OnlyPriceQuantityDatesAndRemarkCanBeEdited)
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("行号|编号|名称|规格|单位|数量|单价|金额|发票号|摘要|入帐日期|过保日期|库存数量"));
    QStringList editable;
    for (int col = 0; col < grid.Cols(); ++col) {
        bool cancel = false;
        // Built before the signal is sent: it answers beforeEdit by setting cancel, which is
        // passed by reference, for columns that must not be changed.
        DocumentLineGrid lines(&grid, {});
        emit grid.beforeEdit(1, col, cancel);
        if (!cancel)
            editable << grid.TextMatrix(0, col);
    }
    EXPECT_EQ(editable, Texts({"数量", "单价", "摘要", "入帐日期", "过保日期"}));
}

TEST(DocumentLineGrid, IssueEditsAreHeldWithinTheBatchStock)
{
    struct Case {
        const char* name;
        const char* stock;
        const char* column;
        const char* typed;
        bool warned;
        const char* quantity;
        const char* amount;
    };
    // The row starts at price 2. Typing 8 with 5 in stock warns, puts 5 back and gives 5 × 2 = 10.
    // In the last case the quantity is already 4 with only 2 in stock, so changing the price to 3
    // also cuts the quantity to 2 and gives 6. An empty stock cell counts as no stock and empties
    // the quantity.
    const Case cases[] = {
        {"above the stock", "5", "数量", "8", true, "5", "10"},
        {"the stock itself", "5", "数量", "5", false, "5", "10"},
        // More decimals than are kept: shown unreadable, as the save refuses it.
        {"a hair above", "5", "数量", "5.00000001", false, "5.00000001", ""},
        {"no stock column text", "", "数量", "3", true, "", "0"},
        {"price edit checks too", "2", "单价", "3", true, "2", "6"},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        Lines lines(LineLayout::Issue);
        lines.lines->addPicked(goods("A", "2", "", "B1", ""));
        // The pick carried no stock figure, so the case's own is written into the hidden stock
        // column.
        lines.grid.setTextMatrix(1, 10, QString::fromUtf8(c.stock));
        if (QString::fromUtf8(c.column) == QStringLiteral("单价"))
            lines.grid.setTextMatrix(1, 5, QStringLiteral("4"));
        lines.type(1, c.column, c.typed);
        EXPECT_EQ(!boxes.shown().empty(), c.warned) << c.name;
        if (c.warned) {
            EXPECT_EQ(boxes.shown().front().text, kStockShortWarning) << c.name;
            EXPECT_EQ(boxes.shown().front().flags, 48) << c.name;
        }
        EXPECT_EQ(lines.at(1, "数量"), QString::fromUtf8(c.quantity)) << c.name;
        EXPECT_EQ(lines.at(1, "金额"), QString::fromUtf8(c.amount)) << c.name;
        // Cutting the quantity back does not report a second time; one edit is one refresh.
        EXPECT_EQ(lines.totalsRefreshed, 1) << c.name;
    }
}

TEST(DocumentLineGrid, ReceiptEditsTakeAnyQuantityAndRemarksChangeNoAmount)
{
    ScriptedMessageBoxes boxes;
    Lines lines(LineLayout::Receipt);
    lines.lines->addPicked(goods("A", "2.5", ""));
    lines.type(1, "数量", "-4");
    // Receipts have no stock limit, so a negative quantity stands without a warning: -4 × 2.5 =
    // -10.
    EXPECT_EQ(lines.at(1, "金额"), QStringLiteral("-10"));
    EXPECT_EQ(lines.lines->totals().amount, Decimal4::fromUnits(-100000));
    lines.type(1, "摘要", "备注");
    // Still the one refresh from the quantity edit, as a remark changes no total.
    EXPECT_EQ(lines.totalsRefreshed, 1);
    // A price the save would refuse leaves the line without an amount.
    lines.type(1, "单价", "abc");
    EXPECT_EQ(lines.at(1, "金额"), QString());
    EXPECT_TRUE(lines.lines->totals().amount.isZero());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(DocumentLineGrid, PicksMergeByCodeInReceiptsAndByCodeAndBatchInIssues)
{
    Lines receipt(LineLayout::Receipt);
    receipt.lines->addPicked(goods("A", "2.5", "4", "", "货品备注"));
    receipt.grid.setTextMatrix(1, 1, QStringLiteral("A\u3000"));  // a code cell with blanks still matches
    receipt.lines->addPicked(goods("A", "2.5", "6"));
    receipt.lines->addPicked(goods("A", "9", ""));  // no quantity: nothing changes
    ASSERT_EQ(receipt.grid.Rows(), 2);
    // 4 + 6 = 10 at 2.5 gives 25. The row keeps its own code text and the remark of the first
    // pick.
    EXPECT_EQ(receipt.grid.rowTexts(1).join(u'|'), QStringLiteral("1|A\u3000|物品A|规格|个|10|2.5|25|货品备注"));
    // The third pick had no quantity and was ignored, so only two refreshes are counted.
    EXPECT_EQ(receipt.totalsRefreshed, 2);

    Lines issue(LineLayout::Issue);
    // For issues the remark of a pick carries the batch stock, optionally followed by the
    // separator and the real remark. Here 5 goes to the stock column and 批次备注 to the remark
    // column.
    issue.lines->addPicked(goods("A", "3", "", "B1", "5{$分隔符}批次备注"));
    issue.lines->addPicked(goods("A", "3", "", "B2", "7"));
    issue.lines->addPicked(goods("A", "3", "", "B1", "5"));
    // The caption row and two batches: the second pick of B1 found its row, while B2 got one of
    // its own.
    ASSERT_EQ(issue.grid.Rows(), 3);
    EXPECT_EQ(issue.grid.rowTexts(1).join(u'|'), QStringLiteral("1|A|物品A|规格|个||3||B1|批次备注|5"));
    EXPECT_EQ(issue.grid.rowTexts(2).join(u'|'), QStringLiteral("2|A|物品A|规格|个||3||B2||7"));
    EXPECT_EQ(issue.totalsRefreshed, 0);  // lines without a quantity add nothing to the totals
}

// A pick merged into a row at another price keeps the row's price, and
// the row's amount is its own quantity × price, never the picked price's.
TEST(DocumentLineGrid, MergedPickKeepsTheRowsPriceInItsAmount)
{
    for (LineLayout layout : {LineLayout::Receipt, LineLayout::Issue}) {
        Lines lines(layout);
        // In the issue layout the last argument is the batch stock, and 5 leaves room for the
        // merged quantity of 3.
        lines.lines->addPicked(goods("A", "10", "2", "B1", "5"));
        lines.lines->addPicked(goods("A", "12", "1", "B1", "5"));
        ASSERT_EQ(lines.grid.Rows(), 2);
        EXPECT_EQ(lines.at(1, "数量"), QStringLiteral("3"));
        EXPECT_EQ(lines.at(1, "单价"), QStringLiteral("10"));
        // 3 × 10 = 30. Adding the second pick at its own price would give 32, and taking over the
        // new price 36.
        EXPECT_EQ(lines.at(1, "金额"), QStringLiteral("30"));
        EXPECT_EQ(lines.lines->totals().amount, Decimal4::fromUnits(300000));
    }
}

TEST(DocumentLineGrid, ProductionLinesKeepAnEmptyRemark)
{
    FlexGrid grid;
    DocumentLineGrid::Options options = DocumentLineGrid::ForLayout(LineLayout::Receipt);
    options.pick.remarkFromPick = false;
    DocumentLineGrid lines(&grid, options);
    lines.setUp();
    lines.addPicked(goods("A", "1", "", "", "货品备注"));
    EXPECT_EQ(grid.TextMatrix(1, 8), QString());
}

TEST(DocumentLineGrid, DeleteAsksThenRenumbersAndRefreshesTheTotals)
{
    ScriptedMessageBoxes boxes;
    Lines lines(LineLayout::Receipt);
    for (const char* code : {"A", "B", "C"})
        lines.lines->addPicked(goods(code, "1", "2"));
    // Taken after the picks, which refresh the totals themselves, so that only the deletion is
    // measured below.
    const int refreshed = lines.totalsRefreshed;

    lines.grid.setRow(0);
    EXPECT_FALSE(lines.lines->deleteCurrent());  // the caption row is no line
    lines.grid.setRow(2);
    boxes.answer(MessageBoxService::No);
    EXPECT_FALSE(lines.lines->deleteCurrent());
    EXPECT_EQ(lines.grid.Rows(), 4);
    boxes.answer(MessageBoxService::Yes);
    EXPECT_TRUE(lines.lines->deleteCurrent());
    // Two questions for three calls: on the caption row nothing was asked.
    EXPECT_EQ(boxes.texts(), Texts({"是否要删除选中的项目", "是否要删除选中的项目"}));
    ASSERT_EQ(lines.grid.Rows(), 3);
    EXPECT_EQ(lines.at(1, "编号") + lines.at(1, "行号") + lines.at(2, "编号") + lines.at(2, "行号"),
              QStringLiteral("A1C2"));
    EXPECT_EQ(lines.totalsRefreshed, refreshed + 1);
    EXPECT_EQ(lines.lines->totals().quantity, Decimal4::fromUnits(40000));
}

TEST(DocumentLineGrid, TotalsShowInThePanesAndOnAccount)
{
    Lines lines(LineLayout::Receipt);
    lines.lines->addPicked(goods("A", "3.333", "3"));
    lines.lines->addPicked(goods("B", "0.006", "1"));
    StatusBar bar;
    bar.setParts({100, 100, -1});
    QLineEdit cash(QStringLiteral("10"));
    QLineEdit onAccount;
    // The lines are 3.333 × 3 = 9.999 and 0.006, together 10.005. Only the pane rounds; on account
    // is worked out from the exact total, 10.005 - 10 = 0.005.
    ShowLineTotals(lines.lines->totals(), &bar, &cash, &onAccount);
    EXPECT_EQ(bar.partText(1), QStringLiteral("数量：4"));
    EXPECT_EQ(bar.partText(2), QStringLiteral("金额：10.01"));  // 10.005 rounded half away from zero
    EXPECT_EQ(onAccount.text(), QStringLiteral("0.005"));
}

TEST(DocumentLineGrid, CashIsResetWhenNegativeOrWithoutAnAmount)
{
    struct Case {
        const char* name;
        const char* amount;
        const char* cash;
        const char* cashAfter;
        const char* onAccount;
    };
    // On account is the amount minus the cash, so overpaying makes it negative: 100 - 130 = -30.
    // Negative cash, or cash without an amount, is first set to 0.
    const Case cases[] = {
        {"part paid", "100", "30", "30", "70"},
        {"overpaid", "100", "130", "130", "-30"},
        {"negative", "100", "-5", "0", "100"},
        {"no lines", "0", "20", "0", "0"},
        {"no number", "100", "abc", "abc", ""},  // the save refuses it: nothing is counted
    };
    for (const Case& c : cases) {
        QLineEdit cash(QString::fromUtf8(c.cash));
        QLineEdit onAccount(QStringLiteral("untouched"));
        RecomputeOnAccount(*Decimal4::parseStrict(QString::fromUtf8(c.amount)), &cash, &onAccount);
        EXPECT_EQ(cash.text(), QString::fromUtf8(c.cashAfter)) << c.name;
        EXPECT_EQ(onAccount.text(), QString::fromUtf8(c.onAccount)) << c.name;
    }
    // A box already showing "0" leaves 记账 alone.
    QLineEdit cash(QStringLiteral("0"));
    QLineEdit onAccount(QStringLiteral("untouched"));
    // False tells the caller that nothing was recomputed: there is no amount, and the cash is
    // already 0.
    EXPECT_FALSE(RecomputeOnAccount(Decimal4(), &cash, &onAccount));
    EXPECT_EQ(onAccount.text(), QStringLiteral("untouched"));
}

/*
 * Checks that undoing a stock document, by reversal or by deletion, gives its stock back exactly
 * once or changes nothing at all. Tests post documents against an opening batch of 10 at price 2,
 * undo them, and compare the document's state, the batches and the ledger. The later ones add what
 * can come in between: a second client, a running approval, a failing write, or a right withdrawn
 * while a question is on screen. Batches read as batch:quantity@price, so P1:7@2 is 7 pieces at 2
 * in batch P1.
 */
#include "movements/DocumentReversal.h"

#include "core/RightCheck.h"

#include <algorithm>

#include "access/ApproverTokens.h"
#include "core/RightCheck.h"
#include "movements/tests/DocumentQueryFixture.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

class DocumentReversalTest : public DocumentQueryTest {
protected:
    void SetUp() override
    {
        DocumentQueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The opening stock comes from a document, so the ledger checks hold.
        storePosted({QStringLiteral("QRD0"), DOC_TYPE_OTHER_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                     QStringLiteral("2026-12-01"), {{"13000010", "10", "2", "P1"}}});
    }

    // A sales issue of 3 of the 10 in batch P1, in the given state; only an
    // effective one has moved stock (a reversed one has given it back).
    void issue(const QString& number, int state)
    {
        Document d{number, DOC_TYPE_SALES_ISSUE, state};
        d.lines = {{"13000010", "-3", "2", "P1"}};
        if (state == DOC_STATUS_EFFECTIVE)
            storePosted(d);
        else
            store(d);
        // Every issue gets one approval record and one progress row, so the tests can see which of
        // them an undo removes: deletion takes both, a reversal keeps the record and clears the
        // progress.
        exec(QStringLiteral("INSERT INTO 审批记录 (单据编号, 步骤, 结果) VALUES (?, 1, 1)"), {number});
        exec(QStringLiteral("INSERT INTO 审批进度 (单据编号, 步骤) VALUES (?, 1)"), {number});
    }

    QStringList documentState(const QString& number)
    {
        return column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {number});
    }
    QString count(const char* table, const QString& number)
    {
        return column(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 单据编号 = ?").arg(QString::fromUtf8(table)),
                      {number})
            .value(0);
    }
};

// Stock comes back exactly once, and only for stock that was posted.
TEST_P(DocumentReversalTest, StateTable)
{
    struct Case {
        int state;  // -1: no such document
        bool reverse;
        int result;
        const char* stock;   // batch P1 afterwards
        const char* kept;    // 状态 afterwards, "" when deleted
        const char* records; // 审批记录 rows left
    };
    // Deletion works in each of the four states, reversal in state 1 alone. Stock moves back just
    // for state 1, where posting had lowered the batch to 7. The other states start at 10 and must
    // stay there, as 13 would mean that goods were returned which never left.
    const std::vector<Case> cases = {
        {0, false, 1, "10", "", "0"}, {0, true, 0, "10", "0", "1"},
        {1, false, 1, "10", "", "0"}, {1, true, 1, "10", "3", "1"},
        {2, false, 1, "10", "", "0"}, {2, true, 0, "10", "2", "1"},
        {3, false, 1, "10", "", "0"}, {3, true, 0, "10", "3", "1"},
        {-1, false, 0, "10", "", "0"}, {-1, true, 0, "10", "", "0"},
    };
    int n = 0;
    // The cases share one database and are not reset. That works because each must end with the
    // batch at 10, which is where the next one starts; the running number keeps their documents
    // apart, from XSD1 to XSD10.
    for (const Case& c : cases) {
        const QString number = QStringLiteral("XSD%1").arg(++n);
        SCOPED_TRACE(number.toStdString() + (c.reverse ? " reverse" : " delete"));
        if (c.state >= 0)
            issue(number, c.state);
        const int result = c.reverse ? CallReverseProcedure(conn, number) : CallDeleteProcedure(conn, number);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:%1@2").arg(c.stock)});
        // A deleted or unknown document gives no row, so value(0) is a null string, which Qt
        // treats as equal to the empty text in the table.
        EXPECT_EQ(documentState(number).value(0), QString::fromUtf8(c.kept));
        // An issue has one line, which stays or goes with its header.
        EXPECT_EQ(count("库房明细", number), QString::fromUtf8(*c.kept ? "1" : "0"));
        EXPECT_EQ(count("审批记录", number), QString::fromUtf8(c.records));
        // Progress is checked after a successful undo only; a refused one is not expected to clear
        // it.
        if (c.result == 1) {
            EXPECT_EQ(count("审批进度", number), QStringLiteral("0"));
        }
        EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
    }
}

// Undoing a document leaves each batch as if it had never been posted: an
// issue comes back without touching the batch's price, a receipt takes its
// value back out at its own price. The batch row may be gone, which sends
// SQLite's undo the general way too.
TEST_P(DocumentReversalTest, UndoRestoresTheBatchValue)
{
    struct Step {
        const char* number;
        int type;
        const char* quantity;
        const char* price;
    };
    struct Case {
        const char* name;
        std::vector<Step> posted;  // after the opening 10 @ 2
        const char* undone;
        bool reverse;
        const char* stock;  // batch P1 afterwards
    };
    // A receipt is averaged into the batch and taken out by value. ReceiptReversed: 10 at 2 plus
    // 10 at 4 is 60 over 20, price 3; minus 40 leaves 20 over 10, price 2 again. With 5 at 4 the
    // average 40 / 15 is kept as 2.6667, so the way back gives 15 x 2.6667 - 20 = 20.0005, over 10
    // and rounded 2.0001. Four decimals cannot do better, hence the odd expected price.
    const std::vector<Case> cases = {
        {"SaleReversed", {{"XSD1", DOC_TYPE_SALES_ISSUE, "-3", "9"}}, "XSD1", true, "P1:10@2"},
        {"SaleDeleted", {{"XSD1", DOC_TYPE_SALES_ISSUE, "-5", "20"}}, "XSD1", false, "P1:10@2"},
        {"ReceiptReversed", {{"CGD1", DOC_TYPE_PURCHASE_RECEIPT, "10", "4"}}, "CGD1", true, "P1:10@2"},
        {"ReceiptDeletedUpToRounding", {{"CGD1", DOC_TYPE_PURCHASE_RECEIPT, "5", "4"}}, "CGD1", false, "P1:10@2.0001"},
        // The receipt's value is more than the batch is worth now: the
        // batch keeps its price.
        {"ReceiptWorthMoreThanTheBatch",
         {{"CGD1", DOC_TYPE_PURCHASE_RECEIPT, "10", "10"},
          {"CGD2", DOC_TYPE_PURCHASE_RECEIPT, "20", "0"},
          {"XSD1", DOC_TYPE_SALES_ISSUE, "-30", "9"},
          {"CGD3", DOC_TYPE_PURCHASE_RECEIPT, "5", "0"}},
         "CGD1", true, "P1:5@2"},
        {"ReceiptBackToZeroKeepsThePrice",
         {{"XSD1", DOC_TYPE_SALES_ISSUE, "-10", "9"}, {"CGD1", DOC_TYPE_PURCHASE_RECEIPT, "4", "7"}},
         "CGD1", true, "P1:0@7"},
        // A return of goods sold (positive line of an issue type) goes back out.
        {"ReturnInOfAnIssueType", {{"XSD1", DOC_TYPE_SALES_ISSUE, "2", "5"}}, "XSD1", true, "P1:10@2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the opening receipt. The batch is reset with an UPDATE,
        // which needs its row to exist; that holds because an undo leaves a row behind even at
        // quantity 0.
        exec(QStringLiteral("DELETE FROM 库房明细 WHERE 单据编号 <> 'QRD0'"));
        exec(QStringLiteral("DELETE FROM 库单信息 WHERE 编号 <> 'QRD0'"));
        exec(QStringLiteral("UPDATE 库存信息 SET 数量 = 10, 单价 = 2 WHERE 商品编号 = '13000010'"));
        int day = 10;
        // Steps are posted in the order listed, dated from 2026-12-11 onwards, since each average
        // builds on the batch left by the step before.
        for (const Step& step : c.posted)
            storePosted({QString::fromUtf8(step.number), step.type, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                         QStringLiteral("2026-12-%1").arg(++day), {{"13000010", step.quantity, step.price, "P1"}}});
        const QString undone = QString::fromUtf8(c.undone);
        EXPECT_EQ(c.reverse ? CallReverseProcedure(conn, undone) : CallDeleteProcedure(conn, undone), DOCUMENT_UNDONE);
        // In ReceiptWorthMoreThanTheBatch the price goes from 2 to 6, then 3, and with the last
        // receipt back to 2, leaving 15 pieces worth 30. Taking out CGD1's 10 at 10 would leave 30
        // - 100 = -70, so only the quantity drops, to 5. In the case that ends at zero there is no
        // quantity to divide by, and the 7 stays.
        EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({c.stock}));
        EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
    }
}

TEST_P(DocumentReversalTest, ReversedThenDeletedRestoresOnce)
{
    issue(QStringLiteral("XSD1"), DOC_STATUS_EFFECTIVE);
    // 10 less the 3 issued. The reversal brings the batch to 10; the refused second reversal and
    // the deletion after it must not add another 3.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:7@2"}));
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD1")), 1);
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD1")), 0);
    EXPECT_EQ(CallDeleteProcedure(conn, QStringLiteral("XSD1")), 1);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

TEST_P(DocumentReversalTest, ReceiptWhoseGoodsLeftCannotBeUndone)
{
    // Two lines, of which only one becomes a problem: XSD2 takes 4 of the 5 in N1, so 1 is left
    // where undoing the receipt needs 5. The 2 pieces added to P1 are still there.
    storePosted({QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-10"), {{"13000011", "5", "1", "N1"}, {"13000010", "2", "2", "P1"}}});
    storePosted({QStringLiteral("XSD2"), DOC_TYPE_SALES_ISSUE, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-11"), {{"13000011", "-4", "1", "N1"}}});
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("CGD1")), DOCUMENT_SHORT);
    EXPECT_EQ(CallDeleteProcedure(conn, QStringLiteral("CGD1")), DOCUMENT_SHORT);
    EXPECT_EQ(documentState(QStringLiteral("CGD1")), Texts({"1"}));
    // The short line blocks the whole document. P1 could give its 2 back but stays at 12, so no
    // line is undone without the others.
    EXPECT_EQ(stockOf(QStringLiteral("13000011")), Texts({"N1:1@1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:12@2"}));
    // Once the issue is reversed the receipt can go too.
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD2")), 1);
    // N1 is at 5 again after the issue's reversal, which is just enough; the batch ends at 0 and
    // keeps its row and price.
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("CGD1")), 1);
    EXPECT_EQ(stockOf(QStringLiteral("13000011")), Texts({"N1:0@1"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

// Assembly products and production receipts are posted to the empty batch
// whatever their 发票号 says; undoing them takes from the same batch.
TEST_P(DocumentReversalTest, EmptyBatchPostingsComeBackExactly)
{
    storePosted({QStringLiteral("ZCD1"), DOC_TYPE_ASSEMBLY, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-10"), {{"13000010", "-4", "2", "P1"}, {"13000015", "1", "8.5", nullptr}}});
    storePosted({QStringLiteral("SCD2"), DOC_TYPE_PRODUCTION_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-10"), {{"13000015", "2", "8.5", "2026-12-01"}}});
    // 1 assembled and 2 produced share the batch with the empty name, although the production line
    // carries a 发票号. An undo that followed that field would look for a batch which does not exist.
    EXPECT_EQ(stockOf(QStringLiteral("13000015")), Texts({":3@8.5"}));
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("SCD2")), 1);
    // Deleting the assembly works in both directions at once: its product leaves the empty batch,
    // and the 4 pieces used up return to P1.
    EXPECT_EQ(CallDeleteProcedure(conn, QStringLiteral("ZCD1")), 1);
    EXPECT_EQ(stockOf(QStringLiteral("13000015")), Texts({":0@8.5"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

// Lines come back one by one, latest first, and fractions add up exactly;
// issues come back without revaluing the batch.
TEST_P(DocumentReversalTest, LinesComeBackOneByOneLatestFirst)
{
    storePosted({QStringLiteral("QRD1"), DOC_TYPE_OTHER_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-10"),
                 {{"13000012", "0.1", "1", "N2"}, {"13000012", "0.1", "1", "N2"}, {"13000012", "0.1", "1", "N2"}}});
    storePosted({QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-11"),
                 {{"13000010", "-3", "2", "P1"}, {"13000010", "-2.5", "2", "P1"}, {"13000012", "-0.3", "1", "N2"}}});
    storePosted({QStringLiteral("QRD2"), DOC_TYPE_OTHER_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-12"), {{"13000010", "1", "5", "P1"}}});
    // After the issue 4.5 pieces at 2 are left, worth 9. The receipt adds 1 at 5, so 14 / 5.5
    // gives 2.5455.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:5.5@2.5455"}));
    // Three times 0.1 less 0.3 has to be exactly 0. In binary floating point a tiny remainder
    // would be left, and the reversal and deletion below would carry it on.
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({"N2:0@1"}));

    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD1")), 1);
    // The issued goods come back at the batch's price as it stands, not at
    // the lines' 2 (which would make 2.2727).
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:11@2.5455"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({"N2:0.3@1"}));
    // The receipt can go only now: before the reversal its batch was empty, and its three lines of
    // 0.1 need the whole 0.3.
    EXPECT_EQ(CallDeleteProcedure(conn, QStringLiteral("QRD1")), 1);
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({"N2:0@1"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

TEST_P(DocumentReversalTest, LinesWithoutTheirBatchOrWarehouse)
{
    // A batch row gone since the issue is made again at the line's price.
    issue(QStringLiteral("XSD1"), DOC_STATUS_EFFECTIVE);
    exec(QStringLiteral("DELETE FROM 库存信息 WHERE 商品编号 = '13000010'"));
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD1")), 1);
    // Only the 3 issued pieces return, not the 7 lost with the deleted row. The batch then no
    // longer agrees with the documents, so this test makes no ledger check.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:3@2"}));

    // Among lines whose batches are still there, the one whose batch is
    // gone is put back by its key and the others into their batches.
    storePosted({QStringLiteral("QRD3"), DOC_TYPE_OTHER_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-11"), {{"13000012", "4", "1", "N2"}, {"13000013", "4", "3", "N3"}}});
    storePosted({QStringLiteral("XSD3"), DOC_TYPE_SALES_ISSUE, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-12"),
                 {{"13000012", "-1", "1", "N2"}, {"13000013", "-2", "3", "N3"}, {"13000012", "-1", "1", "N2"}}});
    exec(QStringLiteral("DELETE FROM 库存信息 WHERE 商品编号 = '13000013'"));
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD3")), 1);
    // N2 gets two separate lines back, 2 + 1 + 1 = 4, with the line for the missing batch between
    // them. N3 is created with the 2 returned pieces at the line's price 3.
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({"N2:4@1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000013")), Texts({"N3:2@3"}));

    // A line without a warehouse names no batch: nothing is put back.
    store({QStringLiteral("XSD2"), DOC_TYPE_SALES_ISSUE, 1, QStringLiteral("1000002"), QStringLiteral("1"),
           QStringLiteral("2026-12-11"), {{"13000010", "-1", "2", "P1"}, {"13000010", "-1", "2", "P1", ""}}});
    // The first line is complete and could be put back, but the second has an empty warehouse. The
    // refusal covers both: the batch stays at 3 instead of rising to 4, and the document stays in
    // state 1.
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD2")), 0);
    EXPECT_EQ(documentState(QStringLiteral("XSD2")), Texts({"1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:3@2"}));
}

// A batch that cannot be written back, after others were, fails the whole
// reversal: no batch keeps what was written, the document stays effective.
TEST_P(DocumentReversalTest, ABatchWriteFailingMidwayLeavesEverythingAsItWas)
{
    storePosted({QStringLiteral("QRD3"), DOC_TYPE_OTHER_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-11"), {{"13000012", "4", "1", "N2"}, {"13000013", "4", "3", "N3"}}});
    storePosted({QStringLiteral("XSD3"), DOC_TYPE_SALES_ISSUE, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-12"),
                 {{"13000010", "-1", "2", "P1"}, {"13000012", "-1", "1", "N2"}, {"13000013", "-2", "3", "N3"}}});
    // The trigger is created after the postings, because these update the same table and would be
    // refused too. It stops updates of one goods item only, so the other two batches can still be
    // written.
    const QString refused = QStringLiteral("SELECT RAISE(ABORT, '测试写入失败')");
    if (onSqlite()) {
        exec(QStringLiteral("CREATE TRIGGER 测试写入失败 BEFORE UPDATE ON 库存信息 WHEN NEW.商品编号 = '13000010' BEGIN ")
             + refused + QStringLiteral("; END"));
    } else {
        // PostgreSQL triggers call a function, so the error is raised there, while SQLite takes
        // the statement inside the trigger itself.
        exec(QStringLiteral("CREATE FUNCTION 测试写入失败() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION '测试写入失败'; "
                            "END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER 测试写入失败 BEFORE UPDATE ON 库存信息 FOR EACH ROW "
                            "WHEN (NEW.商品编号 = '13000010') EXECUTE FUNCTION 测试写入失败()"));
    }
    // Lines are undone latest first, so the refused item, on the first line, comes up last. N3 and
    // N2 have been written by then, and their old values below show that those writes were rolled
    // back.
    EXPECT_EQ(CallReverseProcedure(conn, QStringLiteral("XSD3")), 0);
    // A depth of 0 shows that the failed reversal left no transaction open on the connection.
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(documentState(QStringLiteral("XSD3")), Texts({"1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:9@2"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({"N2:3@1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000013")), Texts({"N3:2@3"}));
}

TEST_P(DocumentReversalTest, TwoClientsReversingOneDocumentRestoreOnce)
{
    issue(QStringLiteral("XSD1"), DOC_STATUS_EFFECTIVE);
    std::vector<int> results(2, -1);
    // Each client works on its own connection and writes to its own element of the vector, so the
    // threads share no result.
    atOnce(2, [&](Connection& own, int client) {
        results[static_cast<size_t>(client)] = CallReverseProcedure(own, QStringLiteral("XSD1"));
    });
    // Either client may win, so the results are sorted before comparing: one 1 and one 0. Were
    // both to succeed, the batch would hold 13.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

// A reversal racing the final approval of the same document either comes
// too early (nothing to reverse) or after it (the posted stock comes back).
TEST_P(DocumentReversalTest, ReversalAgainstFinalApprovalLeavesNoHalfState)
{
    const QString flow = QStringLiteral("20261217001");
    // A flow with a single approver step, bound to the handler's department and the document's
    // type, so that one approval is the final one.
    exec(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('流程', '{部门经理$}', ?)"), {flow});
    exec(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, '30001', 9)"), {flow});
    StockDocumentHeader h;
    h.编号 = QStringLiteral("XSD1");
    h.经手人 = QStringLiteral("1000002");
    h.仓库编号 = QStringLiteral("1");
    h.用户时间 = QStringLiteral("2026-12-10");
    h.单据类型 = DOC_TYPE_SALES_ISSUE;
    StockDocumentLine line;
    line.店面编号 = QStringLiteral("20001");
    line.仓库编号 = QStringLiteral("1");
    line.商品编号 = QStringLiteral("13000010");
    line.数量 = *Decimal4::parseStrict(QStringLiteral("-3"));
    line.单价 = *Decimal4::parseStrict(QStringLiteral("2"));
    line.发票号 = QStringLiteral("P1");
    const SaveResult saved = SaveStockDocument(
        conn, h, {line},
        {DOC_TYPE_SALES_ISSUE, true, MakeApprover(QStringLiteral("1000002"), QStringLiteral("30001"), QStringLiteral("会计"))});
    // The race needs a document that is saved but still waiting. If the save had made it
    // effective, the stock would already have moved and there would be nothing to approve.
    ASSERT_TRUE(saved.ok() && !saved.effective);

    ApproveOutcome approval = ApproveOutcome::Error;
    int reversal = -1;
    atOnce(2, [&](Connection& own, int client) {
        if (client == 0)
            approval = ApproveAndPost(own, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"),
                                      MakeApprover(QStringLiteral("1000001"), QStringLiteral("30001"), QStringLiteral("部门经理")))
                           .outcome;
        else
            reversal = CallReverseProcedure(own, QStringLiteral("XSD1"));
    });
    // The approval wins in both orders, because a reversal that comes first finds the document not
    // yet effective and changes nothing. Only the reversal's result tells which order took place.
    EXPECT_EQ(approval, ApproveOutcome::Final);
    // Reversal second: posting takes the batch to 7, the reversal back to 10, and the state is 3.
    // Reversal first: it returns 0, and the approval then leaves state 1 and 7 pieces. A mix, such
    // as state 3 with 7 pieces, would be the half state.
    if (reversal == 1) {
        EXPECT_EQ(documentState(QStringLiteral("XSD1")), Texts({"3"}));
        EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
    } else {
        EXPECT_EQ(reversal, 0);
        EXPECT_EQ(documentState(QStringLiteral("XSD1")), Texts({"1"}));
        EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:7@2"}));
    }
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

TEST_P(DocumentReversalTest, ListActionsAskThenTell)
{
    issue(QStringLiteral("XSD1"), DOC_STATUS_EFFECTIVE);
    // Answering No ends the action: no result box follows the question, and the document is
    // untouched.
    boxes.answer(MessageBoxService::No);
    ReverseDocument(QStringLiteral("XSD1"));
    EXPECT_EQ(documentState(QStringLiteral("XSD1")), Texts({"1"}));

    boxes.answer(MessageBoxService::Yes);
    ReverseDocument(QStringLiteral("XSD1"));
    boxes.answer(MessageBoxService::Yes);
    ReverseDocument(QStringLiteral("XSD1"));
    boxes.answer(MessageBoxService::Yes);
    DeleteDocument(QStringLiteral("XSD1"));
    // Seven texts from four calls: the question answered with No, then three questions each
    // followed by its result. The second reversal fails because the document is already reversed,
    // yet it can still be deleted.
    EXPECT_EQ(boxes.texts(),
              Texts({"将对单号为：XSD1的单据反冲，反冲后将恢复库存，你确定要反冲吗？",
                     "将对单号为：XSD1的单据反冲，反冲后将恢复库存，你确定要反冲吗？", "所选单据反冲成功，相应物料库存被恢复。",
                     "将对单号为：XSD1的单据反冲，反冲后将恢复库存，你确定要反冲吗？",
                     "反冲单据失败了，麻烦通知管理员作个记录，谢谢。",
                     "将对单号为：XSD1的单据删除，删除后不可恢复。\r\n且恢复库存，你确定要删掉吗？",
                     "所选单据成功删除，相应物料库存也被恢复。"}));
    EXPECT_EQ(boxes.shown().front().title, QStringLiteral("确认"));
    // One return of 3 pieces in total; deleting the reversed document adds nothing.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
}

TEST_P(DocumentReversalTest, WithoutTheRightNothingIsAsked)
{
    issue(QStringLiteral("XSD1"), DOC_STATUS_EFFECTIVE);
    // Each call lacks just the right it needs: deletion is tried without 95 and reversal without
    // 94. Having the other one does not help, and the refusal is the only box, so no question came
    // up.
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("37$94"));
    DeleteDocument(QStringLiteral("XSD1"));
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("37$95"));
    ReverseDocument(QStringLiteral("XSD1"));
    EXPECT_EQ(boxes.texts(), Texts({"权限不足,如工作需要,请联系管理员进行分配！", "权限不足,如工作需要,请联系管理员进行分配！"}));
    EXPECT_EQ(documentState(QStringLiteral("XSD1")), Texts({"1"}));
}

TEST_P(DocumentReversalTest, ARightTakenAwayWhileTheQuestionIsOpenUndoesNothing)
{
    issue(QStringLiteral("XSD1"), DOC_STATUS_EFFECTIVE);
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("37$94$95"));
    const QStringList stock = stockOf(QStringLiteral("13000010"));
    QStringList shown;
    // While the user reads the question, the administrator takes both rights away.
    const MessageBoxService::Handler previous =
        MessageBoxService::setHandler([&](const QString& text, int flags, const QString&) {
            shown << text;
            // Result boxes get a plain Ok. Only a question triggers the change in the database, so
            // the right is lost after the first check and before the work begins.
            if ((flags & MessageBoxService::Question) != MessageBoxService::Question)
                return MessageBoxService::Ok;
            exec(QStringLiteral("UPDATE 员工信息 SET 权限 = '37' WHERE 编号 = '1000002'"));
            return MessageBoxService::Yes;
        });
    ReverseDocument(QStringLiteral("XSD1"));
    // Gives 95 back so that the deletion gets as far as its own question, where the handler
    // removes it again.
    exec(QStringLiteral("UPDATE 员工信息 SET 权限 = '37$95' WHERE 编号 = '1000002'"));
    DeleteDocument(QStringLiteral("XSD1"));
    // Restored before the checks, as a failing ASSERT leaves the test at once and would leave
    // behind a handler that refers to its local variables.
    MessageBoxService::setHandler(previous);
    // Two questions and two failures. The count is asserted because the lines below index into the
    // list.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[1], QStringLiteral("反冲单据失败了，麻烦通知管理员作个记录，谢谢。\n") + kRightRefusedText);
    EXPECT_EQ(shown[3], QStringLiteral("删除失败了，麻烦通知管理员作个记录，谢谢。\n") + kRightRefusedText);
    EXPECT_EQ(documentState(QStringLiteral("XSD1")), Texts({"1"}));
    // The batch is compared with what it held after the issue, so neither attempt returned any
    // goods.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), stock);
}

// The failure is told after the rollback: while the box is up, another
// client writes at once instead of waiting for the box to go.
TEST_P(DocumentReversalTest, AnotherClientWritesWhileTheFailureIsShown)
{
    storePosted({QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-10"), {{"13000011", "5", "1", "N1"}}});
    storePosted({QStringLiteral("XSD2"), DOC_TYPE_SALES_ISSUE, 1, QStringLiteral("1000002"), QStringLiteral("1"),
                 QStringLiteral("2026-12-11"), {{"13000011", "-4", "1", "N1"}}});
    // The second connection is opened beforehand, so the only thing that can hold up its write is
    // a lock kept by the reversal.
    Connection other;
    ASSERT_TRUE(openAnother(other));
    bool otherWrote = false;
    QStringList shown;
    const MessageBoxService::Handler previous =
        MessageBoxService::setHandler([&](const QString& text, int flags, const QString&) {
            shown << text;
            if (flags == MessageBoxService::Question)
                return MessageBoxService::Yes;
            // Runs while the failure box is open. CGD1 brought 5 and only 1 is left, so the
            // reversal has failed by now; if its transaction were still open, this write to the
            // same batch could be blocked. The price is set to the 1 it already has, which leaves
            // the stock unchanged.
            otherWrote = other.execute(QStringLiteral("UPDATE 库存信息 SET 单价 = 1 WHERE 商品编号 = '13000011'"));
            return MessageBoxService::Ok;
        });
    ReverseDocument(QStringLiteral("CGD1"));
    MessageBoxService::setHandler(previous);
    // A shortage gives the plain failure text, without the added line about rights.
    EXPECT_EQ(shown.value(1), QStringLiteral("反冲单据失败了，麻烦通知管理员作个记录，谢谢。"));
    EXPECT_TRUE(otherWrote) << other.errorText().toStdString();
    EXPECT_EQ(documentState(QStringLiteral("CGD1")), Texts({"1"}));
}

SK_INSTANTIATE_BACKENDS(DocumentReversalTest);

} // namespace

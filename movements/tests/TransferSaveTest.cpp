/*
 * Saves transfer and pickup documents, approves some of them, and reads the results back from the
 * document, line and stock tables. Most tests first bring in a batch with receiveStock; a later
 * bindFlow call makes the following save wait for approval, while without one the save posts at
 * once. StockLedgerMismatches then checks that stock and ledger still agree.
 */
#include "movements/TransferSave.h"

#include "movements/MovementApproval.h"
#include "movements/tests/MovementsFixture.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

class TransferSaveTest : public MovementsTest {
protected:
    // The defaults give a transfer into warehouse 2; the pickup and same-warehouse cases override
    // the type or the receiver.
    MovementOutcome save(const QString& docNo, const std::vector<MovementLine>& lines, int type = DOC_TYPE_TRANSFER,
                         const QString& receiver = QStringLiteral("2"))
    {
        MovementHeader h = header(docNo);
        h.收货仓编号 = receiver;
        return SaveTransferDocument(conn, type, h, lines);
    }
};

TEST_P(TransferSaveTest, TransferWithoutFlowMovesTheBatchBetweenWarehouses)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // The line takes 4 of product 13000010 from batch P1, the batch that was just received.
    const MovementOutcome r = save(QStringLiteral("DBD1"), {line(10, "4", "2.5")});
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(r.effective);
    EXPECT_EQ(r.message, QStringLiteral("调拨单据保存成功！"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库编号, 收货仓编号, 方式, 状态, 单据类型 FROM 库单信息 WHERE 编号 = 'DBD1'")),
              Texts({"1|2|调拨单|1|5"}));
    // One entered line is stored as two rows, -4 in warehouse 1 and 4 in warehouse 2, so warehouse
    // 1 keeps 10 - 4 = 6.
    EXPECT_EQ(storedLines(QStringLiteral("DBD1")), Texts({"1|-4|P1", "2|4|P1"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:6"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:4"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(TransferSaveTest, TransferWithFlowWaitsUntilTheFinalApprovalPostsIt)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // The flow must be bound before the save, as it decides whether the save posts. Its two steps
    // name 1000001 and 1000003, which person(1) and person(3) stand for below.
    bindFlow(DOC_TYPE_TRANSFER, {"{1000001$}", "{1000003$}"});
    const MovementOutcome saved = save(QStringLiteral("DBD1"), {line(10, "4")});
    ASSERT_TRUE(saved.done) << saved.message.toStdString();
    EXPECT_FALSE(saved.effective);
    EXPECT_EQ(state(QStringLiteral("DBD1")), DOC_STATUS_PENDING);
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));

    const MovementOutcome step = ApproveMovementDocument(conn, DOC_TYPE_TRANSFER, QStringLiteral("DBD1"), person(1));
    EXPECT_EQ(step.message, QStringLiteral("审核完毕"));
    EXPECT_TRUE(step.done);
    EXPECT_EQ(state(QStringLiteral("DBD1")), DOC_STATUS_PENDING);
    // The first of two approvals succeeds but moves nothing: the batch still holds 10 and the
    // document stays pending.
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));

    const MovementOutcome final = ApproveMovementDocument(conn, DOC_TYPE_TRANSFER, QStringLiteral("DBD1"), person(3));
    EXPECT_EQ(final.message, QStringLiteral("更新库存信息成功！"));
    EXPECT_EQ(state(QStringLiteral("DBD1")), DOC_STATUS_EFFECTIVE);
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:6"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:4"}));
    // Each approval step writes one log entry, the last one included.
    EXPECT_EQ(logEvents(), Texts({"审核调拨单:DBD1", "审核调拨单:DBD1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Stock may have left the batch between the save and the last approval.
TEST_P(TransferSaveTest, ShortBatchAtApprovalUndoesTheStep)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_TRANSFER, {"{1000001$}"});
    // Product 11 has no stock yet and the save still succeeds, so a waiting document is not
    // checked against stock. Its line comes before the one that will run short, so the test can
    // show that nothing of it remains posted.
    ASSERT_TRUE(save(QStringLiteral("DBD1"), {line(11, "1", "1", "Q"), line(10, "8")}).done);
    // Stock and receipt rows are lowered together, or the mismatch check at the end would fail.
    // The RKD filter leaves the rows of the waiting transfer alone.
    exec(QStringLiteral("UPDATE 库存信息 SET 数量 = 5"));
    exec(QStringLiteral("UPDATE 库房明细 SET 数量 = 5 WHERE 单据编号 LIKE 'RKD%'"));
    // Batch Q comes in only after the updates, because the first one has no condition and would
    // set its quantity to 5 too.
    receiveStock(QStringLiteral("13000011"), QStringLiteral("Q"), "3");

    const MovementOutcome r = ApproveMovementDocument(conn, DOC_TYPE_TRANSFER, QStringLiteral("DBD1"), person(1));
    EXPECT_FALSE(r.done);
    // Q has 3 for the 1 wanted, but P1 has 5 for the 8 wanted, and that one line fails the whole
    // approval.
    EXPECT_EQ(r.message, QStringLiteral("商品10:P1库存不足!"));
    EXPECT_EQ(state(QStringLiteral("DBD1")), DOC_STATUS_PENDING);
    // The approval record goes back together with the stock, so the same step is still open
    // afterwards.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 审批记录")), Texts({"0"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000011")), Texts({"Q:3"}));
    EXPECT_TRUE(logEvents().isEmpty());
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Every stored row is posted once: out of the warehouse and back in.
TEST_P(TransferSaveTest, SameWarehouseTransferNetsZero)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // No flow is bound yet, so DBD1 posts at once and leaves 10 - 4 + 4 = 10. That gives DBD2 the
    // full batch to take.
    ASSERT_TRUE(save(QStringLiteral("DBD1"), {line(10, "4")}, DOC_TYPE_TRANSFER, QStringLiteral("1")).done);
    bindFlow(DOC_TYPE_TRANSFER, {"{1000001$}"});
    ASSERT_TRUE(save(QStringLiteral("DBD2"), {line(10, "10")}, DOC_TYPE_TRANSFER, QStringLiteral("1")).done);
    const MovementOutcome r = ApproveMovementDocument(conn, DOC_TYPE_TRANSFER, QStringLiteral("DBD2"), person(1));
    EXPECT_EQ(r.message, QStringLiteral("更新库存信息成功！"));
    // Both rows name warehouse 1, and 10 - 10 + 10 leaves the batch at 10.
    EXPECT_EQ(storedLines(QStringLiteral("DBD2")), Texts({"1|-10|P1", "1|10|P1"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// A row with something but no name refuses the save; an empty row is
// passed over and an empty quantity is 0.
TEST_P(TransferSaveTest, EmptyNameIsRefusedAndEmptyQuantityIsZero)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    MovementLine unnamed = line(12, "1");
    // A normal space and an ideographic space (U+3000) together still count as an empty name.
    unnamed.名称 = QStringLiteral(" \u3000");
    const MovementOutcome refused =
        save(QStringLiteral("LHD1"), {line(10, "2"), line(11, "", ""), unnamed, line(13, "1")}, DOC_TYPE_PICKUP);
    EXPECT_FALSE(refused.done);
    // Rows are counted from 1 in the order given. The second row, with empty quantity and price,
    // does not stop the save because it has a name.
    EXPECT_EQ(refused.message, QStringLiteral("第3行物品名称为空！"));
    // The state is -1 when no such document is stored, so the valid first row was not kept either.
    EXPECT_EQ(state(QStringLiteral("LHD1")), -1);
    const MovementLine blank{QString(), QString(), QString(), QString(), QString(), QString()};
    // The number LHD1 can be used again since the refused save left nothing behind.
    const MovementOutcome r = save(QStringLiteral("LHD1"), {line(10, "2"), blank, line(11, "", "")}, DOC_TYPE_PICKUP);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("领货单据保存成功！"));
    // The blank row stores nothing, so two lines give four rows. An empty quantity becomes 0 and
    // needs no stock of product 11, while an empty price is stored as NULL.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量, 单价 FROM 库房明细 WHERE 单据编号 = 'LHD1' ORDER BY ID")),
              Texts({"13000010|-2|1", "13000010|2|1", "13000011|0|NULL", "13000011|0|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 方式, 单据类型 FROM 库单信息 WHERE 编号 = 'LHD1'")), Texts({"领货单|13"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(TransferSaveTest, ThirdLineShortLeavesNothing)
{
    // Each of the three batches holds 5: lines of 1 and 2 fit, the third wants 6 and fails.
    for (int n : {10, 11, 12})
        receiveStock(QStringLiteral("130000%1").arg(n), QStringLiteral("P1"), "5");
    const MovementOutcome r =
        save(QStringLiteral("LHD1"), {line(10, "1"), line(11, "2"), line(12, "6")}, DOC_TYPE_PICKUP);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, QStringLiteral("商品12:P1库存不足!"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 编号 = 'LHD1'")), Texts({"0"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据编号 = 'LHD1'")), Texts({"0"}));
    // The first line would have fitted, yet its batch is back at 5 and the receiving warehouse has
    // no batch at all.
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:5"}));
    EXPECT_TRUE(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")).isEmpty());
}

TEST_P(TransferSaveTest, CompletenessNamesTheDocument)
{
    MovementHeader h = header(QStringLiteral("DBD1"));
    EXPECT_TRUE(TransferIncompleteText(DOC_TYPE_TRANSFER, h, {line(10, "1")}).isEmpty());
    EXPECT_EQ(TransferIncompleteText(DOC_TYPE_TRANSFER, h, {}), QStringLiteral("请完整填写调拨单据信息！"));
    // A receiver of -1 counts as not chosen, so the document is incomplete even though it has a
    // line.
    h.收货仓编号 = QStringLiteral("-1");
    EXPECT_EQ(TransferIncompleteText(DOC_TYPE_PICKUP, h, {line(10, "1")}), QStringLiteral("请完整填写调拨单据信息！"));
}

// Two clients take 6 of the last 10 of one batch at the same moment.
TEST_P(TransferSaveTest, TwoTransfersCannotOverdrawABatch)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // Each client works on its own connection and takes its document number from i, so the two
    // compete for the batch and not for a number.
    const QStringList messages = messagesAtOnce([&](Connection& own, int i) {
        return SaveTransferDocument(own, DOC_TYPE_TRANSFER, header(QStringLiteral("DBD%1").arg(i)), {line(10, "6")});
    });
    // Together they want 12 of 10, so just one can succeed, whichever comes first.
    EXPECT_EQ(messages, Texts({"商品10:P1库存不足!", "调拨单据保存成功！"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:4"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:6"}));
    // Two rows are the winner's out and in pair; the loser leaves none.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据类型 = 5")), Texts({"2"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// TEST_P bodies run only once their suite is instantiated with parameters.
SK_INSTANTIATE_BACKENDS(TransferSaveTest);

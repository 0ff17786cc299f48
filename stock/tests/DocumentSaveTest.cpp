/*
 * Tests the saving, approving and posting of stock documents against a database, including several
 * clients at once and a client killed halfway. SaveStockDocument checks the values, looks up the
 * flow bound to the document type, writes header and lines, and then either posts the stock at
 * once or leaves the document pending. ApproveAndPost later takes a pending document through its
 * steps and posts the stored lines at the last one. A failed save reports its stage, line index
 * and code and leaves nothing of the document. StockLedgerMismatches compares the stock with the
 * documents and must come back empty.
 */
#include "stock/DocumentSave.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <csignal>
#include <memory>
#include <random>

#include "access/ApprovalFlows.h"
#include "stock/DocumentTypes.h"
#include "stock/tests/StockFixture.h"

class DocumentSaveTest : public StockTest {
protected:
    // The header table is keyed by 编号, the other tables by 单据编号. The table name is pasted into the
    // statement and must be a literal; only the document number is bound. A query without a result
    // also reads as 0.
    int count(const char* table, const QString& docNo)
    {
        const QString key = QString::fromUtf8(table) == QStringLiteral("库单信息") ? QStringLiteral("编号")
                                                                                 : QStringLiteral("单据编号");
        return column(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QString::fromUtf8(table), key), {docNo})
            .value(0)
            .toInt();
    }
    // Saves as a purchase receipt unless told otherwise. Whether the document waits depends on the
    // flow bound at that moment, not on this helper.
    SaveResult receive(const QString& docNo, const std::vector<Line>& list, int type = DOC_TYPE_PURCHASE_RECEIPT)
    {
        return SaveStockDocument(conn, header(docNo, type), lines(list), rules(type));
    }
};

TEST_P(DocumentSaveTest, DocumentWithoutFlowIsEffectiveAndPosted)
{
    const SaveResult r = receive(QStringLiteral("CGD1"), {{"13000010", "4", "2.5", "P1"}, {"13000011", "1", "3", ""}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.effective);
    EXPECT_EQ(state(QStringLiteral("CGD1")), DOC_STATUS_EFFECTIVE);
    // No flow means no trace of one: step, flow type and approver all stay NULL rather than empty.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 流程 IS NULL AND 流程类型 IS NULL AND 审核人 IS NULL")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(count("库房明细", QStringLiteral("CGD1")), 2);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:4@2.5")});
    // An empty batch is a batch of its own and shows as nothing before the colon.
    EXPECT_EQ(stockOf(QStringLiteral("13000011")), QStringList{QStringLiteral(":1@3")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(DocumentSaveTest, DocumentWithFlowWaitsWithItsFirstStep)
{
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}{1*}", "{1000003$}"});
    const SaveResult r = receive(QStringLiteral("CGD1"), {{"13000010", "4", "2.5", "P1"}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_FALSE(r.effective);
    EXPECT_EQ(state(QStringLiteral("CGD1")), DOC_STATUS_PENDING);
    // The header keeps the whole text of the step it waits for, here both tokens of the first
    // step. The flow type ends in the document type padded to three digits, 007.
    EXPECT_EQ(column(QStringLiteral("SELECT 流程 || '|' || 流程类型 FROM 库单信息")),
              QStringList{QStringLiteral("{1000001$}{1*}|20261217007")});
    // The progress row points at the first step of the flow, the one with the lowest ID.
    EXPECT_EQ(column(QStringLiteral("SELECT 步骤 FROM 审批进度")),
              column(QStringLiteral("SELECT MIN(ID) FROM 流程控制")));
    // A pending document moves no stock, and the ledger comparison accepts that its lines are not
    // posted.
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Every save follows the flow as it is bound at that moment, also when it
// was bound, changed or dropped between two saves of one connection.
TEST_P(DocumentSaveTest, EachSaveFollowsTheFlowAsItIsBoundThen)
{
    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto saveAndState = [this](const char* docNo) {
        const SaveResult r = receive(QString::fromUtf8(docNo), {{"13000010", "1", "1", "P1"}});
        EXPECT_TRUE(r.ok()) << docNo << ": " << r.error.toStdString();
        return state(QString::fromUtf8(docNo));
    };
    auto token = [this](const char* docNo) {
        return column(QStringLiteral("SELECT 流程 FROM 库单信息 WHERE 编号 = ?"), {QString::fromUtf8(docNo)}).value(0);
    };
    EXPECT_EQ(saveAndState("CGD1"), DOC_STATUS_EFFECTIVE);
    EXPECT_EQ(saveAndState("CGD2"), DOC_STATUS_EFFECTIVE);
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000003$}"});
    EXPECT_EQ(saveAndState("CGD3"), DOC_STATUS_PENDING);
    EXPECT_EQ(token("CGD3"), QStringLiteral("{1000003$}"));
    // The step changed by somebody else.
    Connection other;
    // The change comes over a second connection, so anything conn remembered about the flow would
    // now be out of date.
    ASSERT_TRUE(openAnother(other));
    ASSERT_TRUE(other.execute(QStringLiteral("UPDATE 流程控制 SET 审批员编号 = '{1000001$}'")));
    EXPECT_EQ(saveAndState("CGD4"), DOC_STATUS_PENDING);
    EXPECT_EQ(token("CGD4"), QStringLiteral("{1000001$}"));
    ASSERT_TRUE(other.execute(QStringLiteral("DELETE FROM 流程绑定")));
    EXPECT_EQ(saveAndState("CGD5"), DOC_STATUS_EFFECTIVE);
    // Only CGD1, CGD2 and CGD5 took effect, one piece each; the pending ones added nothing.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:3@1")});
    EXPECT_EQ(conn.transactionDepth(), 0);
    // Bound again, and saved within a transaction of the caller, which must
    // not fail for it.
    ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, '30001', ?)"),
                              {QStringLiteral("20261217%1").arg(DOC_TYPE_PURCHASE_RECEIPT, 3, 10, QLatin1Char('0')),
                               DOC_TYPE_PURCHASE_RECEIPT}));
    // The save now runs inside an open transaction, so its work is final only with the commit
    // below.
    ASSERT_TRUE(conn.beginTrans());
    EXPECT_EQ(saveAndState("CGD6"), DOC_STATUS_PENDING);
    EXPECT_TRUE(conn.commitTrans()) << conn.errorText().toStdString();
    // Deleting the binding left the step itself in place, so binding again brings back the text
    // last written by the other connection.
    EXPECT_EQ(token("CGD6"), QStringLiteral("{1000001$}"));
}

TEST_P(DocumentSaveTest, ShortLineLeavesNothingOfTheDocument)
{
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "10", "1", "P1"}}).ok());
    std::vector<Line> issue;
    for (int i = 0; i < 10; ++i)
        issue.push_back({"13000010", i == 6 ? "-8" : "-0.5", "1", "P1"});
    const SaveResult r = SaveStockDocument(conn, header(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE), lines(issue),
                                           rules(DOC_TYPE_SALES_ISSUE));
    EXPECT_EQ(r.stage, SaveStage::Posting);
    EXPECT_EQ(r.lineIndex, 6);
    EXPECT_EQ(r.code, STOCK_SHORT);
    // Header, lines and the six movements already made are all gone, and the batch is back at 10.
    EXPECT_EQ(count("库单信息", QStringLiteral("XSD1")), 0);
    EXPECT_EQ(count("库房明细", QStringLiteral("XSD1")), 0);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:10@1")});
    EXPECT_EQ(conn.transactionDepth(), 0);
    // The same number saves once the lines are right.
    issue[6].quantity = "-1";
    ASSERT_TRUE(SaveStockDocument(conn, header(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE), lines(issue),
                                  rules(DOC_TYPE_SALES_ISSUE))
                    .ok());
    // Nine lines of 0.5 and one of 1 make 5.5, which leaves 4.5.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:4.5@1")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// What a stored column cannot keep exactly is refused before anything is
// written: a line's own values, and a posting whose balance or price would
// leave the range.
TEST_P(DocumentSaveTest, ValuesBeyondTheStoredRangeWriteNothing)
{
    // An opening balance of 60000000000 is within the range, but adding the same again goes beyond
    // it.
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "60000000000", "1", "P1"}}).ok());
    struct Case {
        const char* name;
        Line line;
        SaveStage stage;
        int code;
    };
    // The first four lines are refused on their own values; in "amount" both factors fit but their
    // product does not. "balance" would reach 120000000000. "average price" would leave 0.0001
    // pieces carrying a value of 60000000000, a price far out of range. The last two show only
    // when posting, hence the other stage and code.
    const Case cases[] = {
        {"quantity", {"13000011", "100000000000", "1", "P1"}, SaveStage::Line, 0},
        {"negative quantity", {"13000011", "-100000000000", "1", "P1"}, SaveStage::Line, 0},
        {"price", {"13000011", "1", "100000000000", "P1"}, SaveStage::Line, 0},
        {"amount", {"13000011", "1000000", "1000000", "P1"}, SaveStage::Line, 0},
        {"balance", {"13000010", "60000000000", "1", "P1"}, SaveStage::Posting, STOCK_FAILED},
        {"average price", {"13000010", "-59999999999.9999", "0", "P1"}, SaveStage::Posting, STOCK_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveResult r = receive(QStringLiteral("CGD2"), {{"13000012", "1", "1", "P1"}, c.line});
        EXPECT_EQ(r.stage, c.stage);
        EXPECT_EQ(r.lineIndex, 1);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(count("库单信息", QStringLiteral("CGD2")), 0);
        EXPECT_EQ(count("库房明细", QStringLiteral("CGD2")), 0);
        EXPECT_TRUE(stockOf(QStringLiteral("13000011")).isEmpty());
        EXPECT_TRUE(stockOf(QStringLiteral("13000012")).isEmpty());
    }
    EXPECT_EQ(column(QStringLiteral("SELECT 数量 FROM 库存信息 WHERE 商品编号 = '13000010'")), Texts({"60000000000"}));
    // The header's amounts are held to the same range.
    StockDocumentHeader h = header(QStringLiteral("CGD2"), DOC_TYPE_PURCHASE_RECEIPT);
    h.记账 = dec("100000000000");
    EXPECT_EQ(SaveStockDocument(conn, h, lines({{"13000012", "1", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT)).stage,
              SaveStage::Header);
    EXPECT_EQ(count("库单信息", QStringLiteral("CGD2")), 0);
    // The largest quantity is kept to its last digit.
    ASSERT_TRUE(receive(QStringLiteral("CGD3"), {{"13000011", "99999999999.9999", "0.0001", "P1"}}).ok());
    // The database compares the number itself, so the check does not depend on how the value is
    // turned into text.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库存信息 WHERE 商品编号 = '13000011' "
                                    "AND 数量 = 99999999999.9999")),
              Texts({"1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// A batch longer than its column keeps is refused by its field before
// anything is written, alike on both backends; one at the length is stored
// whole.
TEST_P(DocumentSaveTest, TextsLongerThanTheirColumnsWriteNothing)
{
    // 50 characters is the longest batch that fits; tooLong is 51.
    const QString longest(50, u'批');
    const QString tooLong = longest + QStringLiteral("号");
    std::vector<StockDocumentLine> written = lines({{"13000012", "1", "1", "P1"}, {"13000011", "1", "1", "P1"}});
    written[1].发票号 = tooLong;
    SaveResult r = SaveStockDocument(conn, header(QStringLiteral("CGD2"), DOC_TYPE_PURCHASE_RECEIPT), written,
                          rules(DOC_TYPE_PURCHASE_RECEIPT));
    EXPECT_EQ(r.stage, SaveStage::Line);
    EXPECT_EQ(r.lineIndex, 1);
    EXPECT_EQ(r.reason, QStringLiteral("发票号超出长度(最多50个字符)"));
    StockDocumentHeader h = header(QStringLiteral("CGD2"), DOC_TYPE_PURCHASE_RECEIPT);
    // The same text now sits in the header while the line is cut to the limit, so the refusal must
    // come from the header check.
    h.发票号 = tooLong;
    written[1].发票号 = longest;
    r = SaveStockDocument(conn, h, written, rules(DOC_TYPE_PURCHASE_RECEIPT));
    EXPECT_EQ(r.stage, SaveStage::Header);
    EXPECT_EQ(r.reason, QStringLiteral("发票号超出长度(最多50个字符)"));
    EXPECT_EQ(count("库单信息", QStringLiteral("CGD2")), 0);
    EXPECT_EQ(count("库房明细", QStringLiteral("CGD2")), 0);

    h.发票号 = longest;
    // At exactly 50 characters the batch is accepted, and it is read back whole below.
    ASSERT_TRUE(SaveStockDocument(conn, h, written, rules(DOC_TYPE_PURCHASE_RECEIPT)).ok());
    EXPECT_EQ(column(QStringLiteral("SELECT 发票号 FROM 库房明细 WHERE 单据编号 = 'CGD2' AND 商品编号 = '13000011'")),
              QStringList{longest});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(DocumentSaveTest, NegativeReceiptBelowZeroFails)
{
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "3", "1", "P1"}}).ok());
    const SaveResult r = receive(QStringLiteral("CGD2"), {{"13000011", "1", "1", "P1"}, {"13000010", "-5", "1", "P1"}});
    // 3 - 5 would leave -2. The same shortage on an issue is STOCK_SHORT; on a receipt it is
    // STOCK_FAILED.
    EXPECT_EQ(r.stage, SaveStage::Posting);
    EXPECT_EQ(r.lineIndex, 1);
    EXPECT_EQ(r.code, STOCK_FAILED);
    EXPECT_EQ(count("库单信息", QStringLiteral("CGD2")), 0);
    // 3 - 2 leaves 1, so a negative receipt is allowed as long as the batch does not fall below 0.
    ASSERT_TRUE(receive(QStringLiteral("CGD3"), {{"13000010", "-2", "1", "P1"}}).ok());
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:1@1")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Each line moves its batch in the order of the lines, whichever way the
// save posts; a failing line is named and leaves every batch as it was.
TEST_P(DocumentSaveTest, LinesMoveTheirBatchesInOrderOrNameTheFirstThatCannot)
{
    // Stock in batch P1 before the save, written directly to the table and not by a document.
    struct Opening {
        const char* goods;
        const char* quantity;  // nullptr: a row without quantity and price
        const char* price;
    };
    // For a saved document line is -1 and code 0; otherwise line is the index of the first line
    // that cannot be posted. a and b are the stock afterwards, which after a failure must equal
    // the opening stock.
    struct Case {
        const char* name;
        std::vector<Opening> opening;
        int type;
        std::vector<Line> lines;
        SaveStage stage;
        int line;
        int code;
        QStringList a;  // 13000010 afterwards
        QStringList b;  // 13000011 afterwards
    };
    // The document type, not the sign of the quantity, chooses the code for a shortage: both types
    // appear below with negative and positive lines.
    const int in = DOC_TYPE_PURCHASE_RECEIPT;
    const int out = DOC_TYPE_SALES_ISSUE;
    const SaveStage saved = SaveStage::Saved;
    const SaveStage posting = SaveStage::Posting;
    // clang-format off
    const Case cases[] = {
        {"new batches", {}, in, {{"13000010", "5", "2", "P1"}, {"13000011", "1", "3", "P1"}},
         saved, -1, 0, {"P1:5@2"}, {"P1:1@3"}},
        {"the average rounds half away from zero", {{"13000010", "1", "0.0001"}}, in, {{"13000010", "1", "0.0002", "P1"}},
         saved, -1, 0, {"P1:2@0.0002"}, {}},
        {"a negative receipt can average below zero", {{"13000010", "10", "1"}}, in, {{"13000010", "-4", "5", "P1"}},
         saved, -1, 0, {"P1:6@-1.6667"}, {}},
        {"a receipt back to 0 takes the line's price", {{"13000010", "4", "3"}}, in, {{"13000010", "-4", "9", "P1"}},
         saved, -1, 0, {"P1:0@9"}, {}},
        {"each receipt of a batch averages what the one before left",
         {{"13000010", "1", "0"}}, in, {{"13000010", "2", "1", "P1"}, {"13000011", "1", "1", "P1"}, {"13000010", "3", "0", "P1"}},
         saved, -1, 0, {"P1:6@0.3334"}, {"P1:1@1"}},
        {"out, in and out of one batch", {{"13000010", "3", "1"}}, out,
         {{"13000010", "-2", "1", "P1"}, {"13000010", "1", "4", "P1"}, {"13000010", "-1", "7", "P1"}},
         saved, -1, 0, {"P1:1@2.5"}, {}},
        {"five issues of one batch", {{"13000010", "10", "1"}}, out,
         {{"13000010", "-1", "1", "P1"}, {"13000010", "-1", "1", "P1"}, {"13000010", "-1", "1", "P1"},
          {"13000010", "-1", "1", "P1"}, {"13000010", "-1", "1", "P1"}},
         saved, -1, 0, {"P1:5@1"}, {}},
        {"issuing everything keeps the row and its price", {{"13000010", "5", "2"}}, out, {{"13000010", "-5", "9", "P1"}},
         saved, -1, 0, {"P1:0@2"}, {}},
        {"a row without quantity and price holds nothing", {{"13000010", nullptr, nullptr}}, in,
         {{"13000010", "2", "3", "P1"}}, saved, -1, 0, {"P1:2@3"}, {}},
        {"an issue beyond the stock", {{"13000010", "5", "1"}, {"13000011", "1", "1"}}, out,
         {{"13000010", "-2", "1", "P1"}, {"13000011", "-3", "1", "P1"}, {"13000010", "-1", "1", "P1"}},
         posting, 1, STOCK_SHORT, {"P1:5@1"}, {"P1:1@1"}},
        {"the second issue of a batch beyond what the first left", {{"13000010", "5", "1"}}, out,
         {{"13000010", "-4", "1", "P1"}, {"13000011", "1", "1", "P1"}, {"13000010", "-2", "1", "P1"}},
         posting, 2, STOCK_SHORT, {"P1:5@1"}, {}},
        {"an issue from a row without quantity", {{"13000010", nullptr, nullptr}}, out,
         {{"13000010", "-1", "1", "P1"}}, posting, 0, STOCK_SHORT, {"P1:NULL@NULL"}, {}},
        {"an issue from a missing batch", {{"13000011", "1", "1"}}, out,
         {{"13000011", "-1", "1", "P1"}, {"13000010", "-1", "1", "P1"}}, posting, 1, STOCK_SHORT, {}, {"P1:1@1"}},
        {"a receipt below 0", {{"13000010", "3", "1"}}, in, {{"13000011", "1", "1", "P1"}, {"13000010", "-5", "1", "P1"}},
         posting, 1, STOCK_FAILED, {"P1:3@1"}, {}},
    };
    // clang-format on
    int number = 0;
    for (const Case& c : cases) {
        // Clears what the case before left. The documents of earlier cases stay, so each case
        // needs a new number.
        exec(QStringLiteral("DELETE FROM 库存信息"));
        for (const Opening& o : c.opening) {
            // Without a quantity the row is inserted with NULL in quantity and price; that has to
            // count as an empty batch, for receipts as for issues.
            if (o.quantity)
                putStock(QString::fromUtf8(o.goods), QStringLiteral("P1"), o.quantity, o.price);
            else
                exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号) VALUES ('20001', '1', ?, 'P1')"),
                     {QString::fromUtf8(o.goods)});
        }
        const QString docNo = QStringLiteral("D%1").arg(++number);
        const SaveResult r = SaveStockDocument(conn, header(docNo, c.type), lines(c.lines), rules(c.type));
        // The stage is checked first, with the error text, since the line and the code mean little
        // when the save stopped somewhere else.
        EXPECT_EQ(r.stage, c.stage) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.lineIndex, c.line) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(count("库单信息", docNo), c.stage == saved ? 1 : 0) << c.name;
        EXPECT_EQ(stockOf(QStringLiteral("13000010")), c.a) << c.name;
        EXPECT_EQ(stockOf(QStringLiteral("13000011")), c.b) << c.name;
        EXPECT_EQ(conn.transactionDepth(), 0) << c.name;
    }
}

// A save that fails within the caller's transaction takes back only its
// own work: the caller's transaction goes on and commits.
TEST_P(DocumentSaveTest, FailedSaveWithinACallersTransactionLeavesItUsable)
{
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "2", "1", "P1"}}).ok());
    ASSERT_TRUE(conn.beginTrans());
    // The caller's own change, made before the failing save; it has to survive that failure and be
    // committed.
    exec(QStringLiteral("UPDATE 商品信息 SET 备注 = '盘点中' WHERE 编号 = '13000011'"));
    const SaveResult shortIssue = SaveStockDocument(conn, header(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE),
                                                    lines({{"13000011", "1", "1", "P1"}, {"13000010", "-3", "1", "P1"}}),
                                                    rules(DOC_TYPE_SALES_ISSUE));
    EXPECT_EQ(shortIssue.stage, SaveStage::Posting);
    EXPECT_EQ(shortIssue.lineIndex, 1);
    EXPECT_EQ(shortIssue.code, STOCK_SHORT);
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000003$}"});
    // This time a statement is refused by the database. PostgreSQL then rejects further commands
    // until a rollback, at least to a savepoint, so the save that follows shows the transaction
    // was made usable again.
    EXPECT_EQ(receive(QStringLiteral("CGD1"), {{"13000010", "1", "1", "P1"}}).stage, SaveStage::Header)
        << "the number is taken";
    EXPECT_TRUE(receive(QStringLiteral("CGD2"), {{"13000010", "1", "1", "P1"}}).ok());
    EXPECT_TRUE(conn.commitTrans()) << conn.errorText().toStdString();
    EXPECT_EQ(state(QStringLiteral("CGD2")), DOC_STATUS_PENDING);
    EXPECT_EQ(count("库单信息", QStringLiteral("XSD1")), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT 备注 FROM 商品信息 WHERE 编号 = '13000011'")),
              QStringList{QStringLiteral("盘点中")});
    // CGD2 waits for approval, so only the 2 pieces from CGD1 are there.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:2@1")});
}

TEST_P(DocumentSaveTest, FailedLineInsertAndFailedLookupWriteNothing)
{
    // A line the database refuses (its number column is required).
    std::vector<StockDocumentLine> bad = lines({{"13000010", "1", "1", "P1"}, {"13000011", "1", "1", "P1"}});
    // The index makes the database itself refuse a second line with the same goods in one
    // document, a failure no check of the values can foresee.
    exec(QStringLiteral("CREATE UNIQUE INDEX 试验_唯一 ON 库房明细 (单据编号, 商品编号)"));
    bad[1].商品编号 = bad[0].商品编号;
    SaveResult r = SaveStockDocument(conn, header(QStringLiteral("CGD1"), 7), bad, rules(7));
    EXPECT_EQ(r.stage, SaveStage::Line);
    // The first line was already inserted when the second failed; it goes together with the
    // header.
    EXPECT_EQ(r.lineIndex, 1);
    EXPECT_EQ(count("库单信息", QStringLiteral("CGD1")), 0);
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());

    // The binding cannot be read: no document, and certainly not an effective one.
    exec(QStringLiteral("DROP TABLE 流程绑定"));
    r = receive(QStringLiteral("CGD2"), {{"13000010", "1", "1", "P1"}});
    // A failed lookup must not be taken for "no flow bound", which would post the stock without
    // any approval.
    EXPECT_EQ(r.stage, SaveStage::Lookup);
    EXPECT_EQ(count("库单信息", QStringLiteral("CGD2")), 0);
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());
    EXPECT_EQ(conn.transactionDepth(), 0);
}

TEST_P(DocumentSaveTest, ProductionReceiptMovesTheEmptyBatchAndKeepsItsDate)
{
    bindFlow(DOC_TYPE_PRODUCTION_RECEIPT, {"{1000003$}"});
    StockDocumentHeader h = header(QStringLiteral("SCD1"), DOC_TYPE_PRODUCTION_RECEIPT);
    h.生产日期 = QStringLiteral("2026-12-01");
    // The production date stands in the batch field of the line.
    const auto made = lines({{"13000010", "5", "2", "2026-12-01"}});
    // Employee 3 is the only approver of the flow, so with these rules the document skips the
    // waiting and is posted by the save.
    StockSaveRules noFlow = rules(DOC_TYPE_PRODUCTION_RECEIPT, 3);  // the final approver himself: effective
    ASSERT_TRUE(SaveStockDocument(conn, h, made, noFlow).ok());
    // The stock goes to the empty batch, although the line keeps the date as its batch.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral(":5@2")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());

    h.编号 = QStringLiteral("SCD2");
    // Saved under the default rules the same document waits, so both ways to the posting, by save
    // and by approval, are covered.
    ASSERT_TRUE(SaveStockDocument(conn, h, made, rules(DOC_TYPE_PRODUCTION_RECEIPT)).ok());
    EXPECT_EQ(state(QStringLiteral("SCD2")), DOC_STATUS_PENDING);
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
    const ApproveResult a = ApproveAndPost(conn, DOC_TYPE_PRODUCTION_RECEIPT, QStringLiteral("SCD2"), person(3));
    EXPECT_EQ(a.outcome, ApproveOutcome::Final);
    // The approval posts to the same empty batch as the direct save did: 5 + 5 = 10.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral(":10@2")});
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT 发票号 FROM 库房明细")), QStringList{QStringLiteral("2026-12-01")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(DocumentSaveTest, ApproveAndPostStepsThenPostsTheStoredLines)
{
    bindFlow(DOC_TYPE_SALES_ISSUE, {"{1000001$}", "{1000003$}"});
    // The flow is bound to sales issues only, so this receipt takes effect at once and supplies
    // the stock.
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "10", "1", "P1"}}).ok());
    ASSERT_TRUE(SaveStockDocument(conn, header(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE),
                                  lines({{"13000010", "-4", "1", "P1"}}), rules(DOC_TYPE_SALES_ISSUE))
                    .ok());
    // Employee 3 is responsible for the second step only. Trying while the first is open changes
    // nothing and is answered with AlreadyDone.
    EXPECT_EQ(ApproveAndPost(conn, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), person(3)).outcome,
              ApproveOutcome::AlreadyDone);
    EXPECT_EQ(ApproveAndPost(conn, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), person(1)).outcome,
              ApproveOutcome::StepDone);
    // One step done, none of the stock moved.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:10@1")});
    // The approver edits the document before the final step; the stored lines are what moves.
    const auto resave = [](Connection& c) {
        return c.execute(QStringLiteral("UPDATE 库房明细 SET 数量 = -7 WHERE 单据编号 = 'XSD1'"));
    };
    // The re-save runs within the approval and before the posting, so the changed quantity counts:
    // 10 - 7 = 3, not 10 - 4 = 6.
    const ApproveResult a = ApproveAndPost(conn, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), person(3), resave);
    EXPECT_EQ(a.outcome, ApproveOutcome::Final);
    EXPECT_EQ(state(QStringLiteral("XSD1")), DOC_STATUS_EFFECTIVE);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:3@1")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
    // A second approval of a finished document must not move the stock again.
    EXPECT_EQ(ApproveAndPost(conn, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), person(3)).outcome,
              ApproveOutcome::AlreadyDone);
}

TEST_P(DocumentSaveTest, FinalStepThatCannotPostUndoesTheApproval)
{
    bindFlow(DOC_TYPE_SALES_ISSUE, {"{1000003$}"});
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "3", "1", "P1"}}).ok());
    ASSERT_TRUE(SaveStockDocument(conn, header(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE),
                                  lines({{"13000011", "0", "1", "P1"}, {"13000010", "-4", "1", "P1"}}),
                                  rules(DOC_TYPE_SALES_ISSUE))
                    .ok());
    const ApproveResult a = ApproveAndPost(conn, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), person(3));
    EXPECT_EQ(a.outcome, ApproveOutcome::PostingFailed);
    EXPECT_EQ(a.posting.code, STOCK_SHORT);
    EXPECT_EQ(a.posting.index, 1);
    // The approval and the posting stand or fall together: the document is pending again and no
    // approval record is left, so the step can be repeated later.
    EXPECT_EQ(state(QStringLiteral("XSD1")), DOC_STATUS_PENDING);
    EXPECT_TRUE(column(QStringLiteral("SELECT ID FROM 审批记录")).isEmpty());
    EXPECT_EQ(conn.transactionDepth(), 0);
    // A re-save that refuses rolls back as well.
    EXPECT_EQ(ApproveAndPost(conn, DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), person(3),
                             [](Connection&) { return false; })
                  .outcome,
              ApproveOutcome::ResaveFailed);
    EXPECT_EQ(state(QStringLiteral("XSD1")), DOC_STATUS_PENDING);
}

// Two approvers press 审核 on the same final step at once: one posts, the
// other is told it is done; the stock moves once.
TEST_P(DocumentSaveTest, DoubleApprovalPostsOnce)
{
    // A single step, so whoever gets through first performs the final one and posts.
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{部门经理$}"});
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "5", "1", "P1"}}).ok());
    // Starting from Error makes a client that never finished show up in the comparison.
    std::vector<ApproveOutcome> outcomes(2, ApproveOutcome::Error);
    atOnce(2, [&](Connection& own, int i) {
        // Each client works on its own connection and writes only its own element, so the vector
        // needs no lock.
        outcomes[i] = ApproveAndPost(own, DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), person(i == 0 ? 1 : 3)).outcome;
    });
    // Which of the two wins is left open, so the outcomes are sorted before they are compared.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<ApproveOutcome>{ApproveOutcome::Final, ApproveOutcome::AlreadyDone}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:5@1")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Two clients issue 6 of the last 10 at the same moment: one gets them, the
// other is told the batch is short; the batch never goes below 0.
TEST_P(DocumentSaveTest, OutPostingNeverOverIssues)
{
    ASSERT_TRUE(receive(QStringLiteral("CGD1"), {{"13000010", "10", "1", "P1"}}).ok());
    std::vector<SaveResult> results(2);
    atOnce(2, [&](Connection& own, int i) {
        results[i] = SaveStockDocument(own, header(QStringLiteral("XSD%1").arg(i), DOC_TYPE_SALES_ISSUE),
                                       lines({{"13000010", "-6", "1", "P1"}}), rules(DOC_TYPE_SALES_ISSUE));
    });
    // A success is noted as 0. Once sorted, exactly one success and one shortage must remain,
    // whichever client was first.
    std::vector<int> codes{results[0].ok() ? 0 : results[0].code, results[1].ok() ? 0 : results[1].code};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, STOCK_SHORT}));
    // 10 - 6 = 4; had both issues gone through, the batch would stand at -2.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:4@1")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(DocumentSaveTest, ConcurrentPostingKeepsLedger)
{
    constexpr int kClients = 8;
    constexpr int kDocuments = 200;
    // Holds the codes 13000010 to 13000029. The opening lines point into these byte arrays through
    // constData, so the vector must stay unchanged while they are used.
    std::vector<QByteArray> goods;
    for (int b = 0; b < 20; ++b)
        goods.push_back(QStringLiteral("130000%1").arg(10 + b).toLatin1());
    std::vector<Line> initial;
    for (const QByteArray& g : goods)
        initial.push_back({g.constData(), "20", "1", "P1"});
    ASSERT_TRUE(receive(QStringLiteral("CGD0"), initial).ok());

    std::vector<QString> errors(kClients);
    // Like errors, one element for each client, sized before the threads start, so that no thread
    // touches another's entry or makes the vector grow.
    std::vector<int> shorts(kClients, 0);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            // Opened inside the thread, so that no two clients share a connection or a
            // transaction.
            Connection own;
            if (!openAnother(own)) {
                errors[i] = own.errorText();
                return;
            }
            // A fixed seed for each client repeats the same documents on each run; only the way
            // the clients interleave differs.
            std::mt19937 random(static_cast<unsigned>(i + 1));
            for (int d = 0; d < kDocuments; ++d) {
                // Issues and receipts are equally likely. All use batch P1 of the same twenty
                // goods, so clients keep meeting on the same stock rows.
                const bool issue = random() % 2 == 0;
                const int type = issue ? DOC_TYPE_SALES_ISSUE : DOC_TYPE_PURCHASE_RECEIPT;
                std::vector<StockDocumentLine> docLines;
                for (int l = 0; l < 10; ++l) {
                    StockDocumentLine line;
                    line.店面编号 = QStringLiteral("20001");
                    line.仓库编号 = QStringLiteral("1");
                    line.商品编号 = QString::fromLatin1(goods[random() % goods.size()]);
                    // 1 to 30 tenths, that is 0.1 to 3.0 pieces. A tenth is 1000 units, so 25
                    // becomes 25000 units or 2.5, made negative for an issue.
                    const qint64 tenths = 1 + static_cast<qint64>(random() % 30);
                    line.数量 = Decimal4::fromUnits((issue ? -tenths : tenths) * 1000);
                    // Prices run from 1.0000 to 1.4999, so the averages keep changing and have to
                    // be rounded.
                    line.单价 = Decimal4::fromUnits(10000 + static_cast<qint64>(random() % 5000));
                    line.发票号 = QStringLiteral("P1");
                    docLines.push_back(line);
                }
                StockDocumentHeader h;
                // Client and running number together make the document number unique across the
                // threads.
                h.编号 = QStringLiteral("D%1-%2").arg(i).arg(d);
                h.经手人 = QStringLiteral("1000002");
                h.仓库编号 = QStringLiteral("1");
                h.用户时间 = QStringLiteral("2026-12-17");
                h.单据类型 = type;
                const SaveResult r = SaveStockDocument(own, h, docLines, {type, true, person(2)});
                if (r.ok())
                    continue;
                // Running short is a normal answer here, since issues may outrun receipts.
                // Anything else, a deadlock for example, ends this client and fails the test
                // through errors.
                if (r.stage == SaveStage::Posting && r.code == STOCK_SHORT) {
                    ++shorts[i];
                    continue;
                }
                errors[i] = QStringLiteral("%1: stage %2 line %3 code %4: %5")
                                .arg(h.编号)
                                .arg(static_cast<int>(r.stage))
                                .arg(r.lineIndex)
                                .arg(r.code)
                                .arg(r.error);
                return;
            }
        }));
        threads.back()->start();
    }
    // All clients must have finished before errors and the stock are read. The limit of ten
    // minutes for each wait keeps a lock that never clears from hanging the run.
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(QDeadlineTimer(600000)));
    for (const QString& e : errors)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    // Checked directly in the table as well, because a stock below 0 could still agree with the
    // sum of the documents.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库存信息 WHERE 数量 < 0")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
}

// A client that dies in the middle of saving leaves nothing behind.
TEST_P(DocumentSaveTest, KilledSaveLeavesNothing)
{
    // Stock that existed before the killed save, to show that the batch is returned to its former
    // value and not just removed.
    ASSERT_TRUE(receive(QStringLiteral("CGD0"), {{"13000010", "1", "1", "P1"}}).ok());
    QProcess child;
    QStringList env = QProcess::systemEnvironment();
    const DatabaseTarget& t = db->target();
    // The child is a separate process and learns only from its environment which database to open:
    // 1 for the embedded one with its file, 2 for the server with its database name.
    env << QStringLiteral("SK_KILLED_SAVE_BACKEND=%1").arg(t.isEmbedded() ? 1 : 2)
        << QStringLiteral("SK_KILLED_SAVE_FILE=") + t.sqliteFile << QStringLiteral("SK_KILLED_SAVE_DB=") + t.database;
    child.setEnvironment(env);
    // Starts this same test program again, limited to the one test that saves until it is killed.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KilledSaveChild.SavesUntilKilled")});
    ASSERT_TRUE(child.waitForFinished(300000));
    // A normal exit would mean that the save was never interrupted, and the checks below would
    // prove nothing.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

    EXPECT_EQ(count("库单信息", QStringLiteral("CKD1")), 0);
    EXPECT_EQ(count("库房明细", QStringLiteral("CKD1")), 0);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:1@1")});
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
    // The number must be free again, and no lock of the dead client may block the batch.
    ASSERT_TRUE(receive(QStringLiteral("CKD1"), {{"13000010", "1", "1", "P1"}}).ok());
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:2@1")});
}

// Runs only as the child of KilledSaveLeavesNothing.
TEST(KilledSaveChild, SavesUntilKilled)
{
    // Reads as 0 when the variable is not set, which is how an ordinary run of all tests arrives
    // here and skips.
    const int backend = qEnvironmentVariableIntValue("SK_KILLED_SAVE_BACKEND");
    if (backend == 0)
        GTEST_SKIP() << "only run by KilledSaveLeavesNothing";
    DatabaseTarget target = backend == 2 ? TestDatabase::postgresServer(qEnvironmentVariable("SK_KILLED_SAVE_DB"))
                                         : DatabaseTarget{};
    if (backend == 1)
        target.sqliteFile = qEnvironmentVariable("SK_KILLED_SAVE_FILE");
    Connection conn;
    ASSERT_TRUE(conn.open(target)) << conn.errorText().toStdString();
    // Long enough that the kill falls well inside the save, with half the lines written and the
    // other half still to come.
    std::vector<StockDocumentLine> lines(5000);
    for (StockDocumentLine& line : lines) {
        line.店面编号 = QStringLiteral("20001");
        line.仓库编号 = QStringLiteral("1");
        line.商品编号 = QStringLiteral("13000010");
        line.数量 = Decimal4::fromUnits(10000);
        line.单价 = Decimal4::fromUnits(10000);
        line.发票号 = QStringLiteral("P1");
    }
    StockDocumentHeader h;
    h.编号 = QStringLiteral("CKD1");
    h.经手人 = QStringLiteral("1000002");
    h.仓库编号 = QStringLiteral("1");
    h.单据类型 = DOC_TYPE_PURCHASE_RECEIPT;
    // The hook gets the number of lines written so far. SIGKILL cannot be caught, so no destructor
    // and no rollback of the program runs; undoing the work is left to the database.
    SetStockSaveLineHook([](int written) {
        if (written == 2500)
            std::raise(SIGKILL);
    });
    SaveStockDocument(conn, h, lines, {DOC_TYPE_PURCHASE_RECEIPT, true, MakeApprover(QStringLiteral("1000002"), {}, {})});
    // Reached only when the kill did not happen. The process then ends normally, which the parent
    // reports as a failure too.
    ADD_FAILURE() << "the save was not stopped";
}

SK_INSTANTIATE_BACKENDS(DocumentSaveTest);

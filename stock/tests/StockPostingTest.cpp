/*
 * Checks how receipts (IN) and issues (OUT) change the quantity and average price of a stock
 * batch. The database tests post through UpdateStock, one movement at a time, or PostStockLines, a
 * whole list, and then read the table back to see both the result and that a refusal wrote
 * nothing. The arithmetic of ApplyPosting and its reverse, UndoPosting, is tested on a
 * BatchBalance in memory, without a connection. One further test compares document lines with
 * stock through StockLedgerMismatches.
 */
#include "stock/StockPosting.h"

#include "platform/db/StoredProcedures.h"
#include "stock/tests/StockFixture.h"

class StockPostingTest : public StockTest {
protected:
    // Returns 0, the code for a completed posting, so a call that wrongly reached this body would
    // look like a success and fail the test that registers it.
    static std::optional<int> otherBody(Connection&, const QString&) { return 0; }
};

TEST_P(StockPostingTest, UpdateStockCases)
{
    struct Initial {
        const char* batch;
        const char* quantity;
        const char* price;
    };
    // One UpdateStock call with the stock before and after it. A receipt averages by value: 10 at
    // 2 plus 30 at 4 is 140 over 40, so 3.5, and 1 at 1 plus 2 at 2 is 5 over 3, rounded to
    // 1.6667. An issue leaves the price alone, whatever price it is given.
    struct Case {
        const char* name;
        std::vector<Initial> initial;
        const char* operation;
        const char* warehouse;
        const char* goods;
        const char* batch;
        const char* quantity;
        const char* price;
        // 0 is posted and 2 is an OUT that asks for more than the batch holds. 1 covers refused
        // input and results out of range, including a negative IN that would take the batch below
        // 0: 3 with -5 gives 1, not 2.
        int code;
        // Batches as batch:quantity@price. The text is rounded for large numbers: 99999999999.9999
        // appears as 100000000000, so at the edge of the range the return code tells the accepted
        // case from the refused one.
        QStringList after;
    };
    // clang-format off
    const Case cases[] = {
        {"IN into a new batch", {}, "IN", "1", "13000010", "P1", "5", "2", 0, {"P1:5@2"}},
        {"IN averages the price", {{"P1", "10", "2"}}, "IN", "1", "13000010", "P1", "30", "4", 0, {"P1:40@3.5"}},
        {"IN rounds the average", {{"P1", "1", "1"}}, "IN", "1", "13000010", "P1", "2", "2", 0, {"P1:3@1.6667"}},
        {"OUT all of it keeps the row", {{"P1", "5", "2"}}, "OUT", "1", "13000010", "P1", "5", "9", 0, {"P1:0@2"}},
        {"OUT more than there is", {{"P1", "3", "2"}}, "OUT", "1", "13000010", "P1", "5", "2", 2, {"P1:3@2"}},
        {"OUT from a missing batch", {{"P1", "3", "2"}}, "OUT", "1", "13000010", "P2", "1", "2", 2, {"P1:3@2"}},
        {"OUT of a negative quantity", {{"P1", "3", "2"}}, "OUT", "1", "13000010", "P1", "-1", "2", 1, {"P1:3@2"}},
        {"negative IN below 0", {{"P1", "3", "2"}}, "IN", "1", "13000010", "P1", "-5", "2", 1, {"P1:3@2"}},
        {"negative IN within stock", {{"P1", "3", "2"}}, "IN", "1", "13000010", "P1", "-3", "7", 0, {"P1:0@7"}},
        {"unknown operation", {{"P1", "3", "2"}}, "MOVE", "1", "13000010", "P1", "1", "2", 1, {"P1:3@2"}},
        {"lower-case operation", {}, "in", "1", "13000010", "P1", "1", "2", 1, {}},
        {"no warehouse", {}, "IN", "", "13000010", "P1", "1", "2", 1, {}},
        {"no goods", {}, "IN", "1", "", "P1", "1", "2", 1, {}},
        {"empty batch is the '' row", {{"", "3", "2"}}, "IN", "1", "13000010", "", "1", "2", 0, {":4@2"}},
        {"tenths add up exactly", {{"P1", "0.3", "1"}}, "OUT", "1", "13000010", "P1", "0.3", "1", 0, {"P1:0@1"}},
        {"IN up to the stored range", {{"P1", "99999999999.9998", "1"}}, "IN", "1", "13000010", "P1", "0.0001", "1", 0,
         {"P1:100000000000@1"}},
        {"IN beyond the stored range", {{"P1", "99999999999.9999", "1"}}, "IN", "1", "13000010", "P1", "0.0001", "1", 1,
         {"P1:100000000000@1"}},
        {"average price beyond the stored range", {{"P1", "10", "99999999999"}}, "IN", "1", "13000010", "P1",
         "-9.9999", "0", 1, {"P1:10@99999999999"}},
        {"balance beyond the stored range is not taken for 0", {{"P1", "100000000000000", "1"}}, "IN", "1", "13000010",
         "P1", "1", "1", 1, {"P1:1e+14@1"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // All cases run inside one test and share its table, so rows left by the previous case
        // would change the next average.
        exec(QStringLiteral("DELETE FROM 库存信息"));
        for (const Initial& i : c.initial)
            putStock(QStringLiteral("13000010"), QString::fromUtf8(i.batch), i.quantity, i.price);
        const int code = UpdateStock(conn, QString::fromUtf8(c.operation), QStringLiteral("20001"),
                                     QString::fromUtf8(c.warehouse), QString::fromUtf8(c.goods),
                                     QString::fromUtf8(c.batch), dec(c.quantity), dec(c.price));
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(stockOf(QStringLiteral("13000010")), c.after) << c.name;
        // Whether it posts or refuses, the call must leave no transaction open on the connection.
        EXPECT_EQ(conn.transactionDepth(), 0) << c.name;
    }
}

// Taking a posting back leaves the batch as it was before it, its price
// included (up to the rounding of the average for a receipt), whatever
// was posted after it.
TEST(UndoPosting, PutsTheBatchBackAsItWas)
{
    // The posting is applied to the starting batch and then undone with the same direction,
    // quantity and price. For example, 10 at 2 plus 10 at 4 is 20 at 3; taking out 10 at 4 leaves
    // a value of 20 over 10, so 2 again. With 1 at 1 plus 2 at 2 the average was rounded to
    // 1.6667, so 5.0001 less 4 leaves 1.0001.
    struct Case {
        const char* name;
        const char* quantity;  // the batch before
        const char* price;
        bool in;
        const char* moved;
        // An issue of 3 at 9 from 10 at 2 must return at the batch's 2; returning it at 9 would
        // make the price 4.1.
        const char* at;
        int code;
        // Left empty for the short case, which leaves the loop body before these texts are parsed.
        const char* afterQuantity;
        const char* afterPrice;
    };
    // value() throws on text that does not parse, so a mistyped number stops the test instead of
    // turning into a default value.
    const auto dec = [](const char* text) { return Decimal4::parseStrict(QString::fromUtf8(text)).value(); };
    // clang-format off
    const Case cases[] = {
        {"issue comes back at the batch's price", "10", "2", false, "3", "9", STOCK_POSTED, "10", "2"},
        {"receipt goes out at its own price", "10", "2", true, "10", "4", STOCK_POSTED, "10", "2"},
        {"receipt up to the average's rounding", "1", "1", true, "2", "2", STOCK_POSTED, "1", "1.0001"},
        {"receipt of a negative quantity", "10", "2", true, "-4", "5", STOCK_POSTED, "10", "2"},
        {"receipt whose goods left", "10", "2", true, "5", "4", STOCK_SHORT, "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchBalance batch{dec(c.quantity), dec(c.price), true};
        ASSERT_EQ(ApplyPosting(batch, c.in, dec(c.moved), dec(c.at)), STOCK_POSTED);
        if (c.code == STOCK_SHORT) {
            // Issues 14 of the 15 now in the batch, so only 1 is left when the undo wants to take
            // back 5.
            ASSERT_EQ(ApplyPosting(batch, false, dec("14"), dec("0")), STOCK_POSTED);
        }
        // Taken after the extra issue, because a refused undo must leave the batch as it stood
        // just before the call, not as the case began.
        const BatchBalance before = batch;
        EXPECT_EQ(UndoPosting(batch, c.in, dec(c.moved), dec(c.at)), c.code);
        if (c.code != STOCK_POSTED) {
            EXPECT_EQ(batch.quantity, before.quantity);
            EXPECT_EQ(batch.price, before.price);
            continue;
        }
        EXPECT_EQ(batch.quantity, dec(c.afterQuantity));
        EXPECT_EQ(batch.price, dec(c.afterPrice));
    }
    // A batch back at 0, or a value that would turn negative, keeps its price.
    BatchBalance empty{dec("4"), dec("7"), true};
    // Taking back all 4 leaves no quantity to divide a value by, so the price stays at 7.
    EXPECT_EQ(UndoPosting(empty, true, dec("4"), dec("7")), STOCK_POSTED);
    EXPECT_EQ(empty.price, dec("7"));
    BatchBalance cheap{dec("15"), dec("2"), true};
    // The batch is worth 30 and the receipt 100, so the remaining 5 would carry a value of -70.
    // The quantity still goes down, but the price stays at 2.
    EXPECT_EQ(UndoPosting(cheap, true, dec("10"), dec("10")), STOCK_POSTED);
    EXPECT_EQ(cheap.quantity, dec("5"));
    EXPECT_EQ(cheap.price, dec("2"));
    // Nothing is taken back beyond the stored range.
    BatchBalance full{dec("99999999999.9999"), dec("1"), true};
    // Undoing an issue adds to the batch, and 1 more would pass the upper limit, so the call fails
    // and the quantity is unchanged.
    EXPECT_EQ(UndoPosting(full, false, dec("1"), dec("1")), STOCK_FAILED);
    EXPECT_EQ(full.quantity, dec("99999999999.9999"));
}

// Lines and stock that agree beyond the range, where neither can be read
// exactly, are no agreement.
TEST_P(StockPostingTest, LedgerReportsWhatItCannotReadExactly)
{
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES ('CGD1', 7, 1)"));
    const QString line = QStringLiteral("INSERT INTO 库房明细 (单据编号, 店面编号, 仓库编号, 商品编号, 数量, 单价, 发票号) "
                                        "VALUES ('CGD1', '20001', '1', ?, ?, 1, 'P1')");
    // This pair agrees at 1 and must not show up in the report, which lists only the other goods.
    exec(line, {QStringLiteral("13000010"), QStringLiteral("1")});
    exec(line, {QStringLiteral("13000011"), QStringLiteral("100000000000000")});
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "1");
    putStock(QStringLiteral("13000011"), QStringLiteral("P1"), "100000000000000");
    // Both sides hold the same huge number, yet each is shown as a question mark and the pair
    // counts as a mismatch.
    EXPECT_EQ(StockLedgerMismatches(conn), Texts({"20001|1|13000011|P1: ? ≠ ?"}));
}

TEST_P(StockPostingTest, NullEmptyAndMissingBatchAndCompanyAreOneRow)
{
    // QString() is null while the literal is empty but not null. Both must reach the same row, as
    // must the default strings in the posting below, so three receipts of 1 add up to 3.
    for (const QString& batch : {QString(), QStringLiteral("")})
        ASSERT_EQ(UpdateStock(conn, QStringLiteral("IN"), QString(), QStringLiteral("1"), QStringLiteral("13000010"),
                              batch, dec("1"), dec("2")),
                  0);
    ASSERT_TRUE(PostStockLines(conn, {{QStringLiteral("IN"), {}, QStringLiteral("1"), QStringLiteral("13000010"), {},
                                       dec("1"), dec("2")}})
                    .ok());
    EXPECT_EQ(column(QStringLiteral("SELECT 数量 FROM 库存信息")), QStringList{QStringLiteral("3")});
    // In SQL a comparison with '' does not match NULL, so a count of 1 also proves that the
    // missing values were stored as empty strings.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库存信息 WHERE 公司编号 = '' AND 发票号 = ''")),
              QStringList{QStringLiteral("1")});
}

TEST_P(StockPostingTest, PostingRollsBackWithTheCallersTransaction)
{
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // The caller owns this transaction. If UpdateStock committed on its own, the rollback below
    // could not bring the batch back from 6 to 10.
    ASSERT_TRUE(conn.beginTrans());
    EXPECT_EQ(UpdateStock(conn, QStringLiteral("OUT"), QStringLiteral("20001"), QStringLiteral("1"),
                          QStringLiteral("13000010"), QStringLiteral("P1"), dec("4"), dec("1")),
              0);
    // This receipt creates a new row, so the rollback has to remove a row as well as restore a
    // changed one.
    EXPECT_EQ(UpdateStock(conn, QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                          QStringLiteral("13000011"), QStringLiteral("P1"), dec("4"), dec("1")),
              0);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:6@1")});
    ASSERT_TRUE(conn.rollbackTrans());
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:10@1")});
    EXPECT_TRUE(stockOf(QStringLiteral("13000011")).isEmpty());
}

TEST_P(StockPostingTest, CallsThatCannotRunGiveFailure)
{
    // A procedure that does not take these inputs cannot run.
    RegisterProcedure(QStringLiteral("更新库存"), {"@别的"}, &otherBody);
    EXPECT_EQ(UpdateStock(conn, QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                          QStringLiteral("13000010"), QStringLiteral("P1"), dec("1"), dec("1")),
              STOCK_FAILED);
    // Puts the real procedure back, so that the next failure comes from the dropped table and not
    // from the wrong inputs. Registration is not tied to conn, so the replacement could otherwise
    // outlast this step.
    RegisterStockProcedures();
    // The stock status view reads the table; PostgreSQL drops it with the table.
    exec(onPostgres() ? QStringLiteral("DROP TABLE 库存信息 CASCADE") : QStringLiteral("DROP TABLE 库存信息"));
    EXPECT_EQ(UpdateStock(conn, QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                          QStringLiteral("13000010"), QStringLiteral("P1"), dec("1"), dec("1")),
              STOCK_FAILED);
    // Closing comes last because the steps before it need an open connection.
    conn.close();
    EXPECT_EQ(UpdateStock(conn, QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                          QStringLiteral("13000010"), QStringLiteral("P1"), dec("1"), dec("1")),
              STOCK_FAILED);
}

TEST_P(StockPostingTest, FirstFailingPostingIsFoundBeforeAnythingIsWritten)
{
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    putStock(QStringLiteral("13000011"), QStringLiteral("P1"), "3");
    // Batch, company, warehouse and price are fixed, so postings with the same goods meet in one
    // batch.
    const auto post = [](const char* op, const char* goods, const char* quantity) {
        return StockPosting{QString::fromLatin1(op), QStringLiteral("20001"), QStringLiteral("1"),
                            QString::fromLatin1(goods), QStringLiteral("P1"), dec(quantity), dec("1")};
    };
    // The same batch twice: the second issue sees what the first left.
    const PostingResult r = PostStockLines(conn, {post("OUT", "13000010", "6"), post("IN", "13000012", "5"),
                                                  post("OUT", "13000010", "5"), post("OUT", "13000011", "9")});
    EXPECT_EQ(r.code, STOCK_SHORT);
    // The index counts from 0. The first issue leaves 4 of the 10, so the third posting, which
    // wants 5, is the first to fail. The fourth would fail too, with 9 against 3, but is not the
    // one reported.
    EXPECT_EQ(r.index, 2);
    // Short stock is a refusal by the posting rules and must not be reported as a database error.
    EXPECT_FALSE(r.databaseFailed);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), QStringList{QStringLiteral("P1:10@1")});
    // The receipt at index 1 was valid by itself, but one failing posting keeps the whole list
    // from being written.
    EXPECT_TRUE(stockOf(QStringLiteral("13000012")).isEmpty());
    // A batch first received in the same posting can be issued after it.
    EXPECT_TRUE(PostStockLines(conn, {post("IN", "13000012", "5"), post("OUT", "13000012", "5")}).ok());
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), QStringList{QStringLiteral("P1:0@1")});
    // Order counts: an issue from a batch that does not exist yet is short even for quantity 0,
    // although the next posting would create it.
    EXPECT_EQ(PostStockLines(conn, {post("OUT", "13000013", "0"), post("IN", "13000013", "1")}).code, STOCK_SHORT);
}

TEST_P(StockPostingTest, ManyKeysArePostedInBatches)
{
    std::vector<StockPosting> postings;
    // Each number gives its own batch name, so 1300 separate rows are needed, while the goods
    // repeat over the twenty that the fixture inserts.
    for (int i = 0; i < 1300; ++i)
        postings.push_back({QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                            QStringLiteral("130000%1").arg(10 + i % 20), QStringLiteral("B%1").arg(i), dec("1.5"),
                            dec("2")});
    ASSERT_TRUE(PostStockLines(conn, postings).ok()) << conn.errorText().toStdString();
    // column() gives back just the first selected column, so the sum is read by the next query.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*), SUM(数量) FROM 库存信息")), QStringList{QStringLiteral("1300")});
    // 1300 receipts of 1.5 make 1950.
    EXPECT_EQ(column(QStringLiteral("SELECT SUM(数量) FROM 库存信息")), QStringList{QStringLiteral("1950")});
    for (StockPosting& p : postings)
        p.operation = QStringLiteral("OUT");
    // Only the last issue asks for more than its batch holds, 1.6 against 1.5, so the failure is
    // found after 1299 postings that would succeed.
    postings.back().quantity = dec("1.6");
    const PostingResult r = PostStockLines(conn, postings);
    EXPECT_EQ(r.code, STOCK_SHORT);
    EXPECT_EQ(r.index, 1299);
    // An unchanged total shows that none of the issues before the failing one was written.
    EXPECT_EQ(column(QStringLiteral("SELECT SUM(数量) FROM 库存信息")), QStringList{QStringLiteral("1950")});
}

// The TEST_P cases run only for the backends instantiated here; the plain UndoPosting test does
// not depend on this line.
SK_INSTANTIATE_BACKENDS(StockPostingTest);

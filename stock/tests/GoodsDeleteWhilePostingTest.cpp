/*
 * Runs deletes of goods against postings and document saves of the same goods, in both orders and
 * in free races. In the tests that force an order, conn keeps a transaction open while a second
 * thread works on its own connection, and conn commits only after WaitForLockWaiter has returned
 * true. The racing tests instead let the threads loose and check rules that must hold whoever
 * wins. Results pass between threads through plain locals, read only after the threads have been
 * joined. SQLite takes separate branches or fewer rounds where the tests differ by backend.
 */
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <iostream>
#include <memory>

#include "masterdata/GoodsItems.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"
#include "stock/tests/StockFixture.h"
#include "testsupport/LockWaiter.h"

class GoodsDeleteWhilePostingTest : public StockTest {};

// Goods received while somebody deletes them are hidden, not deleted.
TEST_P(GoodsDeleteWhilePostingTest, PostingUnderWayMakesTheDeleteHide)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(PostStockLines(conn, {{QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                                       QStringLiteral("13000010"), QStringLiteral("P1"), dec("1"), dec("1")}})
                    .ok());
    // Released once the second connection is open, so a failed open shows up as a timeout here and
    // not as a missing lock waiter.
    QSemaphore started;
    bool deleted = false;
    std::unique_ptr<QThread> other(QThread::create([&] {
        Connection own;
        if (!openAnother(own))
            return;
        started.release();
        deleted = DeleteGoodsRows(own, {{QStringLiteral("13000010"), QStringLiteral("商品10"), QStringLiteral("1")}});
    }));
    // Here the order is sequential: the posting is committed before the delete's thread starts.
    if (onSqlite()) {
        // The delete would wait for this writer; here it can only come after it.
        ASSERT_TRUE(conn.commitTrans());
        other->start();
    } else {
        other->start();
        ASSERT_TRUE(started.tryAcquire(1, 30000));
        // Committing before the delete is blocked would let it simply run after the posting, and
        // the wait would go untested.
        ASSERT_TRUE(WaitForLockWaiter(conn));
        ASSERT_TRUE(conn.commitTrans());
    }
    ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(deleted);
    // Hiding also counts as a successful delete, so the flag alone proves little. A row removed
    // outright would give an empty list here, not "1".
    EXPECT_EQ(column(QStringLiteral("SELECT 隐藏 FROM 商品信息 WHERE 编号 = '13000010'")), QStringList{QStringLiteral("1")});
}

// A posting that comes while the delete holds the goods waits for it,
// whether it posts alone or saves a document in one go.
TEST_P(GoodsDeleteWhilePostingTest, DeleteUnderWayMakesThePostingWait)
{
    if (!onPostgres())
        GTEST_SKIP() << "SQLite serialises every writer";
    struct Way {
        const char* name;
        std::function<bool(Connection&)> post;
    };
    const Way ways[] = {
        {"posting",
         [](Connection& own) {
             return PostStockLines(own, {{QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                                          QStringLiteral("13000010"), QStringLiteral("P1"), dec("1"), dec("1")}})
                 .ok();
         }},
        {"document",
         [this](Connection& own) {
             return SaveStockDocument(own, header(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT),
                                      lines({{"13000010", "1", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT))
                 .ok();
         }},
    };
    // The first pass leaves the goods hidden, so the second starts with 隐藏 already 1 and its save
    // must still succeed.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(conn.beginTrans());
        // Taken before the thread starts, so the posting cannot get ahead of the lock.
        ASSERT_TRUE(LockGoodsAgainstPostings(conn, QStringLiteral("13000010")));
        bool posted = false;
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection own;
            if (openAnother(own))
                posted = way.post(own);
        }));
        other->start();
        ASSERT_TRUE(WaitForLockWaiter(conn));
        // Plays the hiding outcome of a delete while the lock is still held: the posting resumes
        // to find a row that is hidden but present, which must not make it fail.
        exec(QStringLiteral("UPDATE 商品信息 SET 隐藏 = 1 WHERE 编号 = '13000010'"));
        ASSERT_TRUE(conn.commitTrans());
        ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
        EXPECT_TRUE(posted);
    }
}

// A delete of several goods races two receipts of the same goods, round
// after round: whoever waits for whom, nobody is told of a deadlock. The
// delete names the goods in the other order than the receipts post them.
TEST_P(GoodsDeleteWhilePostingTest, DeleteOfSeveralGoodsRacingReceiptsNeverFails)
{
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        // Each round gets a fresh pair of goods: round 7 uses 14000014 and 14000015, and the last
        // round ends at 14000199.
        const QString first = QStringLiteral("1400%1").arg(2 * round, 4, 10, QLatin1Char('0'));
        const QString second = QStringLiteral("1400%1").arg(2 * round + 1, 4, 10, QLatin1Char('0'));
        for (const QString& code : {first, second})
            exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"), {code, code});
        bool deleted = false;
        // Clients 1 and 2 write slots 0 and 1 and client 0 writes only the flag, so no two threads
        // share a variable they write.
        SaveResult saved[2];
        atOnce(3, [&](Connection& own, int client) {
            if (client == 0) {
                deleted = DeleteGoodsRows(own, {{second, second, QStringLiteral("1")}, {first, first, QStringLiteral("1")}});
                return;
            }
            // The codes are left blank here and filled in below, first before second, the reverse
            // of the delete's list.
            std::vector<StockDocumentLine> both = lines({{"", "1", "1", "P1"}, {"", "1", "1", "P1"}});
            both[0].商品编号 = first;
            both[1].商品编号 = second;
            saved[client - 1] = SaveStockDocument(
                own, header(QStringLiteral("R%1-%2").arg(round).arg(client), DOC_TYPE_PURCHASE_RECEIPT), both,
                rules(DOC_TYPE_PURCHASE_RECEIPT));
        });
        ASSERT_TRUE(deleted) << "round " << round;
        // A receipt may only come too late for goods deleted outright.
        const int present = column(QStringLiteral("SELECT COUNT(*) FROM 商品信息 WHERE 编号 IN (?, ?)"), {first, second})
                             .value(0)
                             .toInt();
        // With both rows still present, hidden or not, neither receipt has an excuse to fail. Only
        // when present is 0 or 1 may one be refused.
        for (const SaveResult& r : saved)
            ASSERT_TRUE(r.ok() || present < 2) << "round " << round << ": " << r.error.toStdString();
    }
}

// A receipt of new goods saved while they are deleted either comes first
// (the goods are then in use and only hidden) or finds them gone and is
// refused at its line: no line or stock is ever left without its goods.
TEST_P(GoodsDeleteWhilePostingTest, ReceiptRacingTheDeleteOfItsGoodsLeavesNoLineWithoutGoods)
{
    const int rounds = onPostgres() ? 200 : 100;
    int saved = 0;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString code = QStringLiteral("1399%1").arg(round, 4, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("新品%1").arg(round);
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"), {code, name});
        // Both threads connect first and then wait at go, so the time taken to open a connection
        // does not decide the race.
        QSemaphore ready;
        QSemaphore go;
        SaveResult result;
        bool deleted = false;
        // Must outlive the saver thread, which reads its characters through constData().
        const QByteArray goods = code.toLatin1();
        std::unique_ptr<QThread> saver(QThread::create([&] {
            Connection own;
            const bool opened = openAnother(own);
            // Released even if the open failed, so the main thread is not left waiting; the opened
            // flag then skips the work.
            ready.release();
            go.acquire();
            if (opened)
                result = SaveStockDocument(own, header(QStringLiteral("CGD%1").arg(round), DOC_TYPE_PURCHASE_RECEIPT),
                                           lines({{goods.constData(), "1", "1", "P1"}}),
                                           rules(DOC_TYPE_PURCHASE_RECEIPT));
        }));
        std::unique_ptr<QThread> deleter(QThread::create([&] {
            Connection own;
            const bool opened = openAnother(own);
            ready.release();
            go.acquire();
            if (opened)
                deleted = DeleteGoodsRows(own, {{code, name, QStringLiteral("1")}});
        }));
        saver->start();
        deleter->start();
        ASSERT_TRUE(ready.tryAcquire(2, 30000));
        go.release(2);
        ASSERT_TRUE(saver->wait(QDeadlineTimer(60000)));
        ASSERT_TRUE(deleter->wait(QDeadlineTimer(60000)));
        // Expected in either order, since the delete succeeds whether it hides the goods or
        // removes them.
        ASSERT_TRUE(deleted) << round;
        if (result.ok()) {
            ++saved;
        } else {
            // The delete came first. The receipt has a single line, so the refusal must point at
            // index 0.
            ++refused;
            EXPECT_EQ(result.stage, SaveStage::Line) << round;
            EXPECT_EQ(result.lineIndex, 0) << round;
            EXPECT_EQ(result.reason, kGoodsDeletedText) << round;
        }
    }
    EXPECT_EQ(saved + refused, rounds);
    // Counts document lines whose goods row is gone. Hidden goods still have their row and so do
    // not count.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE NOT EXISTS "
                                    "(SELECT 1 FROM 商品信息 WHERE 商品信息.编号 = 库房明细.商品编号)")),
              Texts({"0"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库存信息 WHERE NOT EXISTS "
                                    "(SELECT 1 FROM 商品信息 WHERE 商品信息.编号 = 库存信息.商品编号)")),
              Texts({"0"}));
    EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
    // The split depends on timing, so it is printed and not asserted.
    std::cout << "[ race ] " << saved << " saved first, " << refused << " refused after the delete\n";
}

// A save of goods deleted before it is refused at the first of their lines.
TEST_P(GoodsDeleteWhilePostingTest, SaveOfDeletedGoodsIsRefusedAtItsLine)
{
    // The pass without a flow must come first, because the flow bound in the second is not removed
    // again. CGD1 can serve both passes, as a refused save leaves no lines behind.
    for (bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "waiting" : "effective");
        if (waiting)
            bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}"});
        exec(QStringLiteral("DELETE FROM 商品信息 WHERE 编号 = '13000011'"));
        const SaveResult r = SaveStockDocument(conn, header(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT),
                                               lines({{"13000010", "1", "1", "P1"}, {"13000011", "2", "1", "P1"}}),
                                               rules(DOC_TYPE_PURCHASE_RECEIPT));
        EXPECT_EQ(r.stage, SaveStage::Line);
        EXPECT_EQ(r.lineIndex, 1);
        EXPECT_EQ(r.reason, kGoodsDeletedText);
        // The good first line must leave nothing either, neither a document line nor stock: the
        // save is refused as a whole.
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细")), Texts({"0"}));
        EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());
    }
}

// TEST_P bodies run only once their suite is instantiated with parameters.
SK_INSTANTIATE_BACKENDS(GoodsDeleteWhilePostingTest);

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

#include "masterdata/GoodsItems.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"
#include "stock/tests/StockFixture.h"

class GoodsDeleteWhilePostingTest : public StockTest {
protected:
    // Waits until another session of the server waits for a lock (PostgreSQL);
    // SQLite's writers queue on the database lock, which cannot be seen.
    bool waitForLockWaiter()
    {
        if (conn.backend() != Backend::PostgreSQL)
            return true;
        Connection watcher;
        if (!openAnother(watcher))
            return false;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const QStringList waiting = QueryColumn(
                watcher, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"));
            if (waiting.value(0).toInt() > 0)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
};

// Goods received while somebody deletes them are hidden, not deleted.
TEST_P(GoodsDeleteWhilePostingTest, PostingUnderWayMakesTheDeleteHide)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(PostStockLines(conn, {{QStringLiteral("IN"), QStringLiteral("20001"), QStringLiteral("1"),
                                       QStringLiteral("13000010"), QStringLiteral("P1"), dec("1"), dec("1")}})
                    .ok());
    QSemaphore started;
    bool deleted = false;
    std::unique_ptr<QThread> other(QThread::create([&] {
        Connection own;
        if (!openAnother(own))
            return;
        started.release();
        deleted = DeleteGoodsRows(own, {{QStringLiteral("13000010"), QStringLiteral("商品10"), QStringLiteral("1")}});
    }));
    if (conn.backend() == Backend::SQLite) {
        // The delete would wait for this writer; here it can only come after it.
        ASSERT_TRUE(conn.commitTrans());
        other->start();
    } else {
        other->start();
        ASSERT_TRUE(started.tryAcquire(1, 30000));
        ASSERT_TRUE(waitForLockWaiter());
        ASSERT_TRUE(conn.commitTrans());
    }
    ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(column(QStringLiteral("SELECT 隐藏 FROM 商品信息 WHERE 编号 = '13000010'")), QStringList{QStringLiteral("1")});
}

// A posting that comes while the delete holds the goods waits for it,
// whether it posts alone or saves a document in one go.
TEST_P(GoodsDeleteWhilePostingTest, DeleteUnderWayMakesThePostingWait)
{
    if (conn.backend() != Backend::PostgreSQL)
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
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(conn.beginTrans());
        ASSERT_TRUE(LockGoodsAgainstPostings(conn, QStringLiteral("13000010")));
        bool posted = false;
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection own;
            if (openAnother(own))
                posted = way.post(own);
        }));
        other->start();
        ASSERT_TRUE(waitForLockWaiter());
        exec(QStringLiteral("UPDATE 商品信息 SET 隐藏 = 1 WHERE 编号 = '13000010'"));
        ASSERT_TRUE(conn.commitTrans());
        ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
        EXPECT_TRUE(posted);
    }
}

SK_INSTANTIATE_BACKENDS(GoodsDeleteWhilePostingTest);

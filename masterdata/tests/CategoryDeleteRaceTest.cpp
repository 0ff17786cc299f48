#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include "masterdata/Categories.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/PackageItems.h"
#include "masterdata/tests/GoodsFixture.h"
#include "testsupport/LockWaiter.h"

namespace {

// Rows filed under a category code that no category row has.
const char* const kOrphans =
    "SELECT COUNT(*) FROM 商品信息 g WHERE g.上级 IS NOT NULL AND g.上级 <> '0' AND NOT EXISTS "
    "(SELECT 1 FROM 商品信息 c WHERE c.级别 = 0 AND c.编号 = g.上级)";

struct Filing {
    const char* name;
    std::function<bool(Connection&, const QString& category, int round)> add;
};

const std::vector<Filing>& Filings()
{
    static const std::vector<Filing> filings = {
        {"goods item",
         [](Connection& c, const QString& category, int round) {
             GoodsItemRecord item;
             item.名称 = QStringLiteral("物品%1").arg(round);
             item.上级 = {category, {}};
             return AddGoodsItem(c, item).ok();
         }},
        {"package",
         [](Connection& c, const QString& category, int round) {
             GoodsItemRecord package;
             package.名称 = QStringLiteral("包裹%1").arg(round);
             package.上级 = {category, {}};
             return AddPackage(c, package, {}).ok();
         }},
        {"sub-category",
         [](Connection& c, const QString& category, int round) {
             return AddGoodsCategory(c, QStringLiteral("子类%1").arg(round), category, {}, CategoryGrant::None, {})
                 .ok();
         }},
    };
    return filings;
}

class CategoryDeleteRaceTest : public GoodsTest {
protected:
    // A fresh empty category for one round.
    QString newCategory(int round)
    {
        const QString code = QStringLiteral("139%1").arg(round, 5, 10, QLatin1Char('0'));
        addCategory(code, QStringLiteral("待删%1").arg(round), QStringLiteral("0"));
        return code;
    }

    // Runs `work` on a connection of its own in a thread, started once this
    // client holds its transaction open; on PostgreSQL this client commits
    // only after the other one waits for it, on SQLite (one writer at a
    // time) before it starts.
    bool runAgainstOpenTransaction(const std::function<void(Connection&)>& work)
    {
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection own;
            if (openAnother(own))
                work(own);
        }));
        if (onSqlite()) {
            if (!conn.commitTrans())
                return false;
            other->start();
        } else {
            other->start();
            if (!WaitForLockWaiter(conn) || !conn.commitTrans())
                return false;
        }
        return other->wait(QDeadlineTimer(60000));
    }
};

} // namespace

// An add under way when the delete comes: the delete waits and then finds
// the new row under the category.
TEST_P(CategoryDeleteRaceTest, AddUnderWayKeepsTheCategory)
{
    int round = 0;
    for (const Filing& filing : Filings()) {
        SCOPED_TRACE(filing.name);
        const QString category = newCategory(++round);
        ASSERT_TRUE(conn.beginTrans());
        ASSERT_TRUE(filing.add(conn, category, round)) << conn.errorText().toStdString();
        bool deleted = true;
        bool stillUsed = false;
        ASSERT_TRUE(runAgainstOpenTransaction(
            [&](Connection& own) { deleted = DeleteGoodsCategory(own, category, &stillUsed); }));
        EXPECT_FALSE(deleted);
        EXPECT_TRUE(stillUsed);
        EXPECT_EQ(column(QString::fromUtf8(kOrphans)), QStringList{QStringLiteral("0")});
    }
}

// A delete under way when the add comes: the add waits, finds the category
// gone and stores nothing.
TEST_P(CategoryDeleteRaceTest, DeleteUnderWayRefusesTheAdd)
{
    int round = 0;
    for (const Filing& filing : Filings()) {
        SCOPED_TRACE(filing.name);
        const QString category = newCategory(++round);
        ASSERT_TRUE(conn.beginTrans());
        bool stillUsed = false;
        ASSERT_TRUE(DeleteGoodsCategory(conn, category, &stillUsed)) << conn.errorText().toStdString();
        bool added = true;
        ASSERT_TRUE(runAgainstOpenTransaction([&](Connection& own) { added = filing.add(own, category, round); }));
        EXPECT_FALSE(added);
        EXPECT_EQ(column(QString::fromUtf8(kOrphans)), QStringList{QStringLiteral("0")});
    }
}

// Two clients left to race freely, round after round: whichever wins, no
// row is left under a category that is gone.
TEST_P(CategoryDeleteRaceTest, FreeRacesLeaveNoGoodsUnderAMissingCategory)
{
    if (!onPostgres())
        GTEST_SKIP() << "SQLite serialises every writer";
    constexpr int kRounds = 100;
    int deletes = 0;
    int adds = 0;
    QString error;
    for (int round = 1; round <= kRounds; ++round) {
        const QString category = newCategory(round);
        const Filing& filing = Filings()[round % Filings().size()];
        QSemaphore ready;
        QSemaphore go;
        bool deleted = false;
        bool added = false;
        std::unique_ptr<QThread> deleter(QThread::create([&] {
            Connection own;
            const bool opened = openAnother(own);
            ready.release();
            go.acquire();
            bool stillUsed = false;
            if (opened)
                deleted = DeleteGoodsCategory(own, category, &stillUsed);
        }));
        std::unique_ptr<QThread> adder(QThread::create([&] {
            Connection own;
            const bool opened = openAnother(own);
            ready.release();
            go.acquire();
            if (opened)
                added = filing.add(own, category, round);
        }));
        deleter->start();
        adder->start();
        ASSERT_TRUE(ready.tryAcquire(2, 30000));
        go.release(2);
        ASSERT_TRUE(deleter->wait(QDeadlineTimer(60000)));
        ASSERT_TRUE(adder->wait(QDeadlineTimer(60000)));
        EXPECT_NE(deleted, added) << "round " << round << ": exactly one of them wins";
        deletes += deleted ? 1 : 0;
        adds += added ? 1 : 0;
    }
    EXPECT_EQ(deletes + adds, kRounds);
    EXPECT_EQ(column(QString::fromUtf8(kOrphans)), QStringList{QStringLiteral("0")});
}

SK_INSTANTIATE_BACKENDS(CategoryDeleteRaceTest);

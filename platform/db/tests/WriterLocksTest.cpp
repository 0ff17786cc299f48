/*
 * Uses further clients to check that a writer lock keeps others out for as long as it should and
 * lets unrelated work pass. Since a blocked lock call does not return, the waiting client runs in
 * its own thread, and a third connection watches the server's lock table to see it wait. Cases
 * that must not wait run on the test's own thread with a lock timeout. The contention checks need
 * PostgreSQL.
 */
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriterLocks.h"
#include "platform/testing/TestDatabase.h"

namespace {

class WriterLocksTest : public BackendTest {
protected:
    // Runs `lock` on another client inside its own transaction while this
    // one holds its lock, and tells whether that client had to wait for
    // this one's commit.
    bool waitsForCommit(const std::function<bool(Connection&)>& lock)
    {
        std::atomic<bool> locked = false;
        std::atomic<bool> ok = false;
        // The connection is created inside the thread because a Qt database connection may be used
        // only in the thread that made it.
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection own;
            if (openAnother(own) && own.beginTrans()) {
                ok = lock(own);
                own.rollbackTrans();
            }
            // Set last, and also when opening or locking failed, so that the loop below ends and
            // ok already holds its final value.
            locked = true;
        }));
        other->start();
        bool waited = false;
        Connection watcher;
        EXPECT_TRUE(openAnother(watcher));
        const QDeadlineTimer deadline(30000);
        while (!locked && !waited && !deadline.hasExpired()) {
            waited = QueryColumn(watcher, QString::fromUtf8(kWaitingHere)).value(0).toInt() > 0;
            QThread::yieldCurrentThread();
        }
        // If the lock was granted after the last look, the client no longer counts as waiting for
        // this commit.
        waited = waited && !locked;
        // The commit has to come before the join: the other thread may be blocked until this
        // transaction lets its lock go.
        EXPECT_TRUE(conn.commitTrans());
        EXPECT_TRUE(other->wait(QDeadlineTimer(30000)));
        EXPECT_TRUE(ok);
        return waited;
    }

    // Counts lock requests in the current database that are not granted yet, whoever made them, so
    // another waiting client in the same database would count too.
    static constexpr const char* kWaitingHere =
        "SELECT COUNT(*) FROM pg_locks INNER JOIN pg_database ON pg_database.oid = pg_locks.database "
        "WHERE NOT pg_locks.granted AND pg_database.datname = current_database()";
};

TEST_P(WriterLocksTest, SameKeyWaitsForTheHolderAndOtherKeysDoNot)
{
    if (!onPostgres())
        GTEST_SKIP() << "one writer at a time holds the whole embedded database";
    struct Case {
        const char* name;
        std::function<bool(Connection&)> mine;
        std::function<bool(Connection&)> theirs;
        bool waits;
    };
    const Case cases[] = {
        {"same text key", [](Connection& c) { return LockKeyUntilCommit(c, 1301, QStringLiteral("甲")); },
         [](Connection& c) { return LockKeyUntilCommit(c, 1301, QStringLiteral("甲")); }, true},
        {"same number key", [](Connection& c) { return LockKeyUntilCommit(c, 1302, 7); },
         [](Connection& c) { return LockKeyUntilCommit(c, 1302, 7); }, true},
        {"table", [](Connection& c) { return LockTableUntilCommit(c, QStringLiteral("记录")); },
         [](Connection& c) { return LockTableUntilCommit(c, QStringLiteral("记录")); }, true},
        {"other key", [](Connection& c) { return LockKeyUntilCommit(c, 1301, QStringLiteral("甲")); },
         [](Connection& c) { return LockKeyUntilCommit(c, 1301, QStringLiteral("乙")); }, false},
        {"other space", [](Connection& c) { return LockKeyUntilCommit(c, 1302, 7); },
         [](Connection& c) { return LockKeyUntilCommit(c, 1303, 7); }, false},
    };
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50))")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(conn.beginTrans());
        ASSERT_TRUE(c.mine(conn)) << conn.errorText().toStdString();
        if (c.waits) {
            EXPECT_TRUE(waitsForCommit(c.theirs));
        } else {
            // The other client is through before this one lets go.
            Connection other;
            ASSERT_TRUE(openAnother(other));
            // With the timeout, a lock that wrongly waits fails after five seconds instead of
            // hanging the test, as this thread also holds the first lock.
            ASSERT_TRUE(other.execute(QStringLiteral("SET lock_timeout = '5s'")));
            ASSERT_TRUE(other.beginTrans());
            EXPECT_TRUE(c.theirs(other)) << other.errorText().toStdString();
            other.rollbackTrans();
            EXPECT_TRUE(conn.commitTrans());
        }
    }
}

TEST_P(WriterLocksTest, SessionLockOutlivesTransactionsAndIsLetGo)
{
    {
        SessionLock lock(conn, 42);
        ASSERT_TRUE(lock.ok()) << conn.errorText().toStdString();
        // A lock tied to a transaction would end with this commit. The try from the other client
        // then shows that the lock is still held.
        ASSERT_TRUE(conn.beginTrans());
        ASSERT_TRUE(conn.commitTrans());
        if (onPostgres()) {
            Connection other;
            ASSERT_TRUE(openAnother(other));
            EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(42) THEN 1 ELSE 0 END")),
                      QStringList{QStringLiteral("0")});
        }
    }
    if (onPostgres()) {
        Connection other;
        ASSERT_TRUE(openAnother(other));
        // The try succeeds now because the lock object went out of scope, although conn itself is
        // still open.
        EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(42) THEN 1 ELSE 0 END")),
                  QStringList{QStringLiteral("1")});
    }
}

TEST_P(WriterLocksTest, TableNameFromOutsideTheCodeIsRefused)
{
    ASSERT_TRUE(conn.beginTrans());
    // The name carries a second statement after the semicolon. The call must return false with an
    // error text set.
    EXPECT_FALSE(LockTableUntilCommit(conn, QStringLiteral("记录; DROP TABLE 记录")));
    EXPECT_FALSE(conn.errorText().isEmpty());
    conn.rollbackTrans();
}

SK_INSTANTIATE_BACKENDS(WriterLocksTest);

} // namespace

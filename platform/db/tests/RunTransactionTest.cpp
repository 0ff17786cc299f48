/*
 * Checks when RunTransaction runs its body again: after a failure the database reports as
 * transient, up to kAttempts times, but not after other failures or inside a caller's transaction.
 * On SQLite the second connection, other, provokes contention by holding a write transaction; on
 * PostgreSQL a statement raises an error with a deadlock code. attempt() sets up or clears that
 * condition before it opens its Transaction, so each pass starts in the state its argument asks
 * for.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/testing/TestDatabase.h"

namespace {

class RunTransactionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the statements below would run all the same.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50) NOT NULL)")));
        ASSERT_TRUE(openAnother(other)) << other.errorText().toStdString();
        // SQLite would wait half a minute for the other writer before giving way.
        if (GetParam() == Backend::SQLite) {
            ASSERT_TRUE(conn.execute(QStringLiteral("PRAGMA busy_timeout = 0")));
        }
    }

    void TearDown() override
    {
        // Closed first, so that a transaction still open on it does not hold the database while
        // the base class cleans up.
        other.close();
        BackendTest::TearDown();
    }

    // Makes the attempt under way give way as under contention: a deadlock
    // (PostgreSQL) or a file held by another writer (SQLite, before BEGIN).
    void contend(Transaction& tx)
    {
        if (GetParam() == Backend::PostgreSQL)
            conn.execute(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'x' USING ERRCODE = '40P01'; END $$"));
        (void)tx;
    }

    // One attempt: contended when `contended`, else an insert of `name`.
    bool attempt(bool contended, const QString& name = QStringLiteral("行"))
    {
        // The lock must be taken before tx is constructed, because on SQLite it is the BEGIN that
        // has to run into it. The depth test keeps a second contended attempt from nesting another
        // transaction.
        if (GetParam() == Backend::SQLite && contended && other.transactionDepth() == 0) {
            EXPECT_TRUE(other.beginTrans()) << other.errorText().toStdString();
        }
        // A lock left by an earlier contended attempt is released here, or the clean attempt would
        // meet it as well.
        if (GetParam() == Backend::SQLite && !contended && other.transactionDepth() > 0)
            other.rollbackTrans();
        Transaction tx(conn);
        if (contended)
            contend(tx);
        // The chain stops at the first false: a contended attempt ends at tx.failed() and neither
        // inserts nor commits.
        return !tx.failed() && conn.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name}) && tx.commit();
    }

    int rows() { return QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 记录")).value(0).toInt(); }

    Connection other;
};

} // namespace

TEST_P(RunTransactionTest, TransactionThatGaveWayIsRunAgain)
{
    int attempts = 0;
    // The condition is true for the first call only: attempt 1 gives way, attempt 2 inserts and
    // commits, hence two attempts and one row.
    const bool stored = RunTransaction(conn, [&] { return attempt(++attempts == 1); });
    EXPECT_TRUE(stored) << conn.errorText().toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(rows(), 1);
}

TEST_P(RunTransactionTest, ContentionThatLastsIsReportedAfterTheLastAttempt)
{
    int attempts = 0;
    EXPECT_FALSE(RunTransaction(conn, [&] {
        ++attempts;
        return attempt(true);
    }));
    EXPECT_EQ(attempts, kAttempts);
    EXPECT_TRUE(conn.failedTransiently());
    // On SQLite the lock from the first contended attempt is still held.
    if (other.transactionDepth() > 0)
        other.rollbackTrans();
    EXPECT_EQ(rows(), 0);
}

// The database's code decides, never its text.
TEST_P(RunTransactionTest, FailureThatOnlyReadsLikeContentionIsNotRunAgain)
{
    if (GetParam() == Backend::SQLite) {
        // RAISE(ABORT) fails as a constraint violation, whose code differs from that of a busy
        // file although the text speaks of a lock. On PostgreSQL the exception below names no
        // ERRCODE and so carries the general code for raised exceptions, not the deadlock one.
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TRIGGER 假锁 BEFORE INSERT ON 记录 WHEN NEW.名称 = '锁' "
                                                "BEGIN SELECT RAISE(ABORT, 'database is locked (deadlock)'); END")));
    }
    int attempts = 0;
    EXPECT_FALSE(RunTransaction(conn, [&] {
        ++attempts;
        Transaction tx(conn);
        if (GetParam() == Backend::PostgreSQL)
            conn.execute(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'deadlock detected, could not serialize'; END $$"));
        return conn.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('锁')")) && tx.commit();
    }));
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(conn.failedTransiently());
    EXPECT_FALSE(conn.errorCode().isEmpty());
}

// Within a caller's transaction the failure has failed the caller's work:
// only the caller can run it again.
TEST_P(RunTransactionTest, NestedTransactionIsNotRunAgain)
{
    if (GetParam() == Backend::SQLite) {
        GTEST_SKIP() << "the outer transaction holds the SQLite file: nothing inside gives way";
    }
    Transaction outer(conn);
    int attempts = 0;
    EXPECT_FALSE(RunTransaction(conn, [&] {
        ++attempts;
        return attempt(true);
    }));
    EXPECT_EQ(attempts, 1);
    outer.rollback();
}

SK_INSTANTIATE_BACKENDS(RunTransactionTest);

/*
 * Runs the same statements against the backends through two interfaces. A StatementBatch collects
 * statements with add(), which returns the index used later to ask for row counts and answers, and
 * run() executes them in order up to the first failure. A Statement is parsed for one text and run
 * repeatedly with new values. A Transaction links the two to the connection: a failing statement
 * marks it, and its commit is then refused.
 */
#include "platform/db/StatementBatch.h"

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/testing/TestDatabase.h"

// The statement and batch API behaves alike on both backends: values bound,
// answers read back, the first failure named and marking the transaction.
class StatementBatchTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The primary key is what the tests use to provoke a failure: inserting A1 twice breaks
        // it.
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "CREATE TABLE 物品 (编号 VARCHAR(20) NOT NULL PRIMARY KEY, 名称 TEXT, 数量 NUMERIC(19,4))")))
            << conn.errorText().toStdString();
    }

    int count() { return QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 物品")).value(0).toInt(); }

    const QString insert = QStringLiteral("INSERT INTO 物品 (编号, 名称, 数量) VALUES (?, ?, ?)");
    const QString readAll = QStringLiteral("SELECT 编号, 名称, 数量 FROM 物品 ORDER BY 编号");
};

TEST_P(StatementBatchTest, StatementsRunInOrderWithTheirValuesBound)
{
    // Quotes, a backslash, a comment mark and a question mark would break or change the statement
    // if the value were pasted into its text. Bound as a value, it has to come back unchanged.
    const QString tricky = QStringLiteral("O'Brien\\\"; DROP TABLE 物品; -- ?");
    StatementBatch batch(conn);
    const int a = batch.add(insert, {QStringLiteral("A1"), tricky, QStringLiteral("2.5")});
    batch.add(insert, {QStringLiteral("A2"), QString(), 7});
    // The update runs after both inserts and so touches two rows. The read that follows sees 2.5 +
    // 1 = 3.5 and 7 + 1 = 8, which are 35000 and 80000 in units of a ten-thousandth.
    const int update = batch.add(QStringLiteral("UPDATE 物品 SET 数量 = 数量 + 1"));
    const int read = batch.add(readAll);
    ASSERT_TRUE(batch.run()) << conn.errorText().toStdString();
    EXPECT_EQ(batch.failedAt(), -1);
    EXPECT_FALSE(batch.hasPending());
    EXPECT_EQ(batch.rowsAffected(a), 1);
    EXPECT_EQ(batch.rowsAffected(update), 2);
    ASSERT_EQ(batch.rowCount(read), 2);
    EXPECT_EQ(batch.text(read, 0, 0), QStringLiteral("A1"));
    EXPECT_EQ(batch.text(read, 0, 1), tricky);
    EXPECT_EQ(batch.decimal(read, 0, 2), Decimal4::fromUnits(35000));
    EXPECT_TRUE(batch.isNull(read, 1, 1)) << "an empty text is stored as NULL";
    EXPECT_EQ(batch.decimal(read, 1, 2), Decimal4::fromUnits(80000));
}

TEST_P(StatementBatchTest, FirstFailureMarksTheTransactionAndNothingAfterItRuns)
{
    // Stored before the transaction begins, so it is the one row that must survive the rollback.
    ASSERT_TRUE(conn.execute(insert, {QStringLiteral("A1"), QStringLiteral("一"), 1}));
    {
        StatementBatch batch(conn);
        Transaction tx(conn, batch);
        ASSERT_FALSE(tx.failed());
        const int ok = batch.add(insert, {QStringLiteral("A2"), QStringLiteral("二"), 1});
        // Three outcomes stand side by side: the first insert succeeds, this one repeats A1 and
        // fails, and the next is not reached. failedAt() gives the index that add() returned here.
        const int duplicate = batch.add(insert, {QStringLiteral("A1"), QStringLiteral("重"), 1});
        const int after = batch.add(insert, {QStringLiteral("A3"), QStringLiteral("三"), 1});
        EXPECT_FALSE(batch.run());
        EXPECT_EQ(batch.failedAt(), duplicate);
        EXPECT_TRUE(batch.succeeded(ok));
        EXPECT_FALSE(batch.succeeded(after));
        EXPECT_FALSE(conn.errorText().isEmpty());
        EXPECT_TRUE(tx.failed()) << "the failure marks the open transaction";
        EXPECT_FALSE(tx.commit(batch));
    }
    EXPECT_EQ(conn.transactionDepth(), 0);
    // A2 succeeded inside the batch, yet it is rolled back with the rest, leaving A1 alone.
    EXPECT_EQ(count(), 1);
}

TEST_P(StatementBatchTest, CommitTravelsWithTheLastStatements)
{
    {
        StatementBatch batch(conn);
        Transaction tx(conn, batch);
        batch.add(insert, {QStringLiteral("A1"), QStringLiteral("一"), 1});
        // The first run executes what is queued and leaves the transaction open, so one batch can
        // be filled and sent several times before the commit.
        ASSERT_TRUE(batch.run()) << conn.errorText().toStdString();
        batch.add(insert, {QStringLiteral("A2"), QStringLiteral("二"), 1});
        ASSERT_TRUE(tx.commit(batch)) << conn.errorText().toStdString();
    }
    EXPECT_EQ(count(), 2);
    {
        // A failure among the statements sent with the COMMIT stores nothing.
        StatementBatch batch(conn);
        Transaction tx(conn, batch);
        batch.add(insert, {QStringLiteral("A3"), QStringLiteral("三"), 1});
        // A1 is already stored by the block above, so this insert fails and takes the valid A3
        // with it: the count stays at 2.
        batch.add(insert, {QStringLiteral("A1"), QStringLiteral("重"), 1});
        EXPECT_FALSE(tx.commit(batch));
    }
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(count(), 2);
}

TEST_P(StatementBatchTest, StatementRunsAgainWithNewValues)
{
    Statement add(conn, insert);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(add.run({QStringLiteral("A%1").arg(i), QStringLiteral("名%1").arg(i), i}))
            << conn.errorText().toStdString();
    // The count belongs to the latest run, so it is 1 and not the 3 rows added in total.
    EXPECT_EQ(add.rowsAffected(), 1);
    Statement find(conn, QStringLiteral("SELECT 编号, 名称, 数量 FROM 物品 WHERE 数量 >= ? ORDER BY 编号"));
    for (int least : {2, 3}) {
        QStringList codes;
        Decimal4 sum;
        // The callback is called once for each row while the statement runs, so the results are
        // gathered in codes and sum.
        ASSERT_TRUE(find.run({least}, [&](const StatementRow& row) {
            codes << row.text(0);
            sum += row.decimal(2).value_or(Decimal4());
            EXPECT_FALSE(row.isNull(1));
        }));
        // For least = 2 the rows A2 and A3 match: 4 - 2 = 2 codes and a sum of 2 + 3 = 5, or 50000
        // units. For least = 3 only A3 is left, with 30000 units.
        EXPECT_EQ(codes.size(), 4 - least);
        EXPECT_EQ(codes.value(0), QStringLiteral("A%1").arg(least));
        EXPECT_EQ(sum, Decimal4::fromUnits(least == 2 ? 50000 : 30000));
    }
}

TEST_P(StatementBatchTest, StatementFailureIsTheConnectionsAndFailsTheTransaction)
{
    // Opened before the statement is created, so both runs below belong to this transaction.
    Transaction tx(conn);
    Statement add(conn, insert);
    ASSERT_TRUE(add.run({QStringLiteral("A1"), QStringLiteral("一"), 1}));
    EXPECT_FALSE(add.run({QStringLiteral("A1"), QStringLiteral("重"), 1}));
    EXPECT_FALSE(conn.errorText().isEmpty());
    EXPECT_TRUE(tx.failed());
    EXPECT_FALSE(tx.commit());
    // The first insert succeeded, but the refused commit stores none of it.
    EXPECT_EQ(count(), 0);
}

SK_INSTANTIATE_BACKENDS(StatementBatchTest);

/*
 * Queues statements in a PgPipeline, sends them together and checks answers, failures and
 * transactions against a real PostgreSQL connection. The index that add() returns is the key to a
 * statement's answer once run() has sent the queue. A Transaction can begin on the connection
 * alone, or be given the pipeline so that its BEGIN waits there; its commit(p) then sends what is
 * still queued together with the COMMIT. After a failure the pipeline tells which statement it
 * was, and the connection holds the error text. The fixture gives the tests one table, whose
 * primary key serves to provoke failures.
 */
#include "platform/db/PgPipeline.h"
#include "platform/db/RowsValue.h"

#include <QDate>
#include <QSize>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/testing/TestDatabase.h"

class PgPipelineTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "CREATE TABLE 物品 (编号 VARCHAR(20) NOT NULL PRIMARY KEY, 名称 TEXT, 数量 NUMERIC(19,4))")))
            << conn.errorText().toStdString();
    }

    // Reads through the connection under test, so inside an open transaction it would also count
    // rows not yet committed.
    int count() { return QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 物品")).value(0).toInt(); }

    // Shared so that repeated inserts have exactly the same text and can use the statement already
    // kept on the server.
    const QString insert = QStringLiteral("INSERT INTO 物品 (编号, 名称, 数量) VALUES (?, ?, ?)");
};

TEST_P(PgPipelineTest, StatementsRunTogetherWithTheirValuesBound)
{
    // Quote, backslash, double quote, comment sign and question mark all have to arrive as plain
    // data; the last one must not be taken for another placeholder.
    const QString tricky = QStringLiteral("O'Brien\\\"; DROP TABLE 物品; -- ?");
    PgPipeline p(conn);
    const int a = p.add(insert, {QStringLiteral("A1"), tricky, QStringLiteral("2.5")});
    const int b = p.add(insert, {QStringLiteral("A2"), QString(), 7});
    const int read = p.add(QStringLiteral("SELECT 编号, 名称, 数量 FROM 物品 ORDER BY 编号"));
    ASSERT_TRUE(p.run()) << conn.errorText().toStdString();
    EXPECT_EQ(p.failedAt(), -1);
    EXPECT_EQ(p.rowsAffected(a), 1);
    // PostgreSQL's command tag for an INSERT: the 0 stands where an object id once was, the 1 is
    // the number of rows.
    EXPECT_EQ(p.commandStatus(b), QByteArray("INSERT 0 1"));
    ASSERT_EQ(p.rowCount(read), 2);
    EXPECT_EQ(p.text(read, 0, 1), tricky);
    // Units are ten-thousandths, as in the column's four decimals: 2.5 * 10000 = 25000, and 7
    // below gives 70000.
    EXPECT_EQ(p.decimal(read, 0, 2), Decimal4::fromUnits(25000));
    EXPECT_TRUE(p.isNull(read, 1, 1)) << "an empty text is stored as NULL";
    EXPECT_EQ(p.decimal(read, 1, 2), Decimal4::fromUnits(70000));

    // The same texts again, now kept on the server, with new values.
    PgPipeline again(conn);
    again.add(insert, {QStringLiteral("A3"), QStringLiteral("三"), 1});
    const int reread = again.add(QStringLiteral("SELECT 编号, 名称, 数量 FROM 物品 ORDER BY 编号"));
    ASSERT_TRUE(again.run()) << conn.errorText().toStdString();
    EXPECT_EQ(again.rowCount(reread), 3);
    EXPECT_EQ(again.text(reread, 2, 1), QStringLiteral("三"));
}

TEST_P(PgPipelineTest, FirstFailureIsNamedAndNothingAfterItRuns)
{
    // Stored before the transaction begins, so this row makes the second insert below a duplicate
    // and survives the rollback.
    ASSERT_TRUE(conn.execute(insert, {QStringLiteral("A1"), QStringLiteral("一"), 1}));
    Transaction tx(conn);
    PgPipeline p(conn);
    const int ok = p.add(insert, {QStringLiteral("A2"), QStringLiteral("二"), 1});
    const int duplicate = p.add(insert, {QStringLiteral("A1"), QStringLiteral("重"), 1});
    const int after = p.add(insert, {QStringLiteral("A3"), QStringLiteral("三"), 1});
    EXPECT_FALSE(p.run());
    EXPECT_EQ(p.failedAt(), duplicate);
    // This says that the statement itself ran, not that its row stays: A2 is undone with the
    // transaction.
    EXPECT_TRUE(p.succeeded(ok));
    EXPECT_FALSE(p.succeeded(after));
    EXPECT_TRUE(conn.errorText().contains(QStringLiteral("duplicate"))) << conn.errorText().toStdString();
    EXPECT_TRUE(tx.failed()) << "the failure marks the open transaction";
    EXPECT_FALSE(tx.commit());
    // Only A1 is left.
    EXPECT_EQ(count(), 1);
    // The statement prepared in the failed transaction still serves the next one.
    PgPipeline next(conn);
    next.add(insert, {QStringLiteral("A4"), QStringLiteral("四"), 1});
    EXPECT_TRUE(next.run()) << conn.errorText().toStdString();
    EXPECT_EQ(count(), 2);
}

TEST_P(PgPipelineTest, BeginAndCommitTravelWithTheStatements)
{
    {
        // Declared before the transaction that uses it, so it is destroyed after it.
        PgPipeline p(conn);
        Transaction tx(conn, p);
        ASSERT_FALSE(tx.failed());
        p.add(insert, {QStringLiteral("A1"), QStringLiteral("一"), 1});
        // Sends the BEGIN with A1. A2 is queued afterwards and leaves only with the COMMIT.
        ASSERT_TRUE(p.run());
        p.add(insert, {QStringLiteral("A2"), QStringLiteral("二"), 1});
        ASSERT_TRUE(tx.commit(p)) << conn.errorText().toStdString();
    }
    EXPECT_EQ(count(), 2);
    {
        // A statement waiting with the COMMIT fails: nothing of the
        // transaction is stored and none is left open.
        PgPipeline p(conn);
        Transaction tx(conn, p);
        p.add(insert, {QStringLiteral("A3"), QStringLiteral("三"), 1});
        // A3 is inserted successfully here, inside the open transaction; the duplicate queued next
        // must undo it too, so the count stays at 2.
        ASSERT_TRUE(p.run());
        const int duplicate = p.add(insert, {QStringLiteral("A1"), QStringLiteral("重"), 1});
        EXPECT_FALSE(tx.commit(p));
        EXPECT_EQ(p.failedAt(), duplicate);
        EXPECT_FALSE(conn.errorText().isEmpty());
    }
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(conn.execute(insert, {QStringLiteral("A5"), QStringLiteral("五"), 1})) << "no transaction left open";
    EXPECT_EQ(count(), 3);
}

// A transaction whose BEGIN and statements all wait for its COMMIT: what
// one failing statement, or one that cannot be sent, leaves behind. The
// first case also prepares the COMMIT, the later ones find it kept.
TEST_P(PgPipelineTest, TransactionSentWholeWithItsCommit)
{
    struct Case {
        const char* name;
        QVariantList values;  // of the second statement
        bool stored;
        const char* code;  // the database's code for the failure
    };
    // The order matters, as stored rows stay for the later cases: B1 from the first makes the
    // second a duplicate. The expected count runs 2, 2, 4, 4, 4. A QSize has no SQL form and is
    // refused before the server sees it, hence no database code; 23505 is a unique violation and
    // 22P02 a text that cannot be read as the column's type.
    const Case cases[] = {
        {"stored", {QStringLiteral("B1"), QStringLiteral("一"), 1}, true, ""},
        {"duplicate key", {QStringLiteral("B1"), QStringLiteral("重"), 1}, false, "23505"},
        {"stored again", {QStringLiteral("B3"), QStringLiteral("三"), 1}, true, ""},
        {"value never sent", {QStringLiteral("B4"), QStringLiteral("四"), QVariant::fromValue(QSize(1, 1))}, false, ""},
        {"failing after the id", {QStringLiteral("B5"), QStringLiteral("五"), QStringLiteral("不是数")}, false, "22P02"},
    };
    int expected = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new key in each case, so the first insert never collides and a failure can come only
        // from the second.
        const QString first = QStringLiteral("A%1").arg(++n);
        PgPipeline p(conn);
        Transaction tx(conn, p);
        ASSERT_FALSE(tx.failed());
        const int firstAt = p.add(insert, {first, QStringLiteral("先"), 1});
        const int secondAt = p.add(insert, c.values);
        // Runs before the COMMIT but in the same transaction, so it sees both new rows.
        const int read = p.add(QStringLiteral("SELECT COUNT(*) FROM 物品"));
        // There is no run() before this: BEGIN, both inserts and the SELECT are all still waiting.
        EXPECT_EQ(tx.commit(p), c.stored) << conn.errorText().toStdString();
        EXPECT_EQ(conn.transactionDepth(), 0) << "no transaction left open";
        // A refused transaction counts as answered too, since its outcome is known.
        EXPECT_EQ(conn.lastCommitAnswer(), Connection::CommitAnswer::Given);
        if (c.stored) {
            expected += 2;
            EXPECT_EQ(p.failedAt(), -1);
            EXPECT_EQ(p.integer(read, 0, 0), expected) << "the statements' answers are read";
        } else {
            // Holds even for the value that is never sent: the statements queued before it still
            // run.
            EXPECT_TRUE(p.succeeded(firstAt));
            EXPECT_EQ(p.failedAt(), secondAt);
            EXPECT_FALSE(p.succeeded(read));
            EXPECT_EQ(conn.errorCode(), QString::fromUtf8(c.code)) << conn.errorText().toStdString();
            EXPECT_FALSE(conn.errorText().isEmpty());
        }
        EXPECT_EQ(count(), expected);
        EXPECT_TRUE(conn.execute(QStringLiteral("SELECT 1"))) << "the connection works on";
    }
}

// Beyond the statements a connection keeps, the rest are sent with their
// text each time: BEGIN's question for the commit marks and COMMIT among them.
TEST_P(PgPipelineTest, TransactionCommitsBeyondTheKeptStatements)
{
    // The number is written into the text, from "+ 0" to "+ 69", which makes 70 different
    // statements. With i only bound as a value it would be one text, kept once.
    for (int i = 0; i < 70; ++i) {
        PgPipeline p(conn);
        p.add(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(i), {i});
        ASSERT_TRUE(p.run()) << conn.errorText().toStdString();
    }
    PgPipeline p(conn);
    Transaction tx(conn, p);
    p.add(insert, {QStringLiteral("A1"), QStringLiteral("一"), 1});
    EXPECT_TRUE(tx.commit(p)) << conn.errorText().toStdString();
    EXPECT_EQ(count(), 1);
}

// Statements through the driver and through pipelines share the
// connection and its transaction: each finds it ready, and every row is read.
TEST_P(PgPipelineTest, DriverStatementsAndPipelinesShareTheConnection)
{
    // Quantities 0 to 4; the update below makes them 1 to 5.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(conn.execute(insert, {QStringLiteral("A%1").arg(i), QStringLiteral("名"), i}));
    Transaction tx(conn);
    // A date is not written into the text: the driver prepares this one.
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 物品 SET 数量 = 数量 + 1 WHERE CAST(? AS DATE) IS NOT NULL"),
                             {QDate(2026, 12, 17)}));
    // Rows nobody reads.
    ASSERT_TRUE(conn.execute(QStringLiteral("SELECT 编号 FROM 物品 WHERE 编号 <> ? FOR UPDATE"), {QStringLiteral("无")}));
    PgPipeline p(conn);
    const int read = p.add(QStringLiteral("SELECT 编号, 数量 FROM 物品 ORDER BY 编号"));
    const int second = p.add(QStringLiteral("SELECT COUNT(*) FROM 物品"));
    ASSERT_TRUE(p.run()) << conn.errorText().toStdString();
    ASSERT_EQ(p.rowCount(read), 5);
    EXPECT_EQ(p.text(read, 4, 0), QStringLiteral("A4"));
    // A4 had 4 and now has 5, which is 50000 units.
    EXPECT_EQ(p.decimal(read, 4, 1), Decimal4::fromUnits(50000)) << "the transaction's own update is seen";
    EXPECT_EQ(p.integer(second, 0, 0), 5);
    Recordset rs(&conn);
    // Back to the driver after the pipeline. All five rows reach 1 only because of the update;
    // before it A0 had 0 and the count would be 4.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 物品 WHERE 数量 >= ?"), {1}))
        << conn.errorText().toStdString();
    EXPECT_EQ(rs.field(0).toInt(), 5);
    EXPECT_TRUE(tx.commit());
}

TEST_P(PgPipelineTest, ArraysCarryEveryTextUnchanged)
{
    // Each text could be misread in an array literal: a comma separates, braces nest, quotes and
    // backslashes escape, a bare NULL is no value, and outer blanks are dropped unless quoted.
    const QStringList texts{QStringLiteral("普通"), QStringLiteral("a,b"), QStringLiteral("{x}"),
                            QStringLiteral("q\"uote"), QStringLiteral("back\\slash"), QString(),
                            QStringLiteral("NULL"), QStringLiteral(" 空格 ")};
    ListValue array;
    for (const QString& t : texts)
        array.append(t);
    PgPipeline p(conn);
    // The ordinality column numbers the elements, so that row i is surely texts[i].
    const int read =
        p.add(QStringLiteral("SELECT t FROM unnest(CAST(? AS TEXT[])) WITH ORDINALITY AS a(t, n) ORDER BY n"),
              {array.value()});
    ASSERT_TRUE(p.run()) << conn.errorText().toStdString();
    ASSERT_EQ(p.rowCount(read), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        // The empty text comes back as NULL, but the word "NULL" must stay a text.
        EXPECT_EQ(p.isNull(read, i, 0), texts[i].isEmpty()) << i;
        EXPECT_EQ(p.text(read, i, 0), texts[i]) << i;
    }
}

TEST_P(PgPipelineTest, RowsCarryEveryTextUnchanged)
{
    // The same for JSON. The fourth text is six characters starting with a backslash and must not
    // turn into "A"; control characters need escaping; the last text lies outside the basic plane,
    // with two UTF-16 units for each character.
    const QStringList texts{QStringLiteral("普通"), QStringLiteral("q\"uote"), QStringLiteral("back\\slash"),
                            QStringLiteral("\\u0041"), QString(), QStringLiteral("null"),
                            QStringLiteral("line\nbreak\ttab\x01"), QStringLiteral("{\"a\": [1]}"),
                            QStringLiteral(" 空格 "), QStringLiteral("𠀀𪚥")};
    RowsValue rows({QStringLiteral("n"), QStringLiteral("t")});
    for (int i = 0; i < texts.size(); ++i)
        rows.append({QString::number(i), texts[i]});
    PgPipeline p(conn);
    const int read = p.add(
        QStringLiteral("SELECT r.t FROM jsonb_to_recordset(CAST(? AS JSONB)) AS r(n INTEGER, t TEXT) ORDER BY r.n"),
        {rows.value()});
    // A value without rows must still be an array the server can read, giving a count of 0 and not
    // an error.
    const int none = p.add(QStringLiteral("SELECT COUNT(*) FROM jsonb_to_recordset(CAST(? AS JSONB)) AS r(n INTEGER)"),
                           {RowsValue({QStringLiteral("n")}).value()});
    ASSERT_TRUE(p.run()) << conn.errorText().toStdString();
    ASSERT_EQ(p.rowCount(read), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(p.isNull(read, i, 0), texts[i].isEmpty()) << i;
        EXPECT_EQ(p.text(read, i, 0), texts[i]) << i;
    }
    EXPECT_EQ(p.integer(none, 0, 0), 0);
}

// Named for PostgreSQL alone, as the pipeline has no SQLite side to run on.
INSTANTIATE_TEST_SUITE_P(Backends, PgPipelineTest, ::testing::Values(Backend::PostgreSQL), BackendName);

/*
 * Drives transactions through a fixture that runs on more than one backend, and checks what is
 * stored and which error text is reported once a step has failed. SetUp creates a one-column table
 * whose NOT NULL and UNIQUE constraints make a failure easy to cause: insert a null, or repeat a
 * name. The tests then open Transaction scopes, or call beginTrans directly, on the shared conn
 * and afterwards look at the depth, the row count and the error text. That text is copied before
 * the commit, so that the two can be compared.
 */
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/db/BoundWatch.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredProcedures.h"
#include "platform/testing/TestDatabase.h"

namespace {

// Writes a row, then runs a statement that fails and goes on as if nothing
// happened: the call must fail all the same.
std::optional<int> ignoresItsFailure(Connection& c, const QString&)
{
    c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('过程')"));
    c.execute(QStringLiteral("INSERT INTO 不存在的表 VALUES (1)"));
    // A value means success to the caller, so has_value() in the test is false only when
    // CallProcedure itself takes notice of the failed statement.
    return 0;
}

} // namespace

class TransactionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so the
        // state is checked here before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterProcedure("忽略失败", {"@名称"}, &ignoresItsFailure);
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50) NOT NULL UNIQUE)")));
    }

    // Hands the result back instead of asserting it, because several tests need the insert to
    // fail.
    bool insert(const QString& name)
    {
        return conn.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name});
    }

    int rows()
    {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 记录"))) << conn.errorText().toStdString();
        return rs.field(0).toInt();
    }
};

// Whatever kind of step fails, the commit stores nothing and tells the
// first error, although on SQLite the later statements still succeed and on
// PostgreSQL they fail with a different text.
TEST_P(TransactionTest, OneFailedStepFailsTheCommitWithTheFirstError)
{
    struct Case {
        const char* name;
        std::function<bool(Connection&)> fail;
    };
    const Case cases[] = {
        {"statement", [](Connection& c) { return c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (NULL)")); }},
        {"recordset", [](Connection& c) { return Recordset(&c).open(QStringLiteral("SELECT 不存在的列 FROM 记录")); }},
        {"procedure",
         [](Connection& c) {
             return CallProcedure(c, QStringLiteral("忽略失败"), {{QStringLiteral("@名称"), QStringLiteral("甲")}})
                 .has_value();
         }},
        {"nested transaction",
         [](Connection& c) {
             // This is a second level on the same connection. Its failure has to show twice:
             // inner.commit() returns false, and the outer transaction counts as failed too.
             Transaction inner(c);
             c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (NULL)"));
             return inner.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Transaction tx(conn);
            ASSERT_TRUE(insert(QStringLiteral("甲")));
            // Checked before the failing step, so that a failure left over from the previous case
            // would show up here.
            EXPECT_FALSE(tx.failed());
            EXPECT_FALSE(c.fail(conn));
            const QString first = conn.errorText();
            ASSERT_FALSE(first.isEmpty());
            EXPECT_TRUE(tx.failed());
            // The result is ignored because the backends differ at this point. The call is there
            // to give the error text a chance to change before the commit.
            insert(QStringLiteral("乙"));
            EXPECT_FALSE(tx.commit());
            EXPECT_EQ(conn.errorText(), first);
            // A failed commit also ends the transaction, so the destructor finds nothing open at
            // the end of the scope.
            EXPECT_FALSE(tx.isOpen());
        }
        EXPECT_EQ(conn.transactionDepth(), 0);
        EXPECT_EQ(rows(), 0);
    }
}

TEST_P(TransactionTest, ConnectionCommitOfAFailedLevelRollsBack)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(insert(QStringLiteral("甲")));
    // The name is already there, so UNIQUE refuses it and the open level counts as failed.
    EXPECT_FALSE(insert(QStringLiteral("甲")));
    const QString first = conn.errorText();
    EXPECT_FALSE(conn.commitTrans());
    EXPECT_EQ(conn.errorText(), first);
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
    // The connection is usable at once.
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(insert(QStringLiteral("乙")));
    EXPECT_TRUE(conn.commitTrans());
    // One row, not two: the 甲 of the failed level did not come back with the second commit.
    EXPECT_EQ(rows(), 1);
}

TEST_P(TransactionTest, LeavingTheScopeUncommittedRollsBack)
{
    {
        Transaction tx(conn);
        ASSERT_TRUE(insert(QStringLiteral("甲")));
    }
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
    {
        Transaction tx(conn);
        ASSERT_TRUE(insert(QStringLiteral("乙")));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(rows(), 1);
}

TEST_P(TransactionTest, RolledBackSavepointTakesItsFailureWithIt)
{
    Transaction outer(conn);
    ASSERT_TRUE(insert(QStringLiteral("甲")));
    {
        Transaction inner(conn);
        ASSERT_TRUE(insert(QStringLiteral("乙")));
        // 甲 was inserted by the outer level and is visible here, so this is a duplicate and fails
        // the inner level.
        EXPECT_FALSE(insert(QStringLiteral("甲")));
        EXPECT_TRUE(inner.failed());
        inner.rollback();
    }
    EXPECT_FALSE(outer.failed());
    ASSERT_TRUE(insert(QStringLiteral("丙")));
    ASSERT_TRUE(outer.commit()) << conn.errorText().toStdString();
    // 乙 is missing because it went with the savepoint, while the rows written before and after it
    // stay. 丙 (U+4E19) sorts before 甲 (U+7532).
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 名称 FROM 记录 ORDER BY 名称")),
              (QStringList{QStringLiteral("丙"), QStringLiteral("甲")}));
}

TEST_P(TransactionTest, ToleratedStatementFailsAloneOnBothBackends)
{
    {
        Transaction tx(conn);
        ASSERT_TRUE(insert(QStringLiteral("甲")));
        // The same duplicate through insert() would fail the whole transaction. Here the call
        // returns false and sets the error text, yet tx.failed() stays false and the commit goes
        // through.
        EXPECT_FALSE(ExecuteTolerated(conn, QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {QStringLiteral("甲")}));
        EXPECT_FALSE(conn.errorText().isEmpty()) << "the caller learns why";
        EXPECT_FALSE(tx.failed());
        EXPECT_TRUE(ExecuteTolerated(conn, QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {QStringLiteral("乙")}));
        ASSERT_TRUE(insert(QStringLiteral("丙")));
        ASSERT_TRUE(tx.commit()) << conn.errorText().toStdString();
    }
    EXPECT_EQ(rows(), 3);
    // Without a transaction it is a plain statement.
    EXPECT_FALSE(ExecuteTolerated(conn, QStringLiteral("INSERT INTO 记录 (名称) VALUES (NULL)")));
    EXPECT_TRUE(ExecuteTolerated(conn, QStringLiteral("INSERT INTO 记录 (名称) VALUES ('丁')")));
    EXPECT_EQ(rows(), 4);
}

TEST_P(TransactionTest, DeferredWorkRunsOnlyOnceNoTransactionIsOpen)
{
    QStringList ran;
    auto note = [&](const QString& what) {
        // The text is captured by value because the parameter is gone by the time the work runs.
        // The list is captured by reference and outlives both transactions.
        return [&, what] {
            EXPECT_EQ(conn.transactionDepth(), 0) << what.toStdString();
            ran << what;
        };
    };
    conn.afterTransaction(note(QStringLiteral("at once")));
    EXPECT_EQ(ran, QStringList{QStringLiteral("at once")});

    // A rollback runs the deferred work as well, and in both cases it runs in the order it was
    // handed in, outer before inner.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        ran.clear();
        Transaction outer(conn);
        conn.afterTransaction(note(QStringLiteral("outer")));
        {
            Transaction inner(conn);
            conn.afterTransaction(note(QStringLiteral("inner")));
            ASSERT_TRUE(inner.commit());
        }
        EXPECT_TRUE(ran.isEmpty()) << "the outer transaction is still open";
        if (commit)
            ASSERT_TRUE(outer.commit());
        else
            outer.rollback();
        EXPECT_EQ(ran, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    }
}

TEST_P(TransactionTest, DeferredWorkDoesNotChangeTheReportedError)
{
    Transaction tx(conn);
    conn.afterTransaction([this] { conn.execute(QStringLiteral("SELECT 1")); });
    // The test counts on a null string reaching the NOT NULL column as NULL, which makes the
    // insert fail.
    EXPECT_FALSE(insert(QString()));
    const QString first = conn.errorText();
    // The failed commit closes the transaction and so sets off the deferred SELECT. That statement
    // succeeds, and must not clear or replace the text of the failed insert.
    EXPECT_FALSE(tx.commit());
    EXPECT_EQ(conn.errorText(), first);
}

// A failure the connection never saw (a statement run past it): PostgreSQL
// answers COMMIT with ROLLBACK, which must read as a failed commit.
TEST_P(TransactionTest, ServerRollbackAnswerToCommitIsAFailure)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite goes on after a failed statement";
    Transaction tx(conn);
    ASSERT_TRUE(insert(QStringLiteral("甲")));
    {
        const DriverReadOnPurpose onPurpose;
        // The statement goes straight to the driver instead of through conn.execute, which is why
        // tx.failed() is still false afterwards.
        QSqlQuery raw(conn.database());
        EXPECT_FALSE(raw.exec(QStringLiteral("INSERT INTO 不存在的表 VALUES (1)")));
    }
    EXPECT_FALSE(tx.failed());
    EXPECT_FALSE(tx.commit());
    EXPECT_FALSE(conn.errorText().isEmpty());
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_P(TransactionTest, BeginOnAClosedConnectionFailsEveryStep)
{
    Connection closed;
    // The constructor cannot begin on a closed connection. The object can still be used, and
    // reports the failure through failed(), isOpen() and commit().
    Transaction tx(closed);
    EXPECT_TRUE(tx.failed());
    EXPECT_FALSE(tx.isOpen());
    EXPECT_FALSE(tx.commit());
    EXPECT_FALSE(closed.errorText().isEmpty());
}

SK_INSTANTIATE_BACKENDS(TransactionTest);

// A connection kept in a static is destroyed after the application object
// (and after Qt's own statics it touched); that must end quietly.
TEST(ConnectionLifetime, OutlivingTheApplicationExitsCleanly)
{
    // In this style the child process starts the test program afresh and runs this test again up
    // to EXPECT_EXIT, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestDatabase db(Backend::SQLite);
    ASSERT_TRUE(db.ok());
    const DatabaseTarget target = db.target();
    // std::exit runs the destructors of statics, so the connection goes after the application
    // object, with a transaction still open. Exit code 2 keeps a failed setup apart from a clean
    // end with 0.
    EXPECT_EXIT(
        {
            static Connection kept;
            if (!kept.open(target) || !kept.beginTrans())
                std::exit(2);
            // The application object lives on main's stack: end it in place.
            QCoreApplication::instance()->~QCoreApplication();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/Transaction.h"
#include "platform/testing/PrivateServer.h"
#include "platform/testing/TestDatabase.h"

namespace {

// Counts the reconnections the program would tell its user about.
class NoticeCounter {
public:
    NoticeCounter()
    {
        Connection::setReconnectedNotice([this](Connection&) { ++m_count; });
    }
    ~NoticeCounter() { Connection::setReconnectedNotice({}); }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

QString backendPid(Connection& c)
{
    return QueryColumn(c, QStringLiteral("SELECT pg_backend_pid()")).value(0);
}

// Ends another session on the server, as a restart or an administrator
// does, and waits until it is gone.
bool endSession(Connection& admin, const QString& pid)
{
    if (!admin.execute(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"), {pid}))
        return false;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QStringList left = QueryColumn(
            admin, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = CAST(? AS INTEGER)"), {pid});
        if (left.value(0) == QLatin1String("0"))
            return true;
        QThread::msleep(10);
    }
    return false;
}

class ReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresAvailable()) {
            GTEST_SKIP() << "PostgreSQL test server not running (SK_PG_PORT unset); run scripts/test";
        }
        db = std::make_unique<TestDatabase>(Backend::PostgreSQL);
        ASSERT_TRUE(db->ok()) << db->error().toStdString();
        ASSERT_TRUE(admin.open(db->target())) << admin.errorText().toStdString();
        ASSERT_TRUE(conn.open(db->target())) << conn.errorText().toStdString();
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50) NOT NULL)")));
    }

    std::unique_ptr<TestDatabase> db;
    Connection admin;
    Connection conn;
};

const char* const kInsert = "INSERT INTO 记录 (名称) VALUES (?)";

} // namespace

// A session the server ended is opened again by the next operation, once,
// with one notice; what the old session held (statements kept on the
// server, remembered answers) is gone with it.
TEST_F(ReconnectTest, EndedSessionIsReopenedByTheNextOperation)
{
    NoticeCounter notices;
    {
        PgPipeline kept(conn);
        kept.add(QString::fromUtf8(kInsert), {QStringLiteral("之前")});
        ASSERT_TRUE(kept.run()) << conn.errorText().toStdString();
    }
    conn.answers().keep(QStringLiteral("流程"), QStringLiteral("旧的回答"));
    const QString old = backendPid(conn);
    ASSERT_TRUE(endSession(admin, old));
    // The session is gone from the server's list a moment before its socket closes.
    const QDeadlineTimer deadline(30000);
    while (!conn.isBroken()) {
        ASSERT_FALSE(deadline.hasExpired());
        QThread::msleep(10);
    }

    EXPECT_TRUE(conn.execute(QString::fromUtf8(kInsert), {QStringLiteral("语句")})) << conn.errorText().toStdString();
    EXPECT_EQ(notices.count(), 1);
    EXPECT_NE(backendPid(conn), old);
    EXPECT_FALSE(conn.answers().find(QStringLiteral("流程")).has_value());
    PgPipeline again(conn);
    again.add(QString::fromUtf8(kInsert), {QStringLiteral("管道")});
    EXPECT_TRUE(again.run()) << conn.errorText().toStdString();
    EXPECT_EQ(QueryColumn(admin, QStringLiteral("SELECT 名称 FROM 记录 ORDER BY 名称")),
              (QStringList{QStringLiteral("之前"), QStringLiteral("管道"), QStringLiteral("语句")}));
    EXPECT_EQ(notices.count(), 1);
}

// Inside a transaction the session's work is lost with it: the operation
// fails, nothing is stored, and the next transaction works on a new session.
TEST_F(ReconnectTest, TransactionWhoseSessionEndedFailsAndTheNextOneWorks)
{
    NoticeCounter notices;
    {
        Transaction tx(conn);
        ASSERT_TRUE(conn.execute(QString::fromUtf8(kInsert), {QStringLiteral("丢失")}));
        ASSERT_TRUE(endSession(admin, backendPid(conn)));
        EXPECT_FALSE(conn.execute(QString::fromUtf8(kInsert), {QStringLiteral("丢失")}));
        // Said in the user's words first, the driver's after them.
        EXPECT_TRUE(conn.errorText().startsWith(
            QStringLiteral("与数据库服务器的连接中断,事务未提交,所做的修改未保存。(")))
            << conn.errorText().toStdString();
        EXPECT_FALSE(tx.commit());
        EXPECT_EQ(conn.lastCommitAnswer(), Connection::CommitAnswer::Given);
    }
    EXPECT_EQ(notices.count(), 0);
    Transaction next(conn);
    ASSERT_TRUE(conn.execute(QString::fromUtf8(kInsert), {QStringLiteral("之后")})) << conn.errorText().toStdString();
    EXPECT_TRUE(next.commit()) << conn.errorText().toStdString();
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(QueryColumn(admin, QStringLiteral("SELECT 名称 FROM 记录")), QStringList{QStringLiteral("之后")});
}

// A server of its own, restarted while a client is connected: the client
// goes on without being restarted.
TEST(ReconnectServerTest, RestartedServerIsReconnectedRunsAlone)
{
    if (!PrivateServer::installed()) {
        GTEST_SKIP() << "no PostgreSQL server installed";
    }
    PrivateServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const DatabaseTarget target = server.target();
    NoticeCounter notices;
    Connection client;
    ASSERT_TRUE(client.open(target)) << client.errorText().toStdString();
    ASSERT_TRUE(client.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50) NOT NULL)")));

    ASSERT_TRUE(server.restart(QStringLiteral("fast"))) << server.error().toStdString();

    Transaction tx(client);
    ASSERT_TRUE(client.execute(QString::fromUtf8(kInsert), {QStringLiteral("重启之后")})) << client.errorText().toStdString();
    ASSERT_TRUE(tx.commit()) << client.errorText().toStdString();
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(QueryColumn(client, QStringLiteral("SELECT 名称 FROM 记录")), QStringList{QStringLiteral("重启之后")});
}

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/Transaction.h"
#include "platform/testing/CommitCuttingProxy.h"
#include "platform/testing/TestDatabase.h"

namespace {

using Cut = CommitCuttingProxy::Cut;
using Answer = Connection::CommitAnswer;

// Sessions to the throwaway server through a relay that loses a COMMIT's answer.
class LostCommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresAvailable()) {
            GTEST_SKIP() << "PostgreSQL test server not running (SK_PG_PORT unset); run scripts/test";
        }
        db = std::make_unique<TestDatabase>(Backend::PostgreSQL);
        ASSERT_TRUE(db->ok()) << db->error().toStdString();
        ASSERT_TRUE(direct.open(db->target())) << direct.errorText().toStdString();
        ASSERT_TRUE(direct.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50) NOT NULL)")));
        proxy = std::make_unique<CommitCuttingProxy>(db->target().host, db->target().port);
        ASSERT_TRUE(proxy->start());
        viaProxy = proxy->route(db->target());
    }

    void TearDown() override
    {
        direct.close();
        proxy.reset();
        db.reset();
    }

    int stored(const QString& name)
    {
        return QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM 记录 WHERE 名称 = ?"), {name}).value(0).toInt();
    }

    // The relay with a bound on settling a lost answer short enough that a
    // test may wait it out.
    DatabaseTarget settlingWithin(int milliseconds) const
    {
        DatabaseTarget t = viaProxy;
        t.waits.settleMilliseconds = milliseconds;
        return t;
    }

    std::unique_ptr<TestDatabase> db;
    Connection direct;
    std::unique_ptr<CommitCuttingProxy> proxy;
    DatabaseTarget viaProxy;
};

bool insertAndCommit(Connection& c, const QString& name, bool pipelined)
{
    if (pipelined) {
        PgPipeline p(c);
        Transaction tx(c, p);
        p.add(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name});
        return tx.commit(p);
    }
    Transaction tx(c);
    return c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name}) && tx.commit();
}

// The socket of this process connected to `port` on the loopback, else -1.
int socketTo(int port)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port)
            return fd;
    }
    return -1;
}

} // namespace

// Whether the COMMIT reached the server or not, the commit reports what the
// server did, asked over a new session; it is never sent a second time, and
// the connection works on.
TEST_F(LostCommitTest, CommitWithoutAnswerReportsWhatTheServerDid)
{
    struct Case {
        const char* name;
        Cut cut;
        bool pipelined;
        Answer answer;
    };
    const Case cases[] = {
        {"stored", Cut::AfterCommit, false, Answer::LostStored},
        {"stored, pipelined", Cut::AfterCommit, true, Answer::LostStored},
        {"not stored", Cut::BeforeCommit, false, Answer::LostNotStored},
        {"not stored, pipelined", Cut::BeforeCommit, true, Answer::LostNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        Connection client;
        ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
        proxy->arm(c.cut);
        int attempts = 0;
        const bool committed = RunTransaction(client, [&] {
            ++attempts;
            return insertAndCommit(client, name, c.pipelined);
        });
        EXPECT_TRUE(proxy->hasCut());
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(client.lastCommitAnswer(), c.answer);
        EXPECT_EQ(committed, c.answer == Answer::LostStored) << client.errorText().toStdString();
        EXPECT_FALSE(client.outcomeUnknown());
        EXPECT_EQ(stored(name), c.answer == Answer::LostStored ? 1 : 0);
        // Why it was lost is said, after the colon that introduces it.
        if (c.answer == Answer::LostNotStored) {
            const QString error = client.errorText();
            EXPECT_TRUE(error.contains(QStringLiteral("未保存"))) << error.toStdString();
            EXPECT_GT(error.size(), error.indexOf(QStringLiteral(": ")) + 2) << error.toStdString();
            // The driver's own words, not the stand-in for a reason nobody gave.
            EXPECT_FALSE(error.mid(error.indexOf(QStringLiteral(": ")) + 2).startsWith(QStringLiteral("连接已断开")))
                << error.toStdString();
        }
        EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('之后')")))
            << client.errorText().toStdString();
    }
}

// A pipelined transaction sends its COMMIT only once the server has told
// its id, by which a lost answer is settled, yet without waiting for the
// answers to its statements first: the rows they lock are not held across
// a second round trip. The first transaction prepares its statements, the
// second finds them kept.
TEST_F(LostCommitTest, PipelinedCommitFollowsTheIdWithoutWaitingForTheStatements)
{
    Connection client;
    ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        EXPECT_TRUE(insertAndCommit(client, name, true)) << client.errorText().toStdString();
        EXPECT_EQ(stored(name), 1);
    }
    EXPECT_EQ(proxy->commitsBeforeId(), 0);
    EXPECT_EQ(proxy->syncsBeforeCommit(), 0);
    // The driver's statements are answered one by one, which the proxy sees.
    EXPECT_TRUE(insertAndCommit(client, QStringLiteral("丙"), false)) << client.errorText().toStdString();
    EXPECT_GT(proxy->syncsBeforeCommit(), 0);
    EXPECT_EQ(proxy->commitsBeforeId(), 0);
}

// The connection breaks before the id's answer is back, the statements
// already with the server: no COMMIT follows, so nothing is stored, and the
// commit fails as any other, never "unknown"; the connection works on.
TEST_F(LostCommitTest, NoCommitGoesWithoutTheId)
{
    const QString name = QStringLiteral("甲");
    Connection client;
    ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
    proxy->arm(Cut::AtTransactionId);
    int attempts = 0;
    EXPECT_FALSE(RunTransaction(client, [&] {
        ++attempts;
        return insertAndCommit(client, name, true);
    }));
    EXPECT_TRUE(proxy->hasCut());
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(client.outcomeUnknown());
    EXPECT_EQ(client.lastCommitAnswer(), Answer::Given);
    EXPECT_FALSE(client.errorText().isEmpty());
    EXPECT_EQ(client.transactionDepth(), 0);
    EXPECT_EQ(proxy->commitsBeforeId(), 0);
    EXPECT_EQ(stored(name), 0);
    EXPECT_TRUE(insertAndCommit(client, name, true)) << client.errorText().toStdString();
    EXPECT_EQ(stored(name), 1);
}

// When the server cannot be asked, the outcome stays unknown: not a failure
// to run again, and said so.
TEST_F(LostCommitTest, CommitThatCannotBeSettledIsUnknownNotFailed)
{
    Connection client;
    ASSERT_TRUE(client.open(settlingWithin(300))) << client.errorText().toStdString();
    proxy->arm(Cut::AfterCommit, true);
    int attempts = 0;
    const bool committed = RunTransaction(client, [&] {
        ++attempts;
        return insertAndCommit(client, QStringLiteral("甲"), true);
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(client.outcomeUnknown());
    EXPECT_FALSE(client.failedTransiently());
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("无法确认"))) << client.errorText().toStdString();
    EXPECT_EQ(stored(QStringLiteral("甲")), 1);

    // Once the server can be reached again, the next operation reconnects.
    proxy->acceptAgain();
    EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('乙')"))) << client.errorText().toStdString();
    EXPECT_EQ(stored(QStringLiteral("乙")), 1);
}

// A server back a moment after the answer was lost (restarted) is reached
// on a later try within the bound, and tells what it did.
TEST_F(LostCommitTest, ServerBackAfterAFewRefusalsIsAsked)
{
    for (const bool pipelined : {false, true}) {
        SCOPED_TRACE(pipelined ? "pipelined" : "plain");
        const QString name = pipelined ? QStringLiteral("管道") : QStringLiteral("普通");
        Connection client;
        ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
        proxy->arm(Cut::AfterCommit, true, 3);
        EXPECT_TRUE(insertAndCommit(client, name, pipelined)) << client.errorText().toStdString();
        EXPECT_EQ(client.lastCommitAnswer(), Answer::LostStored);
        EXPECT_EQ(stored(name), 1);
    }
}

// The transaction is still committing when first asked: the server is asked
// again until it has ended, and what it did is told.
TEST_F(LostCommitTest, CommitStillUnderWayIsAskedAgain)
{
    Connection client;
    ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
    proxy->arm(Cut::HoldCommit);
    proxy->releaseCommitWhenAsked();
    EXPECT_TRUE(insertAndCommit(client, QStringLiteral("甲"), false)) << client.errorText().toStdString();
    EXPECT_EQ(client.lastCommitAnswer(), Answer::LostStored);
    EXPECT_GE(proxy->statusQuestions(), 2);
    EXPECT_EQ(stored(QStringLiteral("甲")), 1);
}

// Still committing when the bound is up: unknown, and said so, never "not
// stored"; the commit may land a moment later.
TEST_F(LostCommitTest, CommitStillUnderWayAtTheBoundIsUnknown)
{
    Connection client;
    ASSERT_TRUE(client.open(settlingWithin(300))) << client.errorText().toStdString();
    proxy->arm(Cut::HoldCommit);
    EXPECT_FALSE(insertAndCommit(client, QStringLiteral("甲"), true));
    EXPECT_TRUE(client.outcomeUnknown());
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("无法确认"))) << client.errorText().toStdString();
    EXPECT_GE(proxy->statusQuestions(), 1);
    proxy->releaseCommit();
    const QDeadlineTimer deadline(30000);
    while (stored(QStringLiteral("甲")) == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(stored(QStringLiteral("甲")), 1);
}

// Every PostgreSQL session asks the system to notice a silent server: TCP
// keepalives and a bound on unacknowledged data, as the target says.
TEST_F(LostCommitTest, SessionsWatchForASilentServer)
{
    DatabaseTarget t = viaProxy;
    t.waits.keepalivesIdleSeconds = 7;
    t.waits.keepalivesIntervalSeconds = 3;
    t.waits.keepalivesCount = 4;
    t.waits.userTimeoutMilliseconds = 9000;
    Connection client;
    ASSERT_TRUE(client.open(t)) << client.errorText().toStdString();
    const int fd = socketTo(proxy->port());
    ASSERT_GE(fd, 0);
    auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 7);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 3);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 4);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 9000);
}

// The server goes silent while the COMMIT waits for its answer, as a
// machine switched off does: the client's keepalives notice within seconds,
// and what the server did is told.
TEST_F(LostCommitTest, SilentServerIsNoticedAndAsked)
{
    if (!CommitCuttingProxy::canGoSilent()) {
        GTEST_SKIP() << "making a session silent needs CAP_NET_ADMIN";
    }
    struct Case {
        const char* name;
        Cut cut;
        Answer answer;
    };
    const Case cases[] = {
        {"stored", Cut::SilentAfterCommit, Answer::LostStored},
        {"not stored", Cut::SilentBeforeCommit, Answer::LostNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        Connection client;
        ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
        proxy->arm(c.cut);
        EXPECT_EQ(insertAndCommit(client, name, true), c.answer == Answer::LostStored)
            << client.errorText().toStdString();
        EXPECT_FALSE(proxy->silenceOutlived());
        EXPECT_EQ(client.lastCommitAnswer(), c.answer);
        EXPECT_EQ(stored(name), c.answer == Answer::LostStored ? 1 : 0);
    }
}

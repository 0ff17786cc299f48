#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/db/CommitMarks.h"
#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/testing/CommitCuttingProxy.h"
#include "platform/testing/PrivateServer.h"
#include "platform/testing/TestDatabase.h"

namespace {

using Cut = CommitCuttingProxy::Cut;
using Answer = Connection::CommitAnswer;

// The marks' table, as the program's schema makes it.
bool makeMarks(Connection& c)
{
    for (const QString& sql : CommitMarksTable())
        if (!c.execute(c.dialect().ddl(sql)))
            return false;
    return true;
}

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
        ASSERT_TRUE(makeMarks(direct)) << direct.errorText().toStdString();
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

    // Every COMMIT of a row added to 记录 takes `seconds` (a check deferred to it).
    bool slowCommits(int seconds)
    {
        return direct.execute(QStringLiteral("CREATE FUNCTION 慢提交() RETURNS trigger AS 'BEGIN PERFORM pg_sleep(%1); "
                                             "RETURN NULL; END' LANGUAGE plpgsql")
                                  .arg(seconds))
            && direct.execute(QStringLiteral("CREATE CONSTRAINT TRIGGER 慢提交 AFTER INSERT ON 记录 DEFERRABLE "
                                             "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION 慢提交()"));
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

// The driver's words of a lost answer's text: last, in parentheses.
QString driverWords(const QString& error)
{
    if (!error.endsWith(u')'))
        return {};
    return error.mid(error.lastIndexOf(QStringLiteral(" (")) + 2).chopped(1);
}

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
// the connection works on. A relay that hangs instead (the connection open,
// nothing passed on either way) is noticed once the wait for the answer
// passes the bound: the server, asked on a second session, finds the
// session waiting for its client and ends it, and the loss is settled alike.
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
        {"hung, stored", Cut::HangAfterCommit, false, Answer::LostStored},
        {"hung, stored, pipelined", Cut::HangAfterCommit, true, Answer::LostStored},
        {"hung, not stored", Cut::HangBeforeCommit, false, Answer::LostNotStored},
        {"hung, not stored, pipelined", Cut::HangBeforeCommit, true, Answer::LostNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const bool hung = c.cut == Cut::HangAfterCommit || c.cut == Cut::HangBeforeCommit;
        Connection client;
        ASSERT_TRUE(client.open(hung ? settlingWithin(500) : viaProxy)) << client.errorText().toStdString();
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
        // What became of it first, then why it was lost in the driver's own words.
        if (c.answer == Answer::LostNotStored) {
            const QString error = client.errorText();
            EXPECT_TRUE(error.startsWith(QStringLiteral("提交时与数据库服务器的连接中断,所做的修改未保存。")))
                << error.toStdString();
            EXPECT_FALSE(driverWords(error).isEmpty()) << error.toStdString();
            // A relay that hung is told as a server that stopped answering.
            if (hung) {
                EXPECT_EQ(driverWords(error), QStringLiteral("数据库服务器超过 1 秒没有应答")) << error.toStdString();
            }
        }
        EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('之后')")))
            << client.errorText().toStdString();
    }
    // No session the relay hung is left holding anything on the server (in
    // this test's database: other tests share the server).
    EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                                 "WHERE state LIKE 'idle in transaction%' AND datname = current_database()")),
              QStringList{QStringLiteral("0")});
}

// A pipelined transaction goes in one write, its mark and COMMIT with its
// statements: nothing is waited for while it holds its locks. The first
// transaction prepares its statements, the second finds them kept.
TEST_F(LostCommitTest, PipelinedTransactionIsOneWrite)
{
    Connection client;
    ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        EXPECT_TRUE(insertAndCommit(client, name, true)) << client.errorText().toStdString();
        EXPECT_EQ(stored(name), 1);
    }
    EXPECT_EQ(proxy->syncsInTransaction(), 0);
    // The driver's statements are answered one by one, which the proxy sees.
    EXPECT_TRUE(insertAndCommit(client, QStringLiteral("丙"), false)) << client.errorText().toStdString();
    EXPECT_GT(proxy->syncsInTransaction(), 0);
}

// A database without the marks' table cannot tell what became of a lost
// COMMIT: unknown, never stored on the server's word about some id. The
// table made later (an upgrade while the program runs) is found by the
// next BEGIN, and settles the loss after it.
TEST_F(LostCommitTest, MarksTableMadeLaterSettlesFromTheNextTransaction)
{
    for (const bool pipelined : {false, true}) {
        SCOPED_TRACE(pipelined ? "pipelined" : "plain");
        ASSERT_TRUE(direct.execute(QStringLiteral("DROP TABLE 提交标记")));
        const QString before = pipelined ? QStringLiteral("管道之前") : QStringLiteral("普通之前");
        const QString after = pipelined ? QStringLiteral("管道之后") : QStringLiteral("普通之后");
        Connection client;
        ASSERT_TRUE(client.open(settlingWithin(2000))) << client.errorText().toStdString();
        proxy->arm(Cut::AfterCommit);
        EXPECT_FALSE(insertAndCommit(client, before, pipelined));
        EXPECT_TRUE(client.outcomeUnknown()) << client.errorText().toStdString();
        EXPECT_EQ(stored(before), 1);

        ASSERT_TRUE(makeMarks(direct)) << direct.errorText().toStdString();
        EXPECT_TRUE(insertAndCommit(client, QStringLiteral("中间"), pipelined)) << client.errorText().toStdString();
        proxy->arm(Cut::AfterCommit);
        EXPECT_TRUE(insertAndCommit(client, after, pipelined)) << client.errorText().toStdString();
        EXPECT_EQ(client.lastCommitAnswer(), Answer::LostStored);
        EXPECT_EQ(stored(after), 1);
    }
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
    // One sentence: what is known and why, what to do, the driver's words last.
    const QString error = client.errorText();
    EXPECT_TRUE(error.startsWith(QStringLiteral("提交时与数据库服务器的连接中断,无法重新连接数据库服务器,无法确认")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("。请查询后再决定是否重新录入。 ("))) << error.toStdString();
    EXPECT_FALSE(driverWords(error).isEmpty()) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("()"))) << error.toStdString();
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
    ASSERT_TRUE(slowCommits(1));
    Connection client;
    ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
    proxy->arm(Cut::HoldCommit);
    proxy->releaseCommit();
    EXPECT_TRUE(insertAndCommit(client, QStringLiteral("甲"), false)) << client.errorText().toStdString();
    EXPECT_EQ(client.lastCommitAnswer(), Answer::LostStored);
    EXPECT_GE(proxy->statusQuestions(), 2);
    EXPECT_EQ(stored(QStringLiteral("甲")), 1);
}

// Still committing when the bound is up: unknown, and said so, never "not
// stored"; the commit lands a moment later.
TEST_F(LostCommitTest, CommitStillUnderWayAtTheBoundIsUnknown)
{
    ASSERT_TRUE(slowCommits(2));
    Connection client;
    ASSERT_TRUE(client.open(settlingWithin(300))) << client.errorText().toStdString();
    proxy->arm(Cut::HoldCommit);
    proxy->releaseCommit();
    EXPECT_FALSE(insertAndCommit(client, QStringLiteral("甲"), true));
    EXPECT_TRUE(client.outcomeUnknown());
    EXPECT_TRUE(client.errorText().startsWith(
        QStringLiteral("提交时与数据库服务器的连接中断,原会话仍在服务器上,事务可能仍在提交中,无法确认")))
        << client.errorText().toStdString();
    EXPECT_GE(proxy->statusQuestions(), 1);
    const QDeadlineTimer deadline(30000);
    while (stored(QStringLiteral("甲")) == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(stored(QStringLiteral("甲")), 1);
}

// The COMMIT never reached the server and the connection closed: the
// client's own session sits idle in its transaction. Being its own and
// idle, it is ended, and the outcome is settled exactly, well within the
// bound: not stored, and nothing is left holding a lock.
TEST_F(LostCommitTest, OwnIdleSessionAfterALostCommitIsEndedAndSettled)
{
    for (const bool pipelined : {false, true}) {
        SCOPED_TRACE(pipelined ? "pipelined" : "plain");
        const QString name = pipelined ? QStringLiteral("管道") : QStringLiteral("普通");
        Connection client;
        ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
        proxy->arm(Cut::HoldCommit);
        const QDeadlineTimer took(viaProxy.waits.settleMilliseconds / 2);
        EXPECT_FALSE(insertAndCommit(client, name, pipelined));
        EXPECT_FALSE(took.hasExpired());
        EXPECT_EQ(client.lastCommitAnswer(), Answer::LostNotStored) << client.errorText().toStdString();
        EXPECT_EQ(stored(name), 0);
        EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state LIKE "
                                                     "'idle in transaction%' AND datname = current_database()")),
                  QStringList{QStringLiteral("0")});
        proxy->releaseCommit();
    }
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

// A session that waits for a row lock another client holds is still
// working: the wait goes on past the bound, the user is told that it does,
// and the work lands once the lock is free: a pipelined save, a statement
// and a row locked for reading alike.
TEST_F(LostCommitTest, SessionWaitingForALockIsWaitedFor)
{
    enum class Way { Pipelined, Statement, RowLock };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"pipelined", Way::Pipelined},
        {"statement", Way::Statement},
        {"row lock", Way::RowLock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(direct.execute(QStringLiteral("DELETE FROM 记录")));
        ASSERT_TRUE(direct.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('锁')")));
        Connection holder;
        ASSERT_TRUE(holder.open(db->target())) << holder.errorText().toStdString();
        ASSERT_TRUE(holder.beginTrans());
        ASSERT_TRUE(holder.execute(QStringLiteral("UPDATE 记录 SET 名称 = '锁' WHERE 名称 = '锁'")));
        std::vector<bool> notices;
        // Told on the waiting thread: the lock is let go from there.
        Connection::setBusyNotice([&](bool busy) {
            notices.push_back(busy);
            if (busy && holder.transactionDepth() > 0)
                holder.commitTrans();
        });
        Connection client;
        ASSERT_TRUE(client.open(settlingWithin(300))) << client.errorText().toStdString();
        const QString update = QStringLiteral("UPDATE 记录 SET 名称 = '已改' WHERE 名称 = '锁'");
        if (c.way == Way::Pipelined) {
            PgPipeline p(client);
            Transaction tx(client, p);
            p.add(update);
            EXPECT_TRUE(tx.commit(p)) << client.errorText().toStdString();
        } else {
            Transaction tx(client);
            Recordset rs(&client);
            const bool ok = c.way == Way::Statement
                ? client.execute(update)
                : rs.open(QStringLiteral("SELECT 名称 FROM 记录 WHERE 名称 = '锁' FOR UPDATE"))
                    && client.execute(update);
            EXPECT_TRUE(ok && tx.commit()) << client.errorText().toStdString();
        }
        Connection::setBusyNotice({});
        EXPECT_EQ(client.lastCommitAnswer(), Answer::Given);
        EXPECT_EQ(notices, (std::vector<bool>{true, false}));
        EXPECT_EQ(stored(QStringLiteral("已改")), 1);
    }
}

// The relay hangs right after any statement of a transaction, or after a
// query on its own: the server's session waits for its client, holding
// what it locked. Past the bound the server is asked, finds it so and ends
// it, and the statement fails within the bound and a margin, saying that
// the server stopped answering; nothing is stored, the row lock is free
// and the connection works on.
TEST_F(LostCommitTest, SilenceAfterAnyStatementIsNoticedAndTheSessionEnded)
{
    ASSERT_TRUE(direct.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('锁')")));
    ASSERT_TRUE(direct.execute(
        QStringLiteral("INSERT INTO 记录 (名称) SELECT '行' || CAST(i AS VARCHAR(10)) FROM generate_series(1, 30000) AS g(i)")))
        << direct.errorText().toStdString();
    struct Case {
        const char* name;
        const char* hangAfter;  // the statement the relay passes on last
        bool inTransaction;
        bool activityKept = true;  // the server keeps what its sessions do
    };
    const Case cases[] = {
        {"begin", "BEGIN", true},
        {"savepoint", "SAVEPOINT", true},
        {"statement", "INSERT INTO 记录", true},
        {"statement through the driver", "WHERE CAST(", true},
        {"row lock", "FOR UPDATE", true},
        {"query", "SELECT COUNT(*) FROM 记录", false},
        // Past its first rows a long list reads on straight from the session.
        {"long list read on", "FETCH FORWARD 8192", false},
        // Its state is then "disabled", but waiting for the client still shows.
        {"statement, no activity kept", "INSERT INTO 记录", true, false},
    };
    constexpr int kBound = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        Connection client;
        ASSERT_TRUE(client.open(settlingWithin(kBound))) << client.errorText().toStdString();
        const QString pid = QueryColumn(client, QStringLiteral("SELECT pg_backend_pid()")).value(0);
        if (!c.activityKept) {
            ASSERT_TRUE(client.execute(QStringLiteral("SET track_activities = off"))) << client.errorText().toStdString();
        }
        proxy->armHangAfter(QString::fromUtf8(c.hangAfter));
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        bool ok = true;
        if (c.inTransaction) {
            Transaction tx(client);
            ok = !tx.failed();
            if (ok) {
                Transaction nested(client);
                Recordset rs(&client);
                // A date is a value only the driver writes.
                ok = !nested.failed() && client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name})
                    && client.execute(QStringLiteral("UPDATE 记录 SET 名称 = 名称 WHERE CAST(? AS DATE) IS NULL"),
                                      {QDate(2026, 1, 1)})
                    && rs.open(QStringLiteral("SELECT 名称 FROM 记录 WHERE 名称 = '锁' FOR UPDATE"))
                    && nested.commit() && tx.commit();
            }
        } else if (name == QLatin1String("query")) {
            Recordset rs(&client);
            ok = rs.open(QStringLiteral("SELECT COUNT(*) FROM 记录"));
        } else {
            Recordset rs(&client);
            ok = rs.openPartly(QStringLiteral("SELECT 名称 FROM 记录"), {}, 100);
            rs.fetchAll();
            ok = ok && rs.fetchError().isEmpty();
            if (!ok)
                client.setError(rs.fetchError());
        }
        const qint64 waited = QDateTime::currentMSecsSinceEpoch() - start;
        EXPECT_TRUE(proxy->hasCut());
        EXPECT_FALSE(ok);
        EXPECT_LT(waited, kBound + 3000);
        const QString error = client.errorText();
        const QString told = c.inTransaction ? QStringLiteral("事务未提交,所做的修改未保存。")
                                             : QStringLiteral("无法确认该操作是否已执行。");
        EXPECT_TRUE(error.startsWith(QStringLiteral("数据库服务器超过 1 秒没有应答,连接已断开,") + told))
            << error.toStdString();
        EXPECT_EQ(client.lastCommitAnswer(), Answer::Given);
        EXPECT_EQ(stored(name), 0);
        // Gone from the server, and with it its lock.
        EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}),
                  QStringList{QStringLiteral("0")});
        {
            Transaction other(direct);
            EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT 名称 FROM 记录 WHERE 名称 = '锁' FOR UPDATE NOWAIT")),
                      QStringList{QStringLiteral("锁")})
                << direct.errorText().toStdString();
        }
        EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('之后')")))
            << client.errorText().toStdString();
    }
}

// The server cannot be asked (no session to spare, here a relay that takes
// no new one) while the session waits for a lock: a session that may be
// working is not given up at the bound, and its commit lands once the lock
// is free.
TEST_F(LostCommitTest, WorkingSessionIsNotGivenUpWhenTheServerCannotBeAsked)
{
    ASSERT_TRUE(direct.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('锁')")));
    std::atomic<bool> locked{false};
    std::thread holding([&] {
        Connection holder;
        if (holder.open(db->target()) && holder.beginTrans()
            && holder.execute(QStringLiteral("UPDATE 记录 SET 名称 = '锁' WHERE 名称 = '锁'"))) {
            locked = true;
            QThread::msleep(1500);
            holder.commitTrans();
        }
        locked = true;
    });
    while (!locked)
        QThread::msleep(5);
    Connection client;
    // Given up at the earliest after five bounds: well after the lock is free.
    ASSERT_TRUE(client.open(settlingWithin(500))) << client.errorText().toStdString();
    proxy->refuseNewSessions();
    bool committed = false;
    {
        PgPipeline p(client);
        Transaction tx(client, p);
        p.add(QStringLiteral("UPDATE 记录 SET 名称 = '已改' WHERE 名称 = '锁'"));
        committed = tx.commit(p);
    }
    holding.join();
    proxy->acceptAgain();
    EXPECT_TRUE(committed) << client.errorText().toStdString();
    EXPECT_EQ(client.lastCommitAnswer(), Answer::Given);
    EXPECT_EQ(stored(QStringLiteral("已改")), 1);
}

// A save far larger than the sockets hold, sent while another session holds
// the table: the server reads nothing while its session waits for the lock,
// so what follows the first statement stays unacknowledged longer than the
// socket's bound on that. The server, asked, says the session works: the
// save waits as a small one does, with the busy notice, and lands whole.
TEST_F(LostCommitTest, LargeSaveWaitingForALockIsNotCutBySendingAlone)
{
    std::atomic<bool> locked{false};
    std::atomic<bool> done{false};
    std::thread holding([&] {
        Connection holder;
        if (holder.open(db->target()) && holder.beginTrans()
            && holder.execute(QStringLiteral("LOCK TABLE 记录 IN EXCLUSIVE MODE"))) {
            locked = true;
            // Held while the save is asked about, well past the socket's bound.
            while (!done && proxy->statusQuestions() < 8)
                QThread::msleep(10);
            holder.commitTrans();
        }
        locked = true;
    });
    while (!locked)
        QThread::msleep(5);
    DatabaseTarget target = settlingWithin(200);
    target.waits.userTimeoutMilliseconds = 1000;
    Connection client;
    ASSERT_TRUE(client.open(target)) << client.errorText().toStdString();
    std::vector<bool> notices;
    Connection::setBusyNotice([&](bool busy) { notices.push_back(busy); });
    const QString line(256 * 1024, u'行');  // 768 KB each as UTF-8
    bool committed = false;
    {
        PgPipeline p(client);
        Transaction tx(client, p);
        p.add(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('大')"));
        for (int i = 0; i < 40; ++i)
            p.add(QStringLiteral("SELECT length(CAST(? AS TEXT))"), {line});
        committed = tx.commit(p);
    }
    done = true;
    holding.join();
    Connection::setBusyNotice({});
    EXPECT_TRUE(committed) << client.errorText().toStdString();
    EXPECT_GE(proxy->statusQuestions(), 8);
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(client.lastCommitAnswer(), Answer::Given);
    EXPECT_EQ(stored(QStringLiteral("大")), 1);
    // The socket's bound holds again for what comes next.
    EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('之后')"))) << client.errorText().toStdString();
}

// The relay hangs and takes no new session either, so the server cannot be
// asked what the silent session does. It is waited for with the busy notice
// past the bound and four bounds more, asked again after each, and then let
// go on this side only: what it did is told as not known (a COMMIT
// unknown, a statement on its own unconfirmed; a transaction whose COMMIT
// was never sent, not stored), its session is left on the server as it
// is, and the next operation reconnects.
TEST_F(LostCommitTest, SilenceThatCannotBeAskedAboutEndsUnknownAfterAFurtherBound)
{
    struct Case {
        const char* name;
        Cut cut;
        const char* hangAfter;  // the statement the relay passes on last (Cut::HangAfterStatement)
        bool pipelined;
        Answer answer;
        int stored;
    };
    const Case cases[] = {
        {"commit answered", Cut::HangAfterCommit, nullptr, false, Answer::LostUnknown, 1},
        {"commit answered, pipelined", Cut::HangAfterCommit, nullptr, true, Answer::LostUnknown, 1},
        {"commit held", Cut::HangBeforeCommit, nullptr, false, Answer::LostUnknown, 0},
        {"commit held, pipelined", Cut::HangBeforeCommit, nullptr, true, Answer::LostUnknown, 0},
        {"statement in a transaction", Cut::HangAfterStatement, "INSERT INTO 记录", false, Answer::Given, 0},
        {"statement through the driver", Cut::HangAfterStatement, "WHERE CAST(", false, Answer::Given, 0},
        {"query", Cut::HangAfterStatement, "SELECT COUNT(*) FROM 记录", false, Answer::Given, 0},
    };
    constexpr int kBound = 300;
    constexpr int kFurther = 4 * kBound;
    const QString silent = QStringLiteral("数据库服务器超过 1 秒没有应答");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        Connection client;
        ASSERT_TRUE(client.open(settlingWithin(kBound))) << client.errorText().toStdString();
        const QString pid = QueryColumn(client, QStringLiteral("SELECT pg_backend_pid()")).value(0);
        std::vector<bool> notices;
        Connection::setBusyNotice([&](bool busy) { notices.push_back(busy); });
        if (c.cut == Cut::HangAfterStatement)
            proxy->armHangAfter(QString::fromUtf8(c.hangAfter), true);
        else
            proxy->arm(c.cut, true);
        // A wait without end fails here instead of holding the suite: the
        // server can then be asked again.
        std::atomic<bool> done{false};
        std::thread failSafe([&] {
            const QDeadlineTimer limit(kBound + kFurther + 10000);
            while (!done && !limit.hasExpired())
                QThread::msleep(20);
            proxy->acceptAgain();
        });
        QElapsedTimer took;
        took.start();
        bool ok = false;
        if (c.cut != Cut::HangAfterStatement) {
            ok = insertAndCommit(client, name, c.pipelined);
        } else if (name == QLatin1String("query")) {
            Recordset rs(&client);
            ok = rs.open(QStringLiteral("SELECT COUNT(*) FROM 记录"));
        } else {
            Transaction tx(client);
            // A date is a value only the driver writes.
            ok = client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name})
                && client.execute(QStringLiteral("UPDATE 记录 SET 名称 = 名称 WHERE CAST(? AS DATE) IS NULL"),
                                  {QDate(2026, 1, 1)})
                && tx.commit();
        }
        const qint64 waited = took.elapsed();
        done = true;
        failSafe.join();
        Connection::setBusyNotice({});
        const QString error = client.errorText();
        EXPECT_TRUE(proxy->hasCut());
        EXPECT_FALSE(ok);
        EXPECT_GE(waited, kFurther);
        EXPECT_LT(waited, kBound + kFurther + 2000);
        EXPECT_EQ(notices, (std::vector<bool>{true, false}));
        EXPECT_EQ(client.lastCommitAnswer(), c.answer) << error.toStdString();
        if (c.answer == Answer::LostUnknown) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("提交时与数据库服务器的连接中断,数据库服务器停止应答,"
                                                        "也无法另开连接查询,无法确认所做的修改是否已保存。")))
                << error.toStdString();
            EXPECT_TRUE(driverWords(error).startsWith(silent + QStringLiteral("; "))) << error.toStdString();
        } else {
            const QString told = name == QLatin1String("query") ? QStringLiteral("无法确认该操作是否已执行。")
                                                               : QStringLiteral("事务未提交,所做的修改未保存。");
            // What is known: not whether it was at work, only that it could not be asked.
            EXPECT_TRUE(error.startsWith(silent + QStringLiteral(",也无法另开连接询问它是否仍在工作,连接已断开,") + told))
                << error.toStdString();
        }
        EXPECT_EQ(stored(name), c.stored);
        // Not ended: nothing told what it was doing.
        EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}),
                  QStringList{QStringLiteral("1")});
        proxy->acceptAgain();
        EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('之后')")))
            << client.errorText().toStdString();
        // Ended from the new session, and what it held with it.
        EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}),
                  QStringList{QStringLiteral("0")});
    }
}

// The relay hangs on the first statement a new session sends, on a first
// open and on the reopen after the connection broke: the server is asked
// about that new session, not about none or the one before, finds it
// waiting for its client and ends it, and the open fails within the bound
// and a margin, saying that the server stopped answering.
TEST_F(LostCommitTest, SilenceWhileOpeningIsAskedAboutTheNewSession)
{
    struct Case {
        const char* name;
        bool reopen;
        const char* hangAfter;
    };
    // The driver sends statements of its own before it gives the session
    // over, and a reconnect opens through the same driver.
    const Case cases[] = {
        {"first open", false, "SET client_min_messages"},
        {"reopen", true, "SET client_min_messages"},
        {"first open, the driver's first statement", false, "SELECT version()"},
        {"first open, a later one of the driver's", false, "SET DATESTYLE"},
        {"reopen, the driver's first statement", true, "SELECT version()"},
    };
    constexpr int kBound = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString hung = QString::fromUtf8(c.hangAfter);
        Connection client;
        if (c.reopen) {
            ASSERT_TRUE(client.open(settlingWithin(kBound))) << client.errorText().toStdString();
            const QString pid = QueryColumn(client, QStringLiteral("SELECT pg_backend_pid()")).value(0);
            ASSERT_EQ(QueryColumn(direct, QStringLiteral("SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER), 5000) "
                                                         "AS INTEGER)"),
                                  {pid}),
                      QStringList{QStringLiteral("1")})
                << direct.errorText().toStdString();
        }
        proxy->armHangAfter(hung);
        QElapsedTimer took;
        took.start();
        const bool ok = c.reopen ? client.execute(QStringLiteral("SELECT 1")) : client.open(settlingWithin(kBound));
        const qint64 waited = took.elapsed();
        EXPECT_TRUE(proxy->hasCut());
        EXPECT_FALSE(ok);
        EXPECT_LT(waited, kBound + 3000);
        const QString told = QStringLiteral("数据库服务器超过 1 秒没有应答,无法打开数据库连接。");
        EXPECT_EQ(client.errorText(), c.reopen ? QStringLiteral("与数据库服务器的连接已断开,重新连接失败: ") + told : told);
        // Ended on the server, its slot free again.
        EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                     "current_database() AND query LIKE ?"),
                              {hung + u'%'}),
                  QStringList{QStringLiteral("0")});
        EXPECT_TRUE(c.reopen ? client.execute(QStringLiteral("SELECT 1")) : client.open(settlingWithin(kBound)))
            << client.errorText().toStdString();
    }
}

// The marks' table dropped under an open connection: the commit that finds
// it gone fails once, saying so and that nothing was stored, and may be
// run again; the connection then commits without marks, and finds the
// table again once it is back.
TEST_F(LostCommitTest, MarksTableDroppedUnderAnOpenConnectionIsDoneWithout)
{
    for (const bool pipelined : {false, true}) {
        SCOPED_TRACE(pipelined ? "pipelined" : "plain");
        const QString name = pipelined ? QStringLiteral("管道") : QStringLiteral("普通");
        Connection client;
        ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
        EXPECT_TRUE(insertAndCommit(client, QStringLiteral("之前"), pipelined)) << client.errorText().toStdString();
        ASSERT_TRUE(direct.execute(QStringLiteral("DROP TABLE 提交标记")));
        int attempts = 0;
        QString firstError;
        int storedAfterFirst = -1;
        EXPECT_TRUE(RunTransaction(client, [&] {
            const bool ok = insertAndCommit(client, name, pipelined);
            if (++attempts == 1) {
                firstError = client.errorText();
                storedAfterFirst = stored(name);
            }
            return ok;
        })) << client.errorText().toStdString();
        EXPECT_EQ(attempts, 2);
        EXPECT_TRUE(firstError.startsWith(QStringLiteral("数据库中的提交标记表已不存在,所做的修改未保存")))
            << firstError.toStdString();
        EXPECT_EQ(storedAfterFirst, 0);
        EXPECT_EQ(stored(name), 1);

        ASSERT_TRUE(makeMarks(direct)) << direct.errorText().toStdString();
        EXPECT_TRUE(insertAndCommit(client, QStringLiteral("中间"), pipelined)) << client.errorText().toStdString();
        proxy->arm(Cut::AfterCommit);
        EXPECT_TRUE(insertAndCommit(client, QStringLiteral("之后"), pipelined)) << client.errorText().toStdString();
        EXPECT_EQ(client.lastCommitAnswer(), Answer::LostStored);
    }
}

// Opening a session removes old marks, which waits for nobody: with the
// marks' table locked by another client the open still ends at once.
TEST_F(LostCommitTest, OpeningIsNotHeldUpByALockedMarksTable)
{
    ASSERT_TRUE(direct.beginTrans());
    ASSERT_TRUE(direct.execute(QStringLiteral("LOCK TABLE 提交标记 IN ACCESS EXCLUSIVE MODE")));
    QElapsedTimer took;
    took.start();
    Connection client;
    EXPECT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_TRUE(direct.rollbackTrans());
}

// The server crashes while the COMMIT is on its way and comes back: the
// transaction ids it had not logged are handed out again, and another
// client's transaction takes the id ours had. The commit is never told
// stored: it was not.
TEST(LostCommitCrashTest, CommitLostInACrashIsNeverTakenForStoredRunsAlone)
{
    if (!PrivateServer::installed()) {
        GTEST_SKIP() << "no PostgreSQL server installed";
    }
    PrivateServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    Connection admin;
    ASSERT_TRUE(admin.open(server.target())) << admin.errorText().toStdString();
    ASSERT_TRUE(admin.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50) NOT NULL)")));
    ASSERT_TRUE(makeMarks(admin)) << admin.errorText().toStdString();
    CommitCuttingProxy proxy(server.target().host, server.target().port);
    ASSERT_TRUE(proxy.start());
    DatabaseTarget via = proxy.route(server.target());
    via.waits.settleMilliseconds = 60000;

    for (const bool pipelined : {true, false}) {
        SCOPED_TRACE(pipelined ? "pipelined" : "plain");
        const QString name = pipelined ? QStringLiteral("管道") : QStringLiteral("普通");
        // The COMMIT is held with the server's transaction open; the client
        // cannot reach the server again until let.
        proxy.arm(Cut::HoldCommit, true);
        std::atomic<bool> opened{false};
        bool committed = true;
        Answer answer = Answer::Given;
        QString error;
        std::thread saving([&] {
            Connection client;
            opened = client.open(via);
            if (!opened)
                return;
            committed = insertAndCommit(client, name, pipelined);
            answer = client.lastCommitAnswer();
            error = client.errorText();
        });
        const QDeadlineTimer cut(30000);
        while (!proxy.hasCut() && !cut.hasExpired())
            QThread::msleep(10);
        ASSERT_TRUE(proxy.hasCut());
        const QString lostId =
            QueryColumn(admin, QStringLiteral("SELECT CAST(CAST(backend_xid AS TEXT) AS BIGINT) FROM pg_stat_activity "
                                              "WHERE backend_xid IS NOT NULL AND pid <> pg_backend_pid()"))
                .value(0);

        ASSERT_TRUE(server.stop(QStringLiteral("immediate"))) << server.error().toStdString();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // Another client's transactions, up to one with the id ours had.
        ASSERT_TRUE(admin.open(server.target())) << admin.errorText().toStdString();
        for (;;) {
            Transaction other(admin);
            const qint64 id = QueryColumn(admin, QStringLiteral("SELECT txid_current()")).value(0).toLongLong();
            const bool last = lostId.isEmpty() || id >= lostId.toLongLong();
            if (last) {
                ASSERT_TRUE(admin.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('别人的')")));
            }
            ASSERT_TRUE(other.commit()) << admin.errorText().toStdString();
            if (last)
                break;
        }
        proxy.acceptAgain();
        saving.join();
        ASSERT_TRUE(opened);
        EXPECT_FALSE(committed);
        EXPECT_NE(answer, Answer::LostStored) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("未保存")) || error.contains(QStringLiteral("无法确认")))
            << error.toStdString();
        EXPECT_EQ(QueryColumn(admin, QStringLiteral("SELECT COUNT(*) FROM 记录 WHERE 名称 = ?"), {name}),
                  QStringList{QStringLiteral("0")});
    }
}

// A whole result that takes several bounds to take in is no silence: the
// server is at work sending it. It is read whole, on the same session.
TEST_F(LostCommitTest, AResultStillBeingTakenInIsNotTakenForSilence)
{
    Connection client;
    ASSERT_TRUE(client.open(settlingWithin(100))) << client.errorText().toStdString();
    const QVariant pid = QueryColumn(client, QStringLiteral("SELECT pg_backend_pid()")).value(0);
    constexpr int kRows = 400000;  // several bounds long to take in
    Recordset rs(&client);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT g, repeat('长', 40) FROM generate_series(1, ?) g"), {kRows}))
        << client.errorText().toStdString();
    EXPECT_EQ(rs.recordCount(), kRows);
    EXPECT_EQ(QueryColumn(client, QStringLiteral("SELECT pg_backend_pid()")).value(0), pid);
}

#include <gtest/gtest.h>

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
        viaProxy = db->target();
        viaProxy.host = QStringLiteral("127.0.0.1");
        viaProxy.port = proxy->port();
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
        EXPECT_TRUE(client.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('之后')")))
            << client.errorText().toStdString();
    }
}

// When the server cannot be asked, the outcome stays unknown: not a failure
// to run again, and said so.
TEST_F(LostCommitTest, CommitThatCannotBeSettledIsUnknownNotFailed)
{
    Connection client;
    ASSERT_TRUE(client.open(viaProxy)) << client.errorText().toStdString();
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

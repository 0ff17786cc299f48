#include <QElapsedTimer>

#include <memory>

#include "masterdata/OrgUnits.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/db/Transaction.h"
#include "platform/testing/CommitCuttingProxy.h"

namespace {

// The program's connection through a relay that can go silent.
class DeleteUnderSilence : public OrgDataTest {
protected:
    void SetUp() override
    {
        OrgDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!onPostgres()) {
            GTEST_SKIP() << "an embedded database always answers";
        }
        exec(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('29', '分公司')"));
        ASSERT_TRUE(openAnother(direct)) << direct.errorText().toStdString();
        proxy = std::make_unique<CommitCuttingProxy>(db->target().host, db->target().port);
        ASSERT_TRUE(proxy->start());
        DatabaseTarget via = proxy->route(db->target());
        via.waits.settleMilliseconds = kBound;
        ASSERT_TRUE(conn.open(via)) << conn.errorText().toStdString();
    }

    void TearDown() override
    {
        if (proxy)
            conn.open(db->target());
        proxy.reset();
        direct.close();
        OrgDataTest::TearDown();
    }

    static constexpr int kBound = 500;
    Connection direct;
    std::unique_ptr<CommitCuttingProxy> proxy;
};

} // namespace

// The delete asks whether the tables that may use the company exist, in its
// transaction: unanswered, that question ends within the bound like any
// statement, says the server stopped answering, and leaves no session
// holding the delete's locks.
TEST_P(DeleteUnderSilence, CatalogQuestionLeftUnansweredEndsWithinTheBound)
{
    const QString pid = column(QStringLiteral("SELECT pg_backend_pid()")).value(0);
    proxy->armHangAfter(QStringLiteral("pg_catalog.pg_class"));
    QElapsedTimer took;
    took.start();
    const WriteResult result = DeleteCompany(conn, QStringLiteral("29"));
    EXPECT_LT(took.elapsed(), kBound + 3000);
    EXPECT_TRUE(proxy->hasCut());
    EXPECT_EQ(result.status, WriteResult::Failed);
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("数据库服务器超过 1 秒没有应答,连接已断开,事务未提交,所做的修改未保存。")))
        << result.message.toStdString();
    EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}),
              Texts({"0"}));
    Transaction other(direct);
    EXPECT_EQ(QueryColumn(direct, QStringLiteral("SELECT 名称 FROM 公司信息 WHERE 编号 = '29' FOR UPDATE NOWAIT")),
              Texts({"分公司"}))
        << direct.errorText().toStdString();
}

SK_INSTANTIATE_BACKENDS(DeleteUnderSilence);

/*
 * Checks WriteSystemLog, which stores an event with the names of the current user, department and
 * company and a time in the table 系统日志. The names come from the global gCurrentUser, which the
 * fixture fills before each test. The row is written on the caller's connection and shares its
 * transaction. If writing fails, the function returns false and a warning box appears, at once or,
 * inside a Transaction, after that has ended.
 */
#include "core/SystemLog.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "testsupport/ProgramTest.h"

class SystemLog : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The base SetUp may have skipped or failed, which ends only that function and not this
        // one.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each entry is a pair of code and name; the log rows checked below contain the name.
        gCurrentUser.用户 = {QStringLiteral("100001"), QStringLiteral("张三")};
        gCurrentUser.部门 = {QStringLiteral("30001"), QStringLiteral("仓储部")};
        gCurrentUser.公司 = {QStringLiteral("20001"), QStringLiteral("总公司")};
    }
};

TEST_P(SystemLog, WritesNamesEventAndServerTime)
{
    // The apostrophe would end a string literal if the event were pasted into the SQL text; it
    // must be stored unchanged.
    const QString event = QStringLiteral("修改资产类别:O'Neil的柜子");
    WriteSystemLog(conn, event);
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 公司, 部门, 操作员, 操作事件, 时间 FROM 系统日志")));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(QStringLiteral("公司")), QStringLiteral("总公司"));
    EXPECT_EQ(rs.text(QStringLiteral("部门")), QStringLiteral("仓储部"));
    EXPECT_EQ(rs.text(QStringLiteral("操作员")), QStringLiteral("张三"));
    EXPECT_EQ(rs.text(QStringLiteral("操作事件")), event);
    const QDateTime at = QDateTime::fromString(rs.text(QStringLiteral("时间")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(at.isValid());
    // Allows two minutes of difference, as the time may come from a server whose clock is not that
    // of the test machine.
    EXPECT_LT(qAbs(at.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(SystemLog, EmptyEventAndNamesAreStoredAsEmptyText)
{
    WriteSystemLog(conn, QString());
    // Clearing the global affects this test alone, because SetUp fills it again for the next one.
    gCurrentUser = {};
    WriteSystemLog(conn, QStringLiteral("退出仓库管理系统"));
    // Ordering by event puts the row with the empty event first. Empty names appear as nothing
    // between the separators.
    EXPECT_EQ(rows(QStringLiteral("SELECT 公司, 部门, 操作员, 操作事件 FROM 系统日志 ORDER BY 操作事件")),
              Texts({"总公司|仓储部|张三|", "|||退出仓库管理系统"}));
}

TEST_P(SystemLog, RowFollowsTheCallersTransaction)
{
    ASSERT_TRUE(conn.beginTrans());
    WriteSystemLog(conn, QStringLiteral("添加新公司:甲"));
    // The row must vanish with the rollback, which shows that the log neither commits nor uses a
    // connection of its own.
    ASSERT_TRUE(conn.rollbackTrans());
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 系统日志")));
    EXPECT_EQ(rs.field(0).toInt(), 0);
}

TEST_P(SystemLog, FailureShowsAWarningAndReturns)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 系统日志")));
    EXPECT_FALSE(WriteSystemLog(conn, QStringLiteral("登录仓库管理系统")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].flags, 48);
    EXPECT_FALSE(boxes.shown()[0].text.isEmpty());
}

// Another client holding the embedded database's write lock past the wait:
// the user hears in Chinese that the row was not written, not the engine's
// "database is locked".
TEST_P(SystemLog, ALockedDatabaseIsToldAsTheRowNotWritten)
{
    if (!onSqlite())
        GTEST_SKIP() << "the embedded database's write lock";
    Connection other;
    ASSERT_TRUE(other.open(conn.target()));
    // BEGIN IMMEDIATE takes SQLite's write lock straight away, without any change having to be
    // made.
    ASSERT_TRUE(other.execute(QStringLiteral("BEGIN IMMEDIATE")));
    // Makes the blocked connection give up at once, so the test does not sit through the usual
    // wait.
    ASSERT_TRUE(conn.execute(QStringLiteral("PRAGMA busy_timeout = 0")));
    EXPECT_FALSE(WriteSystemLog(conn, QStringLiteral("登录仓库管理系统")));
    ASSERT_TRUE(other.execute(QStringLiteral("ROLLBACK")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    // The message names the event that was lost and then the reason, on a second line.
    EXPECT_EQ(text, QStringLiteral("系统日志未能写入：登录仓库管理系统\r\n其他用户长时间占用数据库，此条日志没有写入。"));
    EXPECT_FALSE(text.contains(QStringLiteral("locked")));
}

TEST_P(SystemLog, FailureInsideATransactionNeitherFailsItNorWarnsDuringIt)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 系统日志")));
    Transaction transaction(conn);
    EXPECT_FALSE(WriteSystemLog(conn, QStringLiteral("添加新公司:甲")));
    // A lost log row must not cost the caller its work, so the transaction stays good and the
    // commit below succeeds.
    EXPECT_FALSE(transaction.failed());
    EXPECT_TRUE(boxes.shown().empty()) << "no box while the transaction is open";
    ASSERT_TRUE(transaction.commit()) << conn.errorText().toStdString();
    // The warning was held back until the commit: a box waiting for the user would otherwise keep
    // the transaction and its locks open.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].flags, 48);
}

// Runs the tests on the backends; the lock test skips itself wherever the database is not SQLite.
SK_INSTANTIATE_BACKENDS(SystemLog);

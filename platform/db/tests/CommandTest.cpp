#include "platform/db/Command.h"

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

namespace {

// Inserts its input twice as two rows; fails on request after the first row.
std::optional<int> twoRows(ProcedureCall& call)
{
    Connection& c = call.connection();
    const QString name = call.inputText(0);
    if (!c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name}))
        return std::nullopt;
    if (call.input(QStringLiteral("@失败")).toInt() == 1)
        return call.fail(QStringLiteral("第二行失败"));
    if (!c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name + QStringLiteral("2")}))
        return std::nullopt;
    call.setOutput(QStringLiteral("@回显"), name);
    return 7;
}

} // namespace

class CommandTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterStoredProcedure(QStringLiteral("写两行"), twoRows);
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50))")));
    }

    bool call(const QString& name, int fail, Command* out = nullptr)
    {
        Command cmd(&conn);
        cmd.setCommandText(QStringLiteral("写两行"));
        cmd.setCommandType(Command::StoredProcedure);
        cmd.setPrepared(true);
        cmd.appendParameter(QStringLiteral("RETURN"), ParamDataType::Integer, ParamDirection::ReturnValue);
        cmd.appendParameter(QStringLiteral("@名称"), ParamDataType::VarChar, ParamDirection::Input, 50, name);
        cmd.appendParameter(QStringLiteral("@失败"), ParamDataType::TinyInt, ParamDirection::Input, 0, fail);
        cmd.appendParameter(QStringLiteral("@回显"), ParamDataType::VarChar, ParamDirection::Output, 50);
        const bool ok = cmd.execute();
        if (out)
            *out = cmd;
        return ok;
    }

    int rows()
    {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 记录")));
        return rs.field(0).toInt();
    }
};

TEST_P(CommandTest, ProcedureReturnsItsValueAndOutputs)
{
    Command cmd;
    ASSERT_TRUE(call(QStringLiteral("甲"), 0, &cmd));
    EXPECT_EQ(cmd.parameterValue(QStringLiteral("RETURN")).toInt(), 7);
    EXPECT_EQ(cmd.parameterValue(QStringLiteral("@回显")).toString(), QStringLiteral("甲"));
    EXPECT_EQ(rows(), 2);
}

TEST_P(CommandTest, FailingProcedureLeavesNoRowAndReportsItsError)
{
    Command cmd;
    EXPECT_FALSE(call(QStringLiteral("甲"), 1, &cmd));
    EXPECT_EQ(conn.errorText(), QStringLiteral("第二行失败"));
    EXPECT_TRUE(cmd.parameterValue(QStringLiteral("RETURN")).isNull());
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_P(CommandTest, ProcedureInsideCallerTransactionUsesSavepoint)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('外层')")));
    EXPECT_FALSE(call(QStringLiteral("甲"), 1));
    EXPECT_EQ(conn.transactionDepth(), 1);
    ASSERT_TRUE(call(QStringLiteral("乙"), 0));
    ASSERT_TRUE(conn.commitTrans());
    EXPECT_EQ(rows(), 3);

    // And the caller's rollback takes the procedure's rows with it.
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(call(QStringLiteral("丙"), 0));
    ASSERT_TRUE(conn.rollbackTrans());
    EXPECT_EQ(rows(), 3);
}

TEST_P(CommandTest, UnknownProcedureFails)
{
    Command cmd(&conn);
    cmd.setCommandText(QStringLiteral("没有这个过程"));
    cmd.setCommandType(Command::StoredProcedure);
    EXPECT_FALSE(cmd.execute());
    EXPECT_TRUE(conn.errorText().contains(QStringLiteral("没有这个过程")));
}

SK_INSTANTIATE_BACKENDS(CommandTest);

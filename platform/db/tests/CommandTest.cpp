/*
 * Runs commands against the instantiated backends and compares what they report with what the
 * table really holds. One small procedure drives the stored procedure cases: its second input
 * selects a result of 7, a result of 0, or a failure after the insert. A text command and a
 * command without a connection cover the other paths.
 */
#include "platform/db/Command.h"

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

namespace {

// Writes its name as a row; fails on request after writing it.
std::optional<int> writeRow(Connection& c, const QString& name, int fail)
{
    // A failed insert has already left its error on the connection, so no reason is added here.
    if (!c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name}))
        return std::nullopt;
    if (fail == 1)
        return ProcedureFailed(c, QStringLiteral("写入失败"));
    // 0 is a successful result here, which callers must be able to tell from a failure's nullopt.
    return fail == 2 ? 0 : 7;
}

} // namespace

// Callers written the ADO way: parameters appended in order, "RETURN" first.
class CommandTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base only returns from the base, so it is checked again
        // before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Runs before each test; registering the name again just replaces the body with the same
        // one.
        RegisterProcedure("写一行", {"@名称", "@失败"}, &writeRow);
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50))")));
    }

    Command command(const QString& procedure, const QString& name, int fail)
    {
        Command cmd(&conn);
        cmd.setCommandText(procedure);
        cmd.setCommandType(Command::StoredProcedure);
        cmd.setPrepared(true);
        cmd.appendParameter(QStringLiteral("RETURN"), ParamDataType::Integer, ParamDirection::Output);
        cmd.appendParameter(QStringLiteral("@名称"), ParamDataType::VarChar, ParamDirection::Input, 50, name);
        cmd.appendParameter(QStringLiteral("@失败"), ParamDataType::TinyInt, ParamDirection::Input, 0, fail);
        return cmd;
    }

    int rows()
    {
        Recordset rs(&conn);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // do not compile in a function returning int.
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 记录")));
        return rs.field(0).toInt();
    }
};

TEST_P(CommandTest, ProcedureResultLandsInReturn)
{
    // Both calls succeed, the second with 0, so both rows must be there at the end.
    for (const auto& [fail, expected] : {std::pair{0, 7}, std::pair{2, 0}}) {
        Command cmd = command(QStringLiteral("写一行"), QStringLiteral("甲"), fail);
        ASSERT_TRUE(cmd.execute()) << conn.errorText().toStdString();
        EXPECT_EQ(cmd.parameterValue(QStringLiteral("RETURN")), QVariant(expected));
        EXPECT_EQ(cmd.returnValue(), std::optional<int>(expected));
    }
    EXPECT_EQ(rows(), 2);
}

TEST_P(CommandTest, FailedCallLeavesReturnWithoutAValue)
{
    struct Case {
        const char* what;
        QString procedure;
        int fail;
        QString error;
    };
    const Case cases[] = {
        {"body fails", QStringLiteral("写一行"), 1, QStringLiteral("写入失败")},
        {"unregistered", QStringLiteral("没有这个过程"), 0, QStringLiteral("找不到存储过程: 没有这个过程")},
    };
    for (const Case& c : cases) {
        Command cmd = command(c.procedure, QStringLiteral("甲"), c.fail);
        // A value left from an earlier successful run must not survive a failure.
        cmd.setParameterValue(QStringLiteral("RETURN"), 0);
        EXPECT_FALSE(cmd.execute()) << c.what;
        EXPECT_EQ(conn.errorText(), c.error) << c.what;
        EXPECT_FALSE(cmd.parameterValue(QStringLiteral("RETURN")).isValid()) << c.what;
        EXPECT_FALSE(cmd.returnValue().has_value()) << c.what;
    }
    // The "body fails" case had inserted its row before failing, so zero rows shows that its work
    // was undone, and depth 0 that no transaction stayed open.
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_P(CommandTest, CommandWithoutConnectionFails)
{
    Command cmd = command(QStringLiteral("写一行"), QStringLiteral("甲"), 0);
    // Taken away only after the command is complete, so the missing connection is the one reason
    // left to fail.
    cmd.setActiveConnection(nullptr);
    EXPECT_FALSE(cmd.execute());
    EXPECT_FALSE(cmd.returnValue().has_value());
}

TEST_P(CommandTest, TextCommandBindsInputsInOrder)
{
    Command cmd(&conn);
    cmd.setCommandText(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"));
    cmd.appendParameter(QStringLiteral("名称"), ParamDataType::VarChar, ParamDirection::Input, 50, QStringLiteral("乙"));
    ASSERT_TRUE(cmd.execute()) << conn.errorText().toStdString();
    EXPECT_EQ(rows(), 1);
}

SK_INSTANTIATE_BACKENDS(CommandTest);

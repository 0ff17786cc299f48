/*
 * Checks on each backend that deleting custom definitions removes their stored values only on
 * request, logs each deletion, and changes nothing when a statement fails. Each test starts from
 * three definitions, of which the first and third have a value for asset A1.
 */
#include "assets/CustomDefinitions.h"

#include "testsupport/ProgramTest.h"

namespace {

class CustomDefinitionsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logIn(QStringLiteral("1000001"), QStringLiteral("管理员"));
        // Clears the table first so that the tests can expect exact rows and counts.
        exec(QStringLiteral("DELETE FROM 全局定义"));
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("INSERT INTO 全局定义 (编号, 名称) VALUES (?, ?)"),
                 {QStringLiteral("ZDY%1").arg(i, 7, 10, QChar(u'0')), QStringLiteral("项%1").arg(i)});
        exec(QStringLiteral("INSERT INTO 自定数据 (资产编号, 自定编号, 自定数据) VALUES ('A1', 'ZDY0000001', '值'), "
                            "('A1', 'ZDY0000003', '值')"));
    }

    static std::vector<CodeName> firstAndSecond()
    {
        // Deliberately not in code order, so the log check shows that events follow the order of
        // the list.
        return {{QStringLiteral("ZDY0000002"), QStringLiteral("项2")}, {QStringLiteral("ZDY0000001"), QStringLiteral("项1")}};
    }
};

TEST_P(CustomDefinitionsTest, DeletesDefinitionsWithTheirValuesOnlyWhenAsked)
{
    struct Case {
        bool withValues;
        const char* valuesLeft;
    };
    // The order of the cases matters: the first leaves the value of ZDY0000001 in place, and the
    // second needs it there to delete.
    for (const Case c : {Case{false, "ZDY0000001,ZDY0000003"}, Case{true, "ZDY0000003"}}) {
        SCOPED_TRACE(c.withValues);
        ASSERT_TRUE(DeleteCustomDefinitions(conn, firstAndSecond(), c.withValues).ok()) << conn.errorText().toStdString();
        EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 全局定义")), Texts({"ZDY0000003"}));
        EXPECT_EQ(column(QStringLiteral("SELECT 自定编号 FROM 自定数据 ORDER BY 自定编号")).join(u','),
                  QString::fromUtf8(c.valuesLeft));
        // The log grows over both rounds, so only its last two events belong to this one.
        EXPECT_EQ(logEvents().mid(logEvents().size() - 2), Texts({"删除全局定义项2", "删除全局定义项1"}));
        // Puts the two deleted definitions back for the next round.
        exec(QStringLiteral("INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000001', '项1'), ('ZDY0000002', '项2')"));
    }
}

TEST_P(CustomDefinitionsTest, AFailureDeletesAndLogsNothing)
{
    // Only deleting values is refused, yet all three definitions must survive too.
    failOn(QStringLiteral("自定数据"), QStringLiteral("DELETE"), QStringLiteral("refused"));
    const WriteResult result = DeleteCustomDefinitions(conn, firstAndSecond(), true);
    EXPECT_EQ(result.status, WriteResult::Failed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("refused"))) << result.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 全局定义")), Texts({"3"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 自定数据")), Texts({"2"}));
    EXPECT_EQ(logEvents(), QStringList());
}

SK_INSTANTIATE_BACKENDS(CustomDefinitionsTest);

} // namespace

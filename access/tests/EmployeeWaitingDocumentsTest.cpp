#include <gtest/gtest.h>

#include "access/Employees.h"
#include "access/FlowDesign.h"
#include "testsupport/ProgramTest.h"

namespace {

// 管理员 logged in. 张三 (30001) has saved receipt CGD1 in the flow "采购审批",
// waiting at the step the case gives it. 钱芳 (30001), 孙七 (the only member
// of 30002) and 周八 (部门经理 of 30001) may log in.
class EmployeeWaitingDocumentsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logIn("1000001", "管理员", "39$40$41$42");
    }

    void seed(const char* token)
    {
        exec("DELETE FROM 员工信息 WHERE 编号 <> '1000001'");
        exec("DELETE FROM 库单信息");
        exec("DELETE FROM 审批进度");
        exec("DELETE FROM 流程控制");
        exec("INSERT INTO 员工信息 (编号, 名称, 工号, 上级, 部门, 职位, 允许登录) VALUES "
             "('1000002', '张三', 'A2', '30001', '30001', '会计', 1), "
             "('1000030', '钱芳', 'A30', '30001', '30001', '出纳', 1), "
             "('1000031', '孙七', 'A31', '30002', '30002', '职员', 1), "
             "('1000032', '周八', 'A32', '30001', '30001', '部门经理', 1)");
        exec("INSERT INTO 流程控制 (名称, 审批员名称, 审批员编号, 新流程类型) VALUES ('采购审批', '第一步', '{1000001$}', 'F1'), "
             "('采购审批', '第二步', ?, 'F1')",
             {QString::fromUtf8(token)});
        exec("INSERT INTO 库单信息 (编号, 经手人, 单据类型, 状态, 流程, 流程类型) VALUES ('CGD1', '1000002', 1, 0, ?, 'F1')",
             {QString::fromUtf8(token)});
        exec("INSERT INTO 审批进度 (单据编号, 步骤) SELECT 'CGD1', MAX(ID) FROM 流程控制");
    }

    static EmployeeCard card(const char* name, const char* number, const char* department, const char* title,
                             bool mayLogIn)
    {
        EmployeeCard c;
        c.名称 = QString::fromUtf8(name);
        c.工号 = QString::fromUtf8(number);
        c.部门编号 = QString::fromUtf8(department);
        c.职位 = QString::fromUtf8(title);
        c.允许登录 = mayLogIn;
        return c;
    }
};

} // namespace

// The save goes through (an account must be lockable at once) and tells
// what now waits for nobody and how to free it; saves that leave someone
// to approve say nothing more.
TEST_P(EmployeeWaitingDocumentsTest, ASaveThatLeavesDocumentsWaitingForNobodySaysSo)
{
    const QString notice = QStringLiteral("注意:1张等待审批的单据(流程“采购审批”1张)现在无人能审批。"
                                          "请重新允许相关员工登录或调回原部门,或审完、删除这些单据。");
    struct Case {
        const char* name;
        const char* token;
        const char* code;
        EmployeeCard card;
        bool tells;
    };
    const Case cases[] = {
        {"the only approver may no longer log in", "{1000030$}", "1000030", card("钱芳", "A30", "30001", "出纳", false),
         true},
        {"the only member leaves the step's department", "{30002$}", "1000031", card("孙七", "A31", "30001", "职员", true),
         true},
        {"the initiator leaves the department of the step's 经理", "{部门经理#}", "1000002",
         card("张三", "A2", "30002", "会计", true), true},
        {"the step's manager may no longer log in", "{部门经理#}", "1000032",
         card("周八", "A32", "30001", "部门经理", false), true},
        {"another approver is still named", "{1000030$}{1000031$}", "1000030",
         card("钱芳", "A30", "30001", "出纳", false), false},
        {"nothing an approval depends on changed", "{1000030$}", "1000030", card("钱芳", "B30", "30001", "出纳", true),
         false},
        {"a step of nobody before the save", "{1000099$}", "1000030", card("钱芳", "A30", "30001", "出纳", false),
         false},
    };
    for (const Case& c : cases) {
        seed(c.token);
        const WriteResult r = UpdateEmployee(conn, QString::fromUtf8(c.code), c.card);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(r.message, c.tells ? notice : QString()) << c.name;
        EXPECT_EQ(column("SELECT 允许登录 FROM 员工信息 WHERE 编号 = ?", {QString::fromUtf8(c.code)}),
                  QStringList{c.card.允许登录 ? QStringLiteral("1") : QStringLiteral("0")})
            << c.name;
    }
}

// A document waiting at a step that names him keeps him, even when the
// flow no longer does.
TEST_P(EmployeeWaitingDocumentsTest, DeleteRefusesAnEmployeeAWaitingDocumentNames)
{
    seed("{1000030$}");
    exec("UPDATE 流程控制 SET 审批员编号 = '{1000031$}'");
    const WriteResult r = DeleteEmployee(conn, QStringLiteral("1000030"), QStringLiteral("1000001"));
    EXPECT_EQ(r.status, WriteResult::Refused);
    EXPECT_EQ(r.message, EmployeeAwaitedText(1));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 员工信息 WHERE 编号 = '1000030'"), Texts({"1"}));
    // Once the document no longer waits he may go.
    exec("UPDATE 库单信息 SET 状态 = 1");
    EXPECT_TRUE(DeleteEmployee(conn, QStringLiteral("1000030"), QStringLiteral("1000001")).ok());
}

SK_INSTANTIATE_BACKENDS(EmployeeWaitingDocumentsTest);

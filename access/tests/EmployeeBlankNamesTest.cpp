// A name or staff number made of white space alone is no name: of spaces,
// full-width spaces, tabs or line breaks alike (a pasted tab would otherwise
// make an employee nobody can pick from the log-in list).
#include <gtest/gtest.h>

#include "access/Employees.h"
#include "testsupport/ProgramTest.h"

namespace {

const QString kIncompleteCardText = QStringLiteral("请认真填写员工信息！");

class EmployeeBlankNames : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        exec("INSERT INTO 员工信息 (编号, 工号, 名称, 级别) VALUES ('1000010', 'A10', '张三', 1)");
    }

    static EmployeeCard card(const QString& staffNo, const QString& name)
    {
        EmployeeCard c;
        c.工号 = staffNo;
        c.名称 = name;
        c.部门编号 = QStringLiteral("20001");
        return c;
    }
};

} // namespace

TEST_P(EmployeeBlankNames, WhiteSpaceOfEveryKindIsRefusedAsABlankNameOrNumber)
{
    const QStringList all = rows("SELECT 编号, 工号, 名称 FROM 员工信息 ORDER BY 编号");
    const struct {
        const char* name;
        QString blank;
    } cases[] = {
        {"spaces", QStringLiteral("  ")},
        {"full-width space", QStringLiteral("\u3000")},
        {"tab", QStringLiteral("\t")},
        {"line feed", QStringLiteral("\n")},
        {"carriage return", QStringLiteral("\r")},
        {"all of them", QStringLiteral(" \t\r\n\u3000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WriteResult addName = AddEmployee(conn, card(QStringLiteral("A11"), c.blank), QStringLiteral("20001"));
        EXPECT_EQ(addName.status, WriteResult::Refused);
        EXPECT_EQ(addName.message, kIncompleteCardText);
        const WriteResult addNumber = AddEmployee(conn, card(c.blank, QStringLiteral("李四")), QStringLiteral("20001"));
        EXPECT_EQ(addNumber.message, kIncompleteCardText);
        const WriteResult update = UpdateEmployee(conn, QStringLiteral("1000010"), card(QStringLiteral("A10"), c.blank));
        EXPECT_EQ(update.message, kIncompleteCardText);
        EXPECT_EQ(rows("SELECT 编号, 工号, 名称 FROM 员工信息 ORDER BY 编号"), all);
    }
    // A name holding a tab between its characters is a name.
    EXPECT_TRUE(AddEmployee(conn, card(QStringLiteral("A11"), QStringLiteral("赵\t六")), QStringLiteral("20001")).ok());
}

SK_INSTANTIATE_BACKENDS(EmployeeBlankNames);

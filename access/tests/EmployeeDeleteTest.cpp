#include <gtest/gtest.h>

#include <atomic>

#include "access/Employees.h"
#include "testsupport/ProgramTest.h"

namespace {

// 管理员 (1000001) logged in and the only one who may set rights; 张三 may
// modify employees; 王五's rights only look like the right to set rights.
class EmployeeDeleteTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 员工信息 (编号, 名称, 级别, 权限) VALUES ('1000010', '张三', 1, '39$41'), "
             "('1000011', '李四', 1, NULL), ('1000012', '王五', 1, '420$142$ 42')");
        logIn("1000001", "管理员", "39$40$41$42");
    }
    QStringList employees() { return column("SELECT 编号 FROM 员工信息 ORDER BY 编号"); }
};

} // namespace

// Nobody deletes himself, and the last employee who may set rights stays:
// without him nobody could grant any right again.
TEST_P(EmployeeDeleteTest, RefusesTheLoggedInEmployeeAndTheLastWhoMaySetRights)
{
    const QStringList all = employees();
    struct Case {
        const char* name;
        const char* code;
        const char* loggedIn;
        QString refusal;
    };
    const Case refused[] = {
        {"himself, holding the right", "1000001", "1000001", kDeleteLoggedInText},
        {"himself, without it", "1000010", "1000010", kDeleteLoggedInText},
        {"the last who may set rights", "1000001", "1000010", kDeleteLastRightsSetterText},
    };
    for (const Case& c : refused) {
        const WriteResult r = DeleteEmployee(conn, QString::fromUtf8(c.code), QString::fromUtf8(c.loggedIn));
        EXPECT_EQ(r.status, WriteResult::Refused) << c.name;
        EXPECT_EQ(r.message, c.refusal) << c.name;
        EXPECT_EQ(employees(), all) << c.name;
        EXPECT_EQ(conn.transactionDepth(), 0) << c.name;
    }

    // Others go, also one whose rights merely contain the digits.
    EXPECT_TRUE(DeleteEmployee(conn, QStringLiteral("1000012"), QStringLiteral("1000001")).ok());
    // A holder who may not log in gives nobody rights: the first is still the last.
    exec("UPDATE 员工信息 SET 权限 = '1$42$', 允许登录 = 0 WHERE 编号 = '1000011'");
    EXPECT_EQ(DeleteEmployee(conn, QStringLiteral("1000001"), QStringLiteral("1000010")).message,
              kDeleteLastRightsSetterText);
    // With a second holder the first may go; then the second is the last.
    exec("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000011'");
    const WriteResult first = DeleteEmployee(conn, QStringLiteral("1000001"), QStringLiteral("1000010"));
    EXPECT_TRUE(first.ok()) << first.message.toStdString();
    const WriteResult last = DeleteEmployee(conn, QStringLiteral("1000011"), QStringLiteral("1000010"));
    EXPECT_EQ(last.message, kDeleteLastRightsSetterText);
    EXPECT_EQ(employees(), Texts({"1000010", "1000011"}));
}

// Two holders deleting each other at once: one delete goes through, the
// other finds itself deleting the last holder.
TEST_P(EmployeeDeleteTest, TwoHoldersDeletingEachOtherAtOnceLeaveOne)
{
    exec("UPDATE 员工信息 SET 权限 = '42', 允许登录 = 1 WHERE 编号 = '1000011'");
    std::atomic<int> done{0};
    std::atomic<int> refusedLast{0};
    atOnce(2, [&](Connection& own, int client) {
        const QString code = client == 0 ? QStringLiteral("1000001") : QStringLiteral("1000011");
        const WriteResult r = DeleteEmployee(own, code, QStringLiteral("1000010"));
        if (r.ok())
            ++done;
        else if (r.message == kDeleteLastRightsSetterText)
            ++refusedLast;
    });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(refusedLast, 1);
    EXPECT_EQ(column("SELECT COUNT(*) FROM 员工信息 WHERE 编号 IN ('1000001', '1000011')"), Texts({"1"}));
}

SK_INSTANTIATE_BACKENDS(EmployeeDeleteTest);

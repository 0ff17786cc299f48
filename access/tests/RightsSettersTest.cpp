#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "access/Employees.h"
#include "access/UserRights.h"
#include "core/RightCheck.h"
#include "testsupport/ProgramTest.h"

namespace {

// 管理员 (1000001) logged in and, at first, the only one who may log in and
// set rights; 李四 holds the right but may not log in; 张三 holds others.
class RightsSetters : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 员工信息 (编号, 工号, 名称, 级别, 权限, 允许登录) VALUES "
             "('1000010', 'A10', '张三', 1, '39$41', 1), ('1000011', 'A11', '李四', 1, '1$42', 0)");
        logIn("1000001", "管理员", "39$40$41$42");
        exec("UPDATE 员工信息 SET 工号 = 'A01' WHERE 编号 = '1000001'");
    }

    // The card as the employee editor reads it back, log-in and 离职 as given.
    static EmployeeCard card(const char* number, const char* name, bool mayLogIn, bool left = false)
    {
        EmployeeCard c;
        c.工号 = QString::fromUtf8(number);
        c.名称 = QString::fromUtf8(name);
        c.允许登录 = mayLogIn;
        c.离职 = left;
        return c;
    }

    static WriteResult setRights(Connection& c, const char* code, const char* rights)
    {
        UserRightsChoice choice;
        choice.menuRights = QString::fromUtf8(rights);
        return SaveUserRights(c, QString::fromUtf8(code), QStringLiteral("某人"), choice);
    }

    // Who may log in and set rights, by code.
    QStringList setters()
    {
        QStringList out;
        for (const QString& row : rows("SELECT 编号, 权限 FROM 员工信息 WHERE 允许登录 = 1 ORDER BY 编号")) {
            const QStringList parts = row.split(u'|');
            if (RightsTextHolds(parts.value(1), QStringLiteral("42")))
                out << parts[0];
        }
        return out;
    }
};

} // namespace

// Every road that could leave nobody who may log in and set rights is
// refused with its reason while he is the last, and open once another is.
TEST_P(RightsSetters, TheLastWhoMayLogInAndSetRightsKeepsBoth)
{
    struct Road {
        const char* name;
        std::function<WriteResult()> change;
        QString refusal;
    };
    const Road roads[] = {
        {"his own card, log-in unticked",
         [&] { return UpdateEmployee(conn, QStringLiteral("1000001"), card("A01", "管理员", false)); },
         kBarLastRightsSetterText},
        {"his own card, left and log-in unticked",
         [&] { return UpdateEmployee(conn, QStringLiteral("1000001"), card("A01", "管理员", false, true)); },
         kBarLastRightsSetterText},
        {"his rights without the right to set rights", [&] { return setRights(conn, "1000001", "39$40$41"); },
         kDropLastRightsSetterText},
        {"his rights as a look-alike", [&] { return setRights(conn, "1000001", "420$142"); },
         kDropLastRightsSetterText},
        {"his rights emptied", [&] { return setRights(conn, "1000001", ""); }, kDropLastRightsSetterText},
    };
    for (const Road& road : roads) {
        const WriteResult r = road.change();
        EXPECT_EQ(r.status, WriteResult::Refused) << road.name;
        EXPECT_EQ(r.message, road.refusal) << road.name;
        EXPECT_EQ(setters(), Texts({"1000001"})) << road.name;
        EXPECT_EQ(rows("SELECT 权限, 允许登录 FROM 员工信息 WHERE 编号 = '1000001'"), Texts({"39$40$41$42|1"}))
            << road.name;
        EXPECT_EQ(conn.transactionDepth(), 0) << road.name;
    }
    EXPECT_EQ(logEvents(), QStringList{});

    // What keeps him a setter goes through: 离职 alone does not stop a log-in.
    EXPECT_TRUE(UpdateEmployee(conn, QStringLiteral("1000001"), card("A01", "管理员", true, true)).ok());
    EXPECT_TRUE(setRights(conn, "1000001", "42$1").ok());
    // Others are no setters: their log-in and rights are theirs to lose.
    EXPECT_TRUE(UpdateEmployee(conn, QStringLiteral("1000010"), card("A10", "张三", false)).ok());
    EXPECT_TRUE(setRights(conn, "1000011", "1").ok());
    EXPECT_EQ(setters(), Texts({"1000001"}));

    // With a second setter the first may give up both, then the second is the last.
    EXPECT_TRUE(setRights(conn, "1000010", "42").ok());
    EXPECT_TRUE(UpdateEmployee(conn, QStringLiteral("1000010"), card("A10", "张三", true)).ok());
    EXPECT_TRUE(setRights(conn, "1000001", "27").ok());
    EXPECT_EQ(setters(), Texts({"1000010"}));
    EXPECT_EQ(setRights(conn, "1000010", "27").message, kDropLastRightsSetterText);
    EXPECT_EQ(UpdateEmployee(conn, QStringLiteral("1000010"), card("A10", "张三", false)).message,
              kBarLastRightsSetterText);
    EXPECT_EQ(DeleteEmployee(conn, QStringLiteral("1000010"), QStringLiteral("1000001")).message,
              kDeleteLastRightsSetterText);
    EXPECT_EQ(setters(), Texts({"1000010"}));
}

// Two setters each taking the other's place at the same moment: one change
// goes through, the other finds the last setter left, whichever roads they take.
TEST_P(RightsSetters, TwoSettersRemovingEachOtherAtOnceLeaveOne)
{
    using Change = std::function<WriteResult(Connection&, const QString& other)>;
    const Change dropRights = [](Connection& c, const QString& other) {
        UserRightsChoice choice;
        choice.menuRights = QStringLiteral("27");
        return SaveUserRights(c, other, QStringLiteral("某人"), choice);
    };
    const Change barLogIn = [](Connection& c, const QString& other) {
        return UpdateEmployee(c, other, other == QStringLiteral("1000001") ? card("A01", "管理员", false)
                                                                          : card("A10", "张三", false));
    };
    const Change remove = [](Connection& c, const QString& other) {
        return DeleteEmployee(c, other, QStringLiteral("1000099"));
    };
    struct Race {
        const char* name;
        Change first, second;
    };
    const Race races[] = {
        {"rights against rights", dropRights, dropRights},
        {"log-in against log-in", barLogIn, barLogIn},
        {"rights against log-in", dropRights, barLogIn},
        {"delete against rights", remove, dropRights},
    };
    const QStringList refusals{kDropLastRightsSetterText, kBarLastRightsSetterText, kDeleteLastRightsSetterText};
    for (const Race& race : races) {
        exec("DELETE FROM 员工信息 WHERE 编号 IN ('1000001', '1000010')");
        exec("INSERT INTO 员工信息 (编号, 工号, 名称, 级别, 权限, 允许登录) VALUES "
             "('1000001', 'A01', '管理员', 1, '41$42', 1), ('1000010', 'A10', '张三', 1, '42', 1)");
        std::atomic<int> done{0};
        std::atomic<int> refused{0};
        atOnce(2, [&](Connection& own, int client) {
            const WriteResult r = client == 0 ? race.first(own, QStringLiteral("1000010"))
                                              : race.second(own, QStringLiteral("1000001"));
            if (r.ok())
                ++done;
            else if (r.status == WriteResult::Refused && refusals.contains(r.message))
                ++refused;
        });
        EXPECT_EQ(done, 1) << race.name;
        EXPECT_EQ(refused, 1) << race.name;
        EXPECT_EQ(setters().size(), 1) << race.name;
    }
}

SK_INSTANTIATE_BACKENDS(RightsSetters);

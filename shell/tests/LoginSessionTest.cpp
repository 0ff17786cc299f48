/*
 * Runs PerformLogin against a database seeded with a company, a department and two employees, then
 * checks what a login leaves behind: the result, mode and user globals, the log rows and the names
 * remembered in the config file. Tests go through the fixture's login(), which loads a fresh
 * ConfigDocument from disk, so successive logins share state through the database, the file and
 * the globals but not through the config object. Colours are checked both as a side effect of a
 * login and by calling LoadGridColors directly.
 */
#include "shell/LoginSession.h"

#include <QDir>

#include <gtest/gtest.h>

#include "access/Passwords.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "testsupport/ProgramTest.h"

namespace {

class LoginSession : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that method, so it has to be
        // tested here before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString pw = StoredPasswordForDigest(PasswordDigest(QStringLiteral("pw")));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')")));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '仓储部', '20001')")));
        const char* insert = "INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录, 上级, 店面编号, 职位, 权限) "
                             "VALUES (?, ?, ?, 1, ?, '20001', ?, ?)";
        // This employee's 上级 is department 30001 while 店面编号 is company 20001, so the login has to
        // look the two up separately.
        ASSERT_TRUE(conn.execute(QString::fromUtf8(insert), {QStringLiteral("1000002"), QStringLiteral("张三"), pw,
                                                              QStringLiteral("30001"), QStringLiteral("仓库管理员"),
                                                              QStringLiteral("27$34")}));
        // Here 上级 is the company number itself, which matches no department row.
        ASSERT_TRUE(conn.execute(QString::fromUtf8(insert), {QStringLiteral("1000003"), QStringLiteral("李四"), pw,
                                                              QStringLiteral("20001"), QStringLiteral("经理"), QString()}));
        gMainMode = 1;
    }

    QStringList logEvents()
    {
        // Each row becomes one "operator:event" string in ID order, so comparing the list checks
        // the number of rows as well as their text.
        return QueryColumn(conn, QStringLiteral("SELECT 操作员 || ':' || 操作事件 FROM 系统日志 ORDER BY ID"));
    }

    bool login(const QString& name, const QString& password, bool warehouse = true)
    {
        ConfigDocument config;
        // The result of load is ignored because there is no file before the first successful
        // login.
        config.load(ConfigFilePath());
        return PerformLogin({name, password, warehouse}, config);
    }
};

} // namespace

TEST_P(LoginSession, SuccessfulLoginFillsTheUserAndWritesOneLogRow)
{
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("pw")));
    EXPECT_EQ(gLoginOk, 1);
    EXPECT_EQ(gMainMode, 1);
    EXPECT_EQ(gCurrentUser.用户.编号, QStringLiteral("1000002"));
    EXPECT_EQ(gCurrentUser.用户.名称, QStringLiteral("张三"));
    EXPECT_EQ(gCurrentUser.部门.名称, QStringLiteral("仓储部"));
    EXPECT_EQ(gCurrentUser.公司.编号, QStringLiteral("20001"));
    EXPECT_EQ(gCurrentUser.公司.名称, QStringLiteral("总公司"));
    EXPECT_EQ(gCurrentUser.职位, QStringLiteral("仓库管理员"));
    EXPECT_EQ(gCurrentUser.权限, QStringLiteral("27$34"));
    EXPECT_TRUE(gCurrentUser.其他.编号.isEmpty() && gCurrentUser.其他.名称.isEmpty());
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("张三:登录仓库管理系统")});
    EXPECT_EQ(gGridColors.fontColor, 255u);
    EXPECT_EQ(gGridColors.backColor, 16709118u);
    EXPECT_EQ(gGridColors.backColorAlternate, 16772829u);
    EXPECT_EQ(gGridColors.backColorSel, 11337727u);
}

TEST_P(LoginSession, AssetModeAndCompanyInPlaceOfDepartment)
{
    ASSERT_TRUE(login(QStringLiteral("李四"), QStringLiteral("pw"), false));
    EXPECT_EQ(gMainMode, 2);
    // With 20001 as 上级, the department fields take the company's number and name.
    EXPECT_EQ(gCurrentUser.部门.编号, QStringLiteral("20001"));
    EXPECT_EQ(gCurrentUser.部门.名称, QStringLiteral("总公司"));
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("李四:登录固定资产管理系统")});
}

TEST_P(LoginSession, RefusedLoginChangesNothingButTheMode)
{
    EXPECT_FALSE(login(QStringLiteral("张三"), QStringLiteral("wrong"), false));
    EXPECT_EQ(gLoginOk, 0);
    // The mode moves from 1 to 2 even though the password is wrong, so it says nothing about
    // success; gLoginOk does.
    EXPECT_EQ(gMainMode, 2);
    EXPECT_TRUE(gCurrentUser.用户.编号.isEmpty());
    EXPECT_TRUE(logEvents().isEmpty());
    ConfigDocument config;
    EXPECT_FALSE(config.load(ConfigFilePath())) << "config.dat is written only by a successful login";
}

// config.dat that cannot be written does not stop the login, but the user
// hears that the name will not be offered next time, and why.
TEST_P(LoginSession, ANameThatCannotBeRememberedIsToldAndTheLoginStands)
{
    ASSERT_TRUE(QDir().mkdir(ConfigFilePath()));  // a folder where the file should be
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("pw")));
    EXPECT_EQ(gLoginOk, 1);
    // Fatal, because the lines below index the first box.
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("登录名记录未能保存："))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("该位置是一个文件夹")));
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("张三:登录仓库管理系统")});
}

TEST_P(LoginSession, LastLoginNameComesLast)
{
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("pw")));
    ASSERT_TRUE(login(QStringLiteral("李四"), QStringLiteral("pw")));
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("pw")));
    ConfigDocument config;
    ASSERT_TRUE(config.load(ConfigFilePath()));
    // Three logins leave two entries: the repeated name moves to the end instead of being added
    // again.
    EXPECT_EQ(RememberedLoginNames(config), (QStringList{QStringLiteral("李四"), QStringLiteral("张三")}));
    RememberLoginName(config, QStringLiteral("李四 "));
    EXPECT_EQ(RememberedLoginNames(config).size(), 3) << "names differ in any character are separate entries";
}

TEST_P(LoginSession, ColoursComeFromConfigWhereGiven)
{
    ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config/Color"), QStringLiteral("BackColor"),
                                 QStringLiteral("123")));
    LoadGridColors();
    EXPECT_EQ(gGridColors.backColor, 123u);
    // The fallback works per colour: BackColor is stored as 123, while the font colour keeps its
    // default of 255.
    EXPECT_EQ(gGridColors.fontColor, 255u);
}

// TEST_P bodies run only through an instantiation, so this line is what makes the tests above
// execute.
SK_INSTANTIATE_BACKENDS(LoginSession);

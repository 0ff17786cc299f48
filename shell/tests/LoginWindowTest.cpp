#include "shell/LoginWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "access/InitialAdministrator.h"
#include "access/Passwords.h"
#include "platform/db/Recordset.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "shell/core/Globals.h"
#include "shell/tests/ShellDatabaseTest.h"

namespace {

class LoginWindowTest : public ShellDatabaseTest {
protected:
    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(gConnection.open(db->target()));
        ASSERT_TRUE(EnsureInitialAdministrator(conn));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')")));
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录, 上级, 店面编号, 职位) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("1000002"), QStringLiteral("张三"), StoredPasswordForDigest(PasswordDigest("pw")), 1,
             QStringLiteral("20001"), QStringLiteral("20001"), QStringLiteral("仓管")}));
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("1000003"), QStringLiteral("李四"), StoredPasswordForDigest(PasswordDigest("pw")), 0}));
        gMainMode = 1;
        gLoginOk = 0;
        gCurrentUser = {};
    }
    void TearDown() override
    {
        gConnection.close();
        gCurrentUser = {};
        ShellDatabaseTest::TearDown();
    }

    // Types into the real window and presses OK; true when it accepted.
    bool typeAndConfirm(LoginWindow& w, const QString& name, const QString& password, bool warehouse = true,
                        bool byEnter = false)
    {
        w.Edit_用户名->setText(name);
        w.Edit_密码->clear();
        QTest::keyClicks(w.Edit_密码, password);
        w.选择框1->setChecked(warehouse);
        if (byEnter)
            QTest::keyClick(w.Edit_密码, Qt::Key_Return);
        else
            w.图形按钮1->click();
        return w.result() == QDialog::Accepted;
    }

    QStringList logEvents()
    {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT 操作事件 FROM 系统日志 ORDER BY ID")));
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.text(0);
        return out;
    }

    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_P(LoginWindowTest, TypedNameAndPasswordLogIn)
{
    LoginWindow w;
    EXPECT_TRUE(w.Label_友情提示->isVisibleTo(&w)) << "the administrator still has no password";
    EXPECT_TRUE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("pw")));
    EXPECT_EQ(gLoginOk, 1);
    EXPECT_EQ(gCurrentUser.用户.编号, QStringLiteral("1000002"));
    EXPECT_EQ(gCurrentUser.公司.名称, QStringLiteral("总公司"));
    EXPECT_EQ(gCurrentUser.部门.名称, QStringLiteral("总公司"));
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("登录仓库管理系统")});
    EXPECT_TRUE(boxes.texts().isEmpty());

    // The next start proposes the name and lists it.
    LoginWindow next;
    EXPECT_EQ(next.Edit_用户名->text(), QStringLiteral("张三"));
    EXPECT_EQ(next.CB_登录记录->count(), 1);
}

TEST_P(LoginWindowTest, RefusedLoginsKeepTheWindowOpenAndSilent)
{
    LoginWindow w;
    EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("wrong")));
    EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("无名氏"), QStringLiteral("pw")));
    EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("李四"), QStringLiteral("pw")));  // not allowed to log in
    EXPECT_EQ(gLoginOk, 0);
    EXPECT_EQ(w.Edit_用户名->text(), QStringLiteral("李四"));
    EXPECT_TRUE(logEvents().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(LoginWindowTest, EnterInThePasswordBoxAndAssetMode)
{
    LoginWindow w;
    EXPECT_TRUE(typeAndConfirm(w, QStringLiteral("管理员"), QString(), false, true));
    EXPECT_EQ(gMainMode, 2);
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("登录固定资产管理系统")});
}

TEST_P(LoginWindowTest, HintDisappearsOnceTheAdministratorHasAPassword)
{
    ASSERT_TRUE(SetUserPassword(conn, QStringLiteral("1000001"), QStringLiteral("new")));
    LoginWindow w;
    EXPECT_FALSE(w.Label_友情提示->isVisibleTo(&w));
}

TEST_P(LoginWindowTest, NameHistoryOpensOnlyWithRememberedNames)
{
    LoginWindow w;
    w.show();
    QTest::mouseClick(w.Edit_用户名, Qt::LeftButton);
    EXPECT_FALSE(w.CB_登录记录->isVisible());
    EXPECT_TRUE(w.Edit_用户名->isVisible());
    ASSERT_TRUE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("pw")));

    LoginWindow again;
    again.show();
    QTest::mouseClick(again.Edit_用户名, Qt::LeftButton);
    EXPECT_TRUE(again.CB_登录记录->isVisible());
    EXPECT_FALSE(again.外形框1->isVisible());
    again.CB_登录记录->setEditText(QStringLiteral("张三"));
    again.closeNameHistory();
    EXPECT_TRUE(again.Edit_用户名->isVisible());
    EXPECT_EQ(again.Edit_用户名->text(), QStringLiteral("张三"));
}

SK_INSTANTIATE_BACKENDS(LoginWindowTest);

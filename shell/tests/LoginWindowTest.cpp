/*
 * Drives the real login window through RunLoginWindow and checks the return value, the login
 * globals, the log rows and the message boxes. runLogin hands each test's lambda the window once
 * it is loaded; the lambda types, clicks and asserts while the window is open, and the test looks
 * at the globals after RunLoginWindow has returned. The fixture supplies an administrator with no
 * password, one employee who may log in and one who may not. Names remembered by one login are
 * visible to the next runLogin in the same test.
 */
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
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "testsupport/ProgramTest.h"

namespace {

class LoginWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The administrator starts with an empty password. The hint label and the login with an
        // empty password both depend on that.
        ASSERT_TRUE(EnsureInitialAdministrator(conn));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')")));
        // 上级 and 店面编号 both hold 20001, which is why company and department carry the same name
        // after this login.
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录, 上级, 店面编号, 职位) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("1000002"), QStringLiteral("张三"), StoredPasswordForDigest(PasswordDigest("pw")), 1,
             QStringLiteral("20001"), QStringLiteral("20001"), QStringLiteral("仓管")}));
        // The password is the same as the first employee's, so when this login is refused the
        // password is not the cause; 允许登录 is 0.
        ASSERT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("1000003"), QStringLiteral("李四"), StoredPasswordForDigest(PasswordDigest("pw")), 0}));
        gMainMode = 1;
    }

    // Types into the real window and presses OK; true when it closed.
    static bool typeAndConfirm(LoginWindow& w, const QString& name, const QString& password, bool warehouse = true,
                               bool byEnter = false)
    {
        w.Edit_用户名->setText(name);
        // The password is sent as key events, which add to the existing text, so whatever an
        // earlier attempt left has to be cleared first.
        w.Edit_密码->clear();
        QTest::keyClicks(w.Edit_密码, password);
        w.选择框1->setChecked(warehouse);
        if (byEnter)
            QTest::keyClick(w.Edit_密码, Qt::Key_Return);
        else
            w.图形按钮1->click();
        // Read straight after the click or key press, so the login must be finished by the time
        // the event handler returns.
        return w.isClosing();
    }

    // Runs the login the way start-up does, with the user's actions scripted.
    bool runLogin(std::function<void(LoginWindow&)> user)
    {
        ScriptedWindows windows;  // this login's loads only
        // The unchecked cast relies on the handler being registered under this window's name.
        // Capturing user by reference holds because RunLoginWindow returns before this method
        // does.
        windows.onModal(QStringLiteral("LoginWindow"), [&user](Window& w) { user(static_cast<LoginWindow&>(w)); });
        const bool ok = RunLoginWindow();
        // The list must hold exactly one entry, so a second modal window fails the test too.
        // EXPECT is needed here, since a fatal assertion cannot be used in a method that returns
        // bool.
        EXPECT_EQ(windows.modalLoads(), QStringList{QStringLiteral("LoginWindow")});
        return ok;
    }

};

} // namespace

TEST_P(LoginWindowTest, TypedNameAndPasswordLogIn)
{
    EXPECT_TRUE(runLogin([](LoginWindow& w) {
        // isVisibleTo asks whether the label would show if the window did, so the answer does not
        // depend on the window being on screen yet.
        EXPECT_TRUE(w.Label_友情提示->isVisibleTo(&w)) << "the administrator still has no password";
        EXPECT_TRUE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("pw")));
    }));
    EXPECT_EQ(gLoginOk, 1);
    EXPECT_EQ(gCurrentUser.用户.编号, QStringLiteral("1000002"));
    EXPECT_EQ(gCurrentUser.公司.名称, QStringLiteral("总公司"));
    EXPECT_EQ(gCurrentUser.部门.名称, QStringLiteral("总公司"));
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("登录仓库管理系统")});
    EXPECT_TRUE(boxes.texts().isEmpty());

    // The next start proposes the name and lists it.
    runLogin([](LoginWindow& w) {
        EXPECT_EQ(w.Edit_用户名->text(), QStringLiteral("张三"));
        EXPECT_EQ(w.CB_登录记录->count(), 1);
    });
}

TEST_P(LoginWindowTest, RefusedLoginsKeepTheWindowOpenAndSilent)
{
    EXPECT_FALSE(runLogin([](LoginWindow& w) {
        EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("wrong")));
        EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("无名氏"), QStringLiteral("pw")));
        EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("李四"), QStringLiteral("pw")));  // not allowed to log in
        // The three attempts use the same open window, and the last typed name is still there, so
        // a refusal does not reset the name box.
        EXPECT_EQ(w.Edit_用户名->text(), QStringLiteral("李四"));
    }));
    EXPECT_EQ(gLoginOk, 0);
    EXPECT_TRUE(logEvents().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The password check cannot read the employees: the window, not the check,
// tells the user, once when it opens and once per OK, and stays open.
TEST_P(LoginWindowTest, CheckThatCannotRunIsShownByTheWindow)
{
    // Renaming the table makes reading the employees fail while the connection itself keeps
    // working.
    exec(QStringLiteral("ALTER TABLE 员工信息 RENAME TO 员工信息_旧"));
    EXPECT_FALSE(runLogin([this](LoginWindow& w) {
        EXPECT_EQ(boxes.texts().size(), 1);
        EXPECT_FALSE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("pw")));
    }));
    // One box from opening plus one from OK makes two. The check is fatal because the second box
    // is indexed below.
    ASSERT_EQ(boxes.texts().size(), 2);
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("程序出错了，出错信息：\r\n"))) << text.toStdString();
    EXPECT_EQ(boxes.shown()[1].flags, 64);  // information, as the check itself showed it
    EXPECT_EQ(gLoginOk, 0);
}

TEST_P(LoginWindowTest, CancelEndsWithoutLogin)
{
    EXPECT_FALSE(runLogin([](LoginWindow& w) { w.图形按钮2->click(); }));
    EXPECT_EQ(gLoginOk, 0);
}

TEST_P(LoginWindowTest, EnterInThePasswordBoxAndAssetMode)
{
    EXPECT_TRUE(runLogin([](LoginWindow& w) {
        // The empty password matches the administrator as the fixture leaves it; false selects
        // asset mode and true confirms with Return instead of the button.
        EXPECT_TRUE(typeAndConfirm(w, QStringLiteral("管理员"), QString(), false, true));
    }));
    EXPECT_EQ(gMainMode, 2);
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("登录固定资产管理系统")});
}

TEST_P(LoginWindowTest, HintDisappearsOnceTheAdministratorHasAPassword)
{
    // 1000001 has to be the number EnsureInitialAdministrator gave the administrator, or the hint
    // would stay.
    ASSERT_TRUE(SetUserPassword(conn, QStringLiteral("1000001"), QStringLiteral("new")));
    runLogin([](LoginWindow& w) { EXPECT_FALSE(w.Label_友情提示->isVisibleTo(&w)); });
}

TEST_P(LoginWindowTest, NameHistoryOpensOnlyWithRememberedNames)
{
    // The first run starts with no remembered name, so a click leaves the plain edit field in
    // place. Its login at the end stores the name the second run needs.
    runLogin([](LoginWindow& w) {
        QTest::mouseClick(w.Edit_用户名, Qt::LeftButton);
        EXPECT_FALSE(w.CB_登录记录->isVisible());
        EXPECT_TRUE(w.Edit_用户名->isVisible());
        EXPECT_TRUE(typeAndConfirm(w, QStringLiteral("张三"), QStringLiteral("pw")));
    });
    runLogin([](LoginWindow& w) {
        QTest::mouseClick(w.Edit_用户名, Qt::LeftButton);
        EXPECT_TRUE(w.CB_登录记录->isVisible());
        EXPECT_FALSE(w.外形框1->isVisible());
        w.CB_登录记录->setEditText(QStringLiteral("张三"));
        // Closing the history brings the edit field back, holding the name the combo box showed.
        w.closeNameHistory();
        EXPECT_TRUE(w.Edit_用户名->isVisible());
        EXPECT_EQ(w.Edit_用户名->text(), QStringLiteral("张三"));
    });
}

SK_INSTANTIATE_BACKENDS(LoginWindowTest);

/*
 * Drives the password window as a user would: open it, fill in three fields, press the button,
 * then look at the messages, at whether the window is closing and at which password logs in. The
 * fixture stores one employee, 张三 with the password "old", and makes him the current user. The
 * later tests make the database refuse the write or withdraw his log-in, and check that the old
 * password survives with the right reason given. The last one calls SetUserPassword directly,
 * without a window.
 */
#include "access/ChangePasswordWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "access/Passwords.h"
#include "core/Globals.h"
#include "core/RightCheck.h"
#include "platform/db/Recordset.h"
#include "platform/ui/WindowLoader.h"
#include "testsupport/ProgramTest.h"

namespace {

class ChangePassword : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skipped or failed base set-up returns only from its own function, so the check is
        // repeated here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The password goes in by way of its digest, not in the form StoredPassword writes. A test
        // that must not have the check of the old password write anything has to store it again
        // first.
        ASSERT_TRUE(gConnection.execute(
            QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录) VALUES (?, ?, ?, 1)"),
            {QStringLiteral("1000002"), QStringLiteral("张三"), StoredPasswordForDigest(PasswordDigest("old"))}));
        // Has to be set before the window opens, since OpenChangePasswordWindow is given no user.
        gCurrentUser.用户 = {QStringLiteral("1000002"), QStringLiteral("张三")};
    }

    // Asks the log-in check itself instead of reading the column, so the tests hold whichever form
    // the password is stored in.
    bool canLogIn(const QString& password)
    {
        QString typed = password;
        return CheckUserPassword(QStringLiteral("张三"), typed, nullptr, false);
    }

    // Also presses the button, so each call is one complete attempt.
    void fill(ChangePasswordWindow& w, const QString& old, const QString& fresh, const QString& confirm)
    {
        w.Edit_原密码->setText(old);
        w.Edit_新密码->setText(fresh);
        w.Edit_确认密码->setText(confirm);
        w.Button_确定->click();
    }
};

} // namespace

TEST_P(ChangePassword, ChangesAndLogs)
{
    OpenChangePasswordWindow();
    QPointer<Window> open = WindowLoader::findOpen(QStringLiteral("ChangePasswordWindow"));
    ASSERT_TRUE(open);
    auto& w = static_cast<ChangePasswordWindow&>(*open);
    EXPECT_EQ(w.Label_提示->text(), QStringLiteral("操作员：张三"));
    fill(w, QStringLiteral("old"), QStringLiteral("新的"), QStringLiteral("新的"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("修改成功，请牢记新密码！")});
    EXPECT_TRUE(w.isClosing());
    EXPECT_TRUE(canLogIn(QStringLiteral("新的")));
    EXPECT_FALSE(canLogIn(QStringLiteral("old")));
    Recordset rs(&gConnection);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 操作事件 FROM 系统日志")));
    EXPECT_EQ(rs.text(0), QStringLiteral("修改登录密码"));
}

TEST_P(ChangePassword, RefusesMismatchAndWrongOldPassword)
{
    OpenChangePasswordWindow();
    QPointer<Window> open = WindowLoader::findOpen(QStringLiteral("ChangePasswordWindow"));
    ASSERT_TRUE(open);
    auto& w = static_cast<ChangePasswordWindow&>(*open);
    // The confirmation differs only by a trailing space, so this fails if the two entries are
    // trimmed before they are compared.
    fill(w, QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("a "));
    fill(w, QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("新密码两次输入不一致，请重新输入！"),
                                          QStringLiteral("修改失败，原密码不正确！")}));
    EXPECT_FALSE(w.isClosing());
    // A refused change leaves the window open, so the test has to close it.
    w.forceClose();
    EXPECT_TRUE(canLogIn(QStringLiteral("old")));
}

// A password the database does not store is not reported as changed.
TEST_P(ChangePassword, AnUpdateTheDatabaseRefusesSaysThePasswordStays)
{
    // Stored in the current form, so that the check of the old one writes nothing.
    exec("UPDATE 员工信息 SET 密码 = ? WHERE 编号 = '1000002'", {StoredPassword(QStringLiteral("old"))});
    // From here an UPDATE of the table fails with this text, until allowAgain lifts it. The text
    // must turn up in the message shown to the user.
    failOn(QStringLiteral("员工信息"), QStringLiteral("UPDATE"), QStringLiteral("员工信息只读"));
    OpenChangePasswordWindow();
    QPointer<Window> open = WindowLoader::findOpen(QStringLiteral("ChangePasswordWindow"));
    ASSERT_TRUE(open);
    auto& w = static_cast<ChangePasswordWindow&>(*open);
    fill(w, QStringLiteral("old"), QStringLiteral("新的"), QStringLiteral("新的"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("修改失败，密码没有改变：")));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("员工信息只读")));
    EXPECT_FALSE(w.isClosing());
    w.forceClose();
    allowAgain(QStringLiteral("员工信息"));
    EXPECT_TRUE(canLogIn(QStringLiteral("old")));
    EXPECT_TRUE(logEvents().isEmpty());
}

// A login taken away while the window is open is the reason given, with the
// right old password as with a wrong one; the password stays.
TEST_P(ChangePassword, ALoginWithdrawnWhileOpenIsTheReasonGiven)
{
    OpenChangePasswordWindow();
    QPointer<Window> open = WindowLoader::findOpen(QStringLiteral("ChangePasswordWindow"));
    ASSERT_TRUE(open);
    auto& w = static_cast<ChangePasswordWindow&>(*open);
    // Written straight to the database, so the open window can learn of it only by asking again
    // when the button is pressed.
    exec("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000002'");
    fill(w, QStringLiteral("old"), QStringLiteral("新的"), QStringLiteral("新的"));
    fill(w, QStringLiteral("wrong"), QStringLiteral("新的"), QStringLiteral("新的"));
    EXPECT_EQ(boxes.texts(), (QStringList{kLoginWithdrawnText, kLoginWithdrawnText}));
    EXPECT_FALSE(w.isClosing());
    w.forceClose();
    // Allowed again first, so that canLogIn tests the password and not the withdrawal.
    exec("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000002'");
    EXPECT_TRUE(canLogIn(QStringLiteral("old")));
    EXPECT_TRUE(logEvents().isEmpty());
}

// Withdrawn between the check of the old password and the write: nothing
// is stored.
TEST_P(ChangePassword, ThePasswordWriteChecksTheLoginItself)
{
    exec("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000002'");
    QString failure;
    // Skips the window and its check of the old password, which leaves the write as the only place
    // where the withdrawn log-in can be noticed.
    EXPECT_FALSE(SetUserPassword(conn, QStringLiteral("1000002"), QStringLiteral("新的"), &failure,
                                 ActingUser{QStringLiteral("1000002"), {}}));
    EXPECT_EQ(failure, kLoginWithdrawnText);
    exec("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000002'");
    EXPECT_TRUE(canLogIn(QStringLiteral("old")));
}

SK_INSTANTIATE_BACKENDS(ChangePassword);

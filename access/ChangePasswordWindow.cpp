/*
 * Lets the logged-in user replace the password after proving the old one. The constructor builds
 * the form, onCreated adds the name from gCurrentUser, and the confirm button runs changePassword.
 * That method goes through fixed stages: compare the two new entries, check the old password,
 * write the new one, log, close. Each failing stage shows a message and returns with the window
 * still open.
 */
#include "access/ChangePasswordWindow.h"

#include "core/RightCheck.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/Passwords.h"
#include "core/Globals.h"
#include "core/SystemLog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

namespace {

QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

ChangePasswordWindow::ChangePasswordWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("修改登录密码"));
    resize(330, 240);

    auto* banner = new QLabel(QStringLiteral("修改状态"), this);
    banner->setStyleSheet(QStringLiteral("background:#2f6fb5; color:white; padding:8px; font-weight:bold;"));
    Label_提示 = new QLabel(QStringLiteral("操作员："), this);
    Edit_原密码 = passwordBox(this);
    Edit_新密码 = passwordBox(this);
    Edit_确认密码 = passwordBox(this);
    Button_确定 = new QPushButton(QStringLiteral("确定"), this);
    Button_取消 = new QPushButton(QStringLiteral("取消"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原密码："), Edit_原密码);
    form->addRow(QStringLiteral("新密码："), Edit_新密码);
    form->addRow(QStringLiteral("确认新密码："), Edit_确认密码);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_确定);
    buttons->addWidget(Button_取消);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(Label_提示);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(Button_确定, &QPushButton::clicked, this, &ChangePasswordWindow::changePassword);
    connect(Button_取消, &QPushButton::clicked, this, &QWidget::close);
}

void ChangePasswordWindow::onCreated()
{
    Label_提示->setText(QStringLiteral("操作员：") + gCurrentUser.用户.名称);
}

void OpenChangePasswordWindow()
{
    WindowLoader::loadModeless(ChangePasswordWindow::kWindowName, [] { return new ChangePasswordWindow; });
}

void ChangePasswordWindow::changePassword()
{
    // Compared first because it needs no database access. Two empty boxes count as equal here, so
    // an empty new password travels on to SetUserPassword.
    if (Edit_新密码->text() != Edit_确认密码->text()) {
        MessageBoxService::show(QStringLiteral("新密码两次输入不一致，请重新输入！"));
        return;
    }
    QString oldPassword = Edit_原密码->text();
    QString failure;
    // The second member is left empty: this action runs under the user's own number without naming
    // a right.
    const ActingUser acting{gCurrentUser.用户.编号, {}};
    if (!CheckUserPassword(gCurrentUser.用户.名称, oldPassword, nullptr, false, &failure)) {
        if (!failure.isEmpty())
            MessageBoxService::show(failure, MessageBoxService::Information);
        // A login taken away while the window was open is no wrong password.
        if (failure.isEmpty() && ActingUserRefusal(gConnection, acting) == kLoginWithdrawnText) {
            MessageBoxService::show(kLoginWithdrawnText);
            return;
        }
        MessageBoxService::show(QStringLiteral("修改失败，原密码不正确！"));
        return;
    }
    // The old password stays; the window stays open for another try.
    if (!SetUserPassword(gConnection, gCurrentUser.用户.编号, Edit_新密码->text(), &failure, acting)) {
        // The login can also be withdrawn between the password check and this write, so the same
        // text is tested again. It is shown alone, without the prefix that the other reasons get
        // below.
        if (failure == kLoginWithdrawnText) {
            MessageBoxService::show(kLoginWithdrawnText);
            return;
        }
        MessageBoxService::show(QStringLiteral("修改失败，密码没有改变：\r\n") + failure,
                                MessageBoxService::Information);
        return;
    }
    // Reached only once SetUserPassword has succeeded, so refused or failed attempts write no such
    // entry.
    WriteSystemLog(QStringLiteral("修改登录密码"));
    MessageBoxService::show(QStringLiteral("修改成功，请牢记新密码！"));
    close();
}

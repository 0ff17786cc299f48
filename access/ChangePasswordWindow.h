#pragma once

#include "platform/ui/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "修改登录密码": the logged-in user replaces the own password.
class ChangePasswordWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "ChangePasswordWindow";
    explicit ChangePasswordWindow(QWidget* parent = nullptr);

    QLabel* Label_提示;
    QLineEdit* Edit_原密码;
    QLineEdit* Edit_新密码;
    QLineEdit* Edit_确认密码;
    QPushButton* Button_确定;
    QPushButton* Button_取消;

    void changePassword();

protected:
    void onCreated() override;
};

// Opens the window modeless (one at a time).
void OpenChangePasswordWindow();

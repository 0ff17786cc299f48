#pragma once

#include "core/SettingsFile.h"
#include "platform/ui/Window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "用户登录": name, password and working mode; on success the session is
// filled (PerformLogin) and the window closes with result 1.
class LoginWindow : public Window {
    Q_OBJECT

public:
    explicit LoginWindow(QWidget* parent = nullptr);

    // Controls, named as in the window's template.
    QLabel* 图片框1;
    QCheckBox* 选择框1;
    QLabel* 透明标签1;
    QFrame* 外形框1;
    QLineEdit* Edit_用户名;
    QComboBox* CB_登录记录;
    QFrame* 外形框2;
    QLineEdit* Edit_密码;
    QLabel* Label_友情提示;
    QPushButton* 图形按钮1;
    QPushButton* 图形按钮2;

    void okCommand();
    void openNameHistory();
    void closeNameHistory();

protected:
    void onCreated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void loadBackground();

    ConfigDocument m_config;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// The one-byte key under which Login.dll's picture is masked (a setting).
int LoginPictureMaskKey();

// Shows the login modally; true when somebody logged in.
bool RunLoginWindow();

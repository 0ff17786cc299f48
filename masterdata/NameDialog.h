#pragma once

#include "core/RightCheck.h"
#include "platform/ui/Window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small modal dialog of the master data (380 x 250): a hint and one
// name box in a group box, "关闭" and the confirm button. The dictionary,
// company, department and warehouse dialogs are made from it.
class NameDialog : public Window {
    Q_OBJECT

public:
    NameDialog(const QString& title, const QString& hint, const QString& fieldLabel, const QString& confirmCaption,
               QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    QLabel* 标签1;
    QLabel* 标签2;
    QLineEdit* 编辑框1;
    QPushButton* 按钮2;  // "关闭"
    QPushButton* 按钮1;  // "确认添加" / "确认修改"

protected:
    // The confirm button's work.
    virtual void confirm() = 0;
    // Who stores, with the right the dialog was opened with (OpeningRight()
    // when it was made): checked again as the write runs.
    ActingUser acting() const;

private:
    QString m_openedWithRight;
};

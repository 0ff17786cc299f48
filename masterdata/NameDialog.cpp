/*
 * Lays out the shared name dialog and ties its confirm button to the `confirm()` of the derived
 * dialog. The right is taken at construction and later joined with the current user for the write.
 */
#include "masterdata/NameDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"

NameDialog::NameDialog(const QString& title, const QString& hint, const QString& fieldLabel,
                       const QString& confirmCaption, QWidget* parent)
    : Window(parent), m_openedWithRight(OpeningRight())
{
    setWindowTitle(title);
    setFixedSize(380, 250);
    分组框1 = new QGroupBox(this);
    分组框1->setGeometry(18, 24, 336, 144);
    标签1 = new QLabel(hint, 分组框1);
    标签1->setGeometry(26, 24, 290, 24);
    标签2 = new QLabel(fieldLabel, 分组框1);
    标签2->setGeometry(28, 62, 56, 16);
    编辑框1 = new QLineEdit(分组框1);
    编辑框1->setGeometry(88, 60, 176, 20);
    按钮2 = new QPushButton(QStringLiteral("关闭"), this);
    按钮2->setGeometry(176, 176, 80, 24);
    按钮1 = new QPushButton(confirmCaption, this);
    按钮1->setGeometry(264, 176, 80, 24);
    按钮1->setDefault(true);
    connect(按钮2, &QPushButton::clicked, this, &QWidget::close);
    // The virtual call is made at the click, when the derived dialog is complete, so its override
    // runs.
    connect(按钮1, &QPushButton::clicked, this, [this] { confirm(); });
}

ActingUser NameDialog::acting() const
{
    // The user is read at the call, the right is the one from opening.
    return ActingUser{gCurrentUser.用户.编号, m_openedWithRight};
}

/*
 * Builds the login window, fills it from the remembered settings and hands the typed texts to
 * PerformLogin. RunLoginWindow clears gLoginOk, shows the window modally and then judges the
 * outcome by gLoginOk, not by the window's own result. m_config is loaded in onCreated and later
 * passed to PerformLogin, so the remembered names shown and the ones saved come from the same
 * document. The name has two controls in the same place, a plain edit and a history box, which
 * openNameHistory and closeNameHistory swap.
 */
#include "shell/LoginWindow.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "shell/LoginSession.h"
#include "shell/StartupScript.h"

namespace {

// Stands in for the picture file and therefore also draws the captions of the two edits, for which
// the constructor makes no labels. The caption rows are tied to the frames placed there: the name
// caption is centred at y 176, its frame at 175; moving a frame means moving its caption here.
QPixmap builtInBackground()
{
    QPixmap picture(482, 322);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 322);
    gradient.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
    gradient.setColorAt(0.4, QColor(0xe8, 0xf1, 0xfb));
    gradient.setColorAt(1, QColor(0xc9, 0xdc, 0xf2));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont title(QStringLiteral("Noto Sans CJK SC"), 20, QFont::Bold);
    painter.setFont(title);
    painter.drawText(QRect(0, 30, 482, 60), Qt::AlignCenter, QStringLiteral("仓库管理系统"));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    painter.drawText(QRect(110, 166, 64, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("用户名："));
    painter.drawText(QRect(110, 200, 64, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("密  码："));
    return picture;
}

} // namespace

int LoginPictureMaskKey()
{
    // Text that is no number becomes 0 through toInt; the default 90 does not step in for it.
    return InstallationSetting(QStringLiteral("Login/PictureKey"), QStringLiteral("90")).toInt();
}

LoginWindow::LoginWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(482, 322);
    move(50, 50);

    // Parent of the other controls, directly or through a frame, so the picture lies behind them
    // and their positions count from its corner.
    图片框1 = new QLabel(this);
    图片框1->setGeometry(0, 0, 482, 322);
    选择框1 = new QCheckBox(图片框1);
    选择框1->setGeometry(177, 140, 16, 16);
    透明标签1 = new QLabel(QStringLiteral("登录仓库管理中心"), 图片框1);
    透明标签1->setGeometry(200, 138, 120, 18);
    外形框1 = new QFrame(图片框1);
    外形框1->setGeometry(177, 163, 182, 24);
    外形框1->setFrameShape(QFrame::Box);
    Edit_用户名 = new QLineEdit(外形框1);
    Edit_用户名->setGeometry(2, 1, 178, 22);
    Edit_用户名->setFrame(false);
    // Lies almost exactly over 外形框1 and stays hidden until the name edit is clicked. It is
    // editable so that a name not in the list can still be typed.
    CB_登录记录 = new QComboBox(图片框1);
    CB_登录记录->setGeometry(178, 164, 182, 24);
    CB_登录记录->setEditable(true);
    CB_登录记录->hide();
    外形框2 = new QFrame(图片框1);
    外形框2->setGeometry(177, 197, 182, 24);
    外形框2->setFrameShape(QFrame::Box);
    Edit_密码 = new QLineEdit(外形框2);
    Edit_密码->setGeometry(2, 1, 178, 22);
    Edit_密码->setFrame(false);
    Edit_密码->setEchoMode(QLineEdit::Password);
    Label_友情提示 = new QLabel(QStringLiteral("默认无密码,直接点确定,登录后注意修改。"), 图片框1);
    Label_友情提示->setGeometry(176, 221, 260, 16);
    Label_友情提示->hide();
    图形按钮1 = new QPushButton(QStringLiteral("确定"), 图片框1);
    图形按钮1->setGeometry(182, 240, 82, 30);
    图形按钮2 = new QPushButton(QStringLiteral("取消"), 图片框1);
    图形按钮2->setGeometry(272, 240, 82, 30);
    图片框1->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    connect(图形按钮1, &QPushButton::clicked, this, &LoginWindow::okCommand);
    connect(图形按钮2, &QPushButton::clicked, this, &QWidget::close);
    connect(Edit_密码, &QLineEdit::returnPressed, this, &LoginWindow::okCommand);
    // activated reports a choice by the user, not setCurrentIndex. With currentIndexChanged, the
    // preselection in openNameHistory could close the box as it opens.
    connect(CB_登录记录, qOverload<int>(&QComboBox::activated), this, [this] { closeNameHistory(); });
    Edit_用户名->installEventFilter(this);
    CB_登录记录->installEventFilter(this);
    图片框1->installEventFilter(this);
}

void LoginWindow::onCreated()
{
    QString failure;
    if (DefaultAccountHasNoPassword(&failure))
        Label_友情提示->show();
    // A failed check is reported, but the window goes on loading and login can still be tried.
    if (!failure.isEmpty())
        MessageBoxService::show(failure, MessageBoxService::Information);
    loadBackground();
    选择框1->setChecked(gMainMode == 1);
    // Must come before the names and Config/FixedCols are read, as both are taken from m_config.
    m_config.load(ConfigFilePath());
    const QStringList names = RememberedLoginNames(m_config);
    CB_登录记录->addItems(names);
    Edit_用户名->setText(names.isEmpty() ? QString() : names.last());
    if (!Edit_用户名->text().isEmpty())
        Edit_密码->setFocus();
    gFixedColumnsSetting = m_config.value(QStringLiteral("Config/FixedCols")).value_or(QString());
}

void LoginWindow::loadBackground()
{
    QFile file(ProgramFile(QStringLiteral("Login.dll")));
    QPixmap picture;
    if (file.open(QIODevice::ReadOnly))
        picture.loadFromData(MaskBytes(LoginPictureMaskKey(), file.readAll()));
    // A file that cannot be opened or decoded leaves the picture null and brings the drawn one.
    // scaled ignores the aspect ratio by default, so a 964x322 picture is squeezed to half its
    // width and fills the window exactly.
    图片框1->setPixmap(picture.isNull() ? builtInBackground() : picture.scaled(482, 322));
}

void LoginWindow::openNameHistory()
{
    if (CB_登录记录->count() == 0)
        return;
    外形框1->hide();
    Edit_用户名->setEnabled(false);
    CB_登录记录->show();
    CB_登录记录->setFocus();
    // The typed text goes in first, so a name that is not in the list survives; a listed one is
    // then also selected.
    CB_登录记录->setEditText(Edit_用户名->text());
    const int index = CB_登录记录->findText(Edit_用户名->text(), Qt::MatchExactly);
    if (index >= 0)
        CB_登录记录->setCurrentIndex(index);
}

void LoginWindow::closeNameHistory()
{
    // Both a choice and the loss of focus lead here. When the box is already hidden, a second call
    // must not write its old text over the name edit.
    if (!CB_登录记录->isVisible())
        return;
    外形框1->show();
    Edit_用户名->setEnabled(true);
    CB_登录记录->hide();
    Edit_用户名->setText(CB_登录记录->currentText());
    Edit_密码->setFocus();
}

void LoginWindow::okCommand()
{
    QString failure;
    // The braces fill LoginRequest by position: name, password, warehouseMode. Swapping the first
    // two would still compile.
    if (!PerformLogin({Edit_用户名->text(), Edit_密码->text(), 选择框1->isChecked()}, m_config, &failure)) {
        // A wrong password shows nothing; the typed texts stay.
        if (!failure.isEmpty())
            MessageBoxService::show(failure, MessageBoxService::Information);
        return;
    }
    setResult(1);
    close();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The press is not swallowed: the base class decides the return value. The drop-down list
    // takes the focus from the box when it opens, so a FocusOut with the list visible is ignored;
    // otherwise the box would vanish before a name could be picked.
    if (watched == Edit_用户名 && event->type() == QEvent::MouseButtonPress)
        openNameHistory();
    else if (watched == CB_登录记录 && event->type() == QEvent::FocusOut && !CB_登录记录->view()->isVisible())
        closeNameHistory();
    return Window::eventFilter(watched, event);
}

// The window is dragged by its background.
void LoginWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset is measured from the frame's corner because move places the frame. Pressing
        // at (130, 90) with the window at (50, 50) gives (80, 40); dragging to (200, 100) then
        // moves the window to (120, 60).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    Window::mousePressEvent(event);
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The held button is checked too, since releasing it does not reset m_dragging.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    Window::mouseMoveEvent(event);
}

bool RunLoginWindow()
{
    // Cleared first, so that closing the window without a login cannot pass for success through a
    // 1 left by an earlier one.
    gLoginOk = 0;
    WindowLoader::loadModal(new LoginWindow);
    return gLoginOk == 1;
}

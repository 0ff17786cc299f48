/*
 * Runs the dialog that picks a picture file, has it converted to JPEG and passes it to the opener.
 * The opener fills the three globals beforehand; onCreated reads mode and caption from them, and
 * onWillBeDestroyed resets them. Nothing is stored here: ConfirmAssetPicture delivers the result
 * through gPictureCallback, and what happens to it next is up to the receiver.
 */
#include "assets/AssetPictureWindow.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetEditorParts.h"
#include "masterdata/ColumnCaps.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxService.h"

PictureReceiver gPictureCallback;
int gPictureMode = 0;
QString gPictureCaption;

AssetPictureWindow::AssetPictureWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("添加图片"));
    resize(380, 170);
    分组框1 = new QGroupBox(this);
    标签1 = new QLabel(QStringLiteral("提示:为固定资产设置相关的图片信息"), 分组框1);
    标签2 = new QLabel(QStringLiteral("图片说明:"), 分组框1);
    Edit_图片说明 = new QLineEdit(分组框1);
    CapToColumn(Edit_图片说明, QStringLiteral("图片信息"), QStringLiteral("图片说明"));
    标签3 = new QLabel(QStringLiteral("图片路径:"), 分组框1);
    Edit_图片路径 = new QLineEdit(分组框1);
    Button_选择图片 = new QPushButton(QStringLiteral("..."), 分组框1);
    auto* grid = new QGridLayout(分组框1);
    grid->addWidget(标签1, 0, 0, 1, 3);
    grid->addWidget(标签2, 1, 0);
    grid->addWidget(Edit_图片说明, 1, 1, 1, 2);
    grid->addWidget(标签3, 2, 0);
    grid->addWidget(Edit_图片路径, 2, 1);
    grid->addWidget(Button_选择图片, 2, 2);
    按钮1 = new QPushButton(QStringLiteral("确认添加"), this);
    按钮2 = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(按钮1);
    buttons->addWidget(按钮2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(分组框1);
    layout->addLayout(buttons);
    connect(Button_选择图片, &QPushButton::clicked, this, [this] { ChoosePictureFile(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { ConfirmAssetPicture(); });
    connect(按钮2, &QPushButton::clicked, this, &QWidget::close);
}

void AssetPictureWindow::onCreated()
{
    // Mode 1 gives the texts for adding; any other value, 0 included, gives those for modifying.
    // Both replace the texts set in the constructor.
    const bool adding = gPictureMode == 1;
    setWindowTitle(adding ? QStringLiteral("添加资产图片") : QStringLiteral("修改资产图片"));
    按钮1->setText(adding ? QStringLiteral("确认添加") : QStringLiteral("确认修改"));
    Edit_图片说明->setText(gPictureCaption);
}

void AssetPictureWindow::onWillBeDestroyed()
{
    gPictureCaption.clear();
    gPictureCallback = nullptr;
    gPictureMode = 0;
}

void AssetPictureWindow::ChoosePictureFile()
{
    const QString path = FileDialog::openFile({}, QStringLiteral("图片文件 (*.jpg *.gif *.bmp *.png)"));
    // An empty path, as after a cancelled dialog, keeps what the box already holds.
    if (!path.isEmpty())
        Edit_图片路径->setText(path);
}

void AssetPictureWindow::ConfirmAssetPicture()
{
    if (!MessageBoxService::ask(QStringLiteral("请确认操作,是否继续执行?")))
        return;
    QByteArray bytes;
    QFile file(Edit_图片路径->text());
    // With an empty path or a file that does not open, bytes stays empty and still goes to the
    // conversion below. A conversion that returns false leaves the window open for another choice.
    if (!Edit_图片路径->text().isEmpty() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QByteArray jpeg;
    if (!ConvertPicture(bytes, 2, &jpeg)) {
        MessageBoxService::show(QStringLiteral("图片转存失败,请重新选择图片!"), MessageBoxService::Warning);
        return;
    }
    // Runs before close(), because closing resets the callback and the mode. Calling an empty
    // std::function would throw, hence the test.
    if (gPictureCallback)
        gPictureCallback(jpeg, Edit_图片说明->text(), gPictureMode);
    close();
}

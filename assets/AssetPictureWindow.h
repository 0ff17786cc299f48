#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "platform/ui/Window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Opener parameters of the picture dialog; reset when it closes.
// The receiver gets the JPEG bytes, the caption as typed and the mode.
using PictureReceiver = std::function<void(const QByteArray& jpeg, const QString& caption, int mode)>;
extern PictureReceiver gPictureCallback;
extern int gPictureMode;  // 1 adds a picture, 0 replaces the selected one
extern QString gPictureCaption;

// "添加资产图片" / "修改资产图片": reads a picture file and hands it on as JPEG.
class AssetPictureWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetPictureWindow";

    explicit AssetPictureWindow(QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    QLabel* 标签1;
    QLabel* 标签2;
    QLineEdit* Edit_图片说明;
    QLabel* 标签3;
    QLineEdit* Edit_图片路径;
    QPushButton* Button_选择图片;
    QPushButton* 按钮1;  // 确认添加 / 确认修改
    QPushButton* 按钮2;  // 关闭

    void ChoosePictureFile();
    void ConfirmAssetPicture();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
};

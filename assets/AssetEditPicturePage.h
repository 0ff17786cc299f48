#pragma once

#include <QWidget>

#include "core/ImageList.h"

class QListWidget;
class QPushButton;

// The 图片信息 page of the asset editor: the asset's pictures; additions,
// replacements and deletions wait in gAssetPictureChanges for the save.
class AssetEditPicturePage : public QWidget {
    Q_OBJECT

public:
    explicit AssetEditPicturePage(QWidget* parent = nullptr);

    QListWidget* 超级列表框_图片信息;
    QPushButton* 超级按钮12;  // 增加
    QPushButton* 超级按钮9;   // 修改
    QPushButton* 超级按钮11;  // 删除

    void LoadAssetPictureList(const QString& assetNo);
    void AddAssetPicture();
    void ModifyAssetPicture();
    void DeleteAssetPicture();
    void StorePendingPicture(const QByteArray& jpeg, const QString& caption, int mode);
    void Clear();
    void Close();

private:
    ImageList m_images;
};

#pragma once

#include <QWidget>

#include "core/ImageList.h"

class QListWidget;
class QPushButton;

// The 文档管理 page of the asset editor: the asset's documents; files chosen
// to add or replace one, and deletions, wait in gAssetDocumentChanges for
// the save, which reads the files.
class AssetEditDocumentPage : public QWidget {
    Q_OBJECT

public:
    explicit AssetEditDocumentPage(QWidget* parent = nullptr);

    QListWidget* 超级列表框_文档信息;
    QPushButton* 超级按钮16;  // 增加
    QPushButton* 超级按钮13;  // 修改
    QPushButton* 超级按钮15;  // 删除

    void LoadAssetDocumentList(const QString& assetNo);
    void AddAssetDocument();
    void ModifyAssetDocument();
    void DeleteAssetDocumentItem();
    void Clear();
    void Close();

private:
    ImageList m_icons;
};

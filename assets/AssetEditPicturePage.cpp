/*
 * Shows an asset's pictures as an icon list and collects changes to them without writing to the
 * database. Each list item carries its picture number, which links it to an entry in the global
 * gAssetPictureChanges. Adding and modifying open the picture window, which answers through a
 * global callback into StorePendingPicture. That method and DeleteAssetPicture update the list at
 * once and merge repeated changes to a picture where they can.
 */
#include "assets/AssetEditPicturePage.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "assets/AssetEditorParts.h"
#include "assets/AssetPictureWindow.h"
#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

AssetEditPicturePage::AssetEditPicturePage(QWidget* parent)
    : QWidget(parent)
{
    const IconListParts parts = AddIconListParts(this);
    超级列表框_图片信息 = parts.list;
    超级按钮12 = parts.add;
    超级按钮9 = parts.modify;
    超级按钮11 = parts.remove;

    connect(超级按钮12, &QPushButton::clicked, this, [this] { AddAssetPicture(); });
    connect(超级按钮9, &QPushButton::clicked, this, [this] { ModifyAssetPicture(); });
    connect(超级按钮11, &QPushButton::clicked, this, [this] { DeleteAssetPicture(); });
    // A double click shows the picture by its number; without a number nothing opens.
    connect(超级列表框_图片信息, &QListWidget::itemDoubleClicked, this, [this] {
        const QString number = CurrentItemNumber(超级列表框_图片信息);
        if (!number.isEmpty())
            ShowAssetPicture(number);
    });
}

void AssetEditPicturePage::LoadAssetPictureList(const QString& assetNo)
{
    m_images.Attach(超级列表框_图片信息, 100, 100);
    const AssetStatement statement = PictureListStatement(assetNo);
    Recordset pictures(&gConnection);
    // If the query fails, the list keeps what it showed before.
    if (!pictures.open(statement.sql, statement.params))
        return;
    超级列表框_图片信息->clear();
    m_images.RemoveAll();
    for (pictures.moveFirst(); !pictures.eof(); pictures.moveNext()) {
        const int image = m_images.AddPicture(pictures.field(QStringLiteral("图片数据")).toByteArray());
        auto* item = new QListWidgetItem(m_images.icon(image), pictures.text(QStringLiteral("图片说明")));
        // The picture number is the key by which later replacements and deletions find their
        // pending entry.
        item->setData(Qt::UserRole, pictures.text(QStringLiteral("图片编号")));
        超级列表框_图片信息->addItem(item);
    }
}

void AssetEditPicturePage::AddAssetPicture()
{
    QPointer<AssetEditPicturePage> self(this);
    gPictureCallback = [self](const QByteArray& jpeg, const QString& caption, int mode) {
        if (self)
            self->StorePendingPicture(jpeg, caption, mode);
    };
    // Mode 1 asks for a new picture and 0 for a replacement; StorePendingPicture branches on the
    // same values.
    gPictureMode = 1;
    WindowLoader::loadModal(new AssetPictureWindow, window());
}

void AssetEditPicturePage::ModifyAssetPicture()
{
    const QListWidgetItem* item = 超级列表框_图片信息->currentItem();
    if (!item) {
        MessageBoxService::show(QStringLiteral("请先选中需要修改的图片!"), MessageBoxService::Information);
        return;
    }
    QPointer<AssetEditPicturePage> self(this);
    gPictureCallback = [self](const QByteArray& jpeg, const QString& caption, int mode) {
        if (self)
            self->StorePendingPicture(jpeg, caption, mode);
    };
    gPictureMode = 0;
    gPictureCaption = item->text();
    WindowLoader::loadModal(new AssetPictureWindow, window());
}

void AssetEditPicturePage::StorePendingPicture(const QByteArray& jpeg, const QString& caption, int mode)
{
    m_images.Attach(超级列表框_图片信息, 100, 100);
    const int image = m_images.AddPicture(jpeg);
    if (mode == 1) {
        const QString number = NewPictureNumber();
        // No number means that the picture cannot be keyed, so neither the list nor the pending
        // changes get an entry.
        if (number.isEmpty()) {
            MessageBoxService::show(gConnection.errorText(), MessageBoxService::Warning);
            return;
        }
        gAssetPictureChanges.append({jpeg, caption, number, ASSET_CHANGE_ADDED});
        auto* item = new QListWidgetItem(m_images.icon(image), caption);
        item->setData(Qt::UserRole, number);
        超级列表框_图片信息->addItem(item);
        return;
    }
    QListWidgetItem* item = 超级列表框_图片信息->currentItem();
    if (!item)
        return;
    const QString number = item->data(Qt::UserRole).toString();
    item->setIcon(m_images.icon(image));
    item->setText(caption);
    // An earlier pending entry is updated and keeps its state. A picture added and then replaced
    // before saving therefore stays one ADDED entry with the newer data.
    for (PictureChange& change : gAssetPictureChanges)
        if (change.图片编号 == number && change.state != ASSET_CHANGE_DELETED) {
            change.图片数据 = jpeg;
            change.图片说明 = caption;
            return;
        }
    gAssetPictureChanges.append({jpeg, caption, number, ASSET_CHANGE_REPLACED});
}

void AssetEditPicturePage::DeleteAssetPicture()
{
    QListWidgetItem* item = 超级列表框_图片信息->currentItem();
    if (!MessageBoxService::ask(QStringLiteral("是否删除选中的图片?")) || !item)
        return;
    // Read before the item is deleted, since the number lives in the item.
    const QString number = item->data(Qt::UserRole).toString();
    delete item;
    // A picture added since the last save is simply dropped from the pending changes; only other
    // pictures need a DELETED entry.
    for (qsizetype i = 0; i < gAssetPictureChanges.size(); ++i)
        if (gAssetPictureChanges[i].图片编号 == number && gAssetPictureChanges[i].state == ASSET_CHANGE_ADDED) {
            gAssetPictureChanges.removeAt(i);
            return;
        }
    gAssetPictureChanges.append({{}, {}, number, ASSET_CHANGE_DELETED});
}

// Empties the visible list only; the window clears the pending changes itself.
void AssetEditPicturePage::Clear()
{
    超级列表框_图片信息->clear();
}

void AssetEditPicturePage::Close()
{
    m_images.Destroy();
}

/*
 * Shows an asset's documents as a list and notes additions, replacements and deletions in the
 * global gAssetDocumentChanges instead of carrying them out. Each item keeps its document number
 * under Qt::UserRole, which ties it to its entries there. LoadAssetDocumentList fills the list
 * from the database, and the buttons then update the list and the pending changes together.
 * Loading or clearing the list does not empty the pending changes.
 */
#include "assets/AssetEditDocumentPage.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include "assets/AssetEditorParts.h"
#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// A chosen file, or empty after telling why it cannot be taken.
QString chooseDocument()
{
    const QString path = FileDialog::openFile();
    if (path.isEmpty())
        return {};
    // The limit itself is excluded: a file of exactly kAssetDocumentLimit bytes is refused.
    if (QFileInfo(path).size() >= kAssetDocumentLimit) {
        MessageBoxService::show(QStringLiteral("为了利于数据传输保存,请不要添加大于5M的文件!!"),
                                MessageBoxService::Information);
        return {};
    }
    return path;
}

} // namespace

AssetEditDocumentPage::AssetEditDocumentPage(QWidget* parent)
    : QWidget(parent)
{
    const IconListParts parts = AddIconListParts(this);
    超级列表框_文档信息 = parts.list;
    超级按钮16 = parts.add;
    超级按钮13 = parts.modify;
    超级按钮15 = parts.remove;

    connect(超级按钮16, &QPushButton::clicked, this, [this] { AddAssetDocument(); });
    connect(超级按钮13, &QPushButton::clicked, this, [this] { ModifyAssetDocument(); });
    connect(超级按钮15, &QPushButton::clicked, this, [this] { DeleteAssetDocumentItem(); });
    connect(超级列表框_文档信息, &QListWidget::itemDoubleClicked, this, [this] {
        const QString number = CurrentItemNumber(超级列表框_文档信息);
        if (!number.isEmpty())
            OpenAssetDocument(number);
    });
}

void AssetEditDocumentPage::LoadAssetDocumentList(const QString& assetNo)
{
    // Repeated when a document is added or modified, since either can happen before a list has
    // been loaded.
    m_icons.Attach(超级列表框_文档信息, 32, 32);
    const AssetStatement statement = DocumentListStatement(assetNo);
    Recordset documents(&gConnection);
    // Checked before the list is cleared, so a failed query leaves the items shown so far.
    if (!documents.open(statement.sql, statement.params))
        return;
    超级列表框_文档信息->clear();
    m_icons.RemoveAll();
    for (documents.moveFirst(); !documents.eof(); documents.moveNext()) {
        const QString name = documents.text(QStringLiteral("名称"));
        auto* item = new QListWidgetItem(m_icons.icon(m_icons.AddFileTypeIcon(name)), name);
        item->setData(Qt::UserRole, documents.text(QStringLiteral("编号")));
        超级列表框_文档信息->addItem(item);
    }
}

void AssetEditDocumentPage::AddAssetDocument()
{
    const QString path = chooseDocument();
    if (path.isEmpty())
        return;
    const QString name = DocumentNameOfPath(path);
    m_icons.Attach(超级列表框_文档信息, 32, 32);
    const int icon = m_icons.AddFileTypeIcon(name);
    const QString number = NewDocumentNumber();
    // Without a number the document could not be tied to a change entry, so the method stops
    // before the list or the pending changes are touched.
    if (number.isEmpty()) {
        MessageBoxService::show(gConnection.errorText(), MessageBoxService::Warning);
        return;
    }
    gAssetDocumentChanges.append({number, name, path, ASSET_CHANGE_ADDED});
    auto* item = new QListWidgetItem(m_icons.icon(icon), name);
    item->setData(Qt::UserRole, number);
    超级列表框_文档信息->addItem(item);
}

void AssetEditDocumentPage::ModifyAssetDocument()
{
    QListWidgetItem* item = 超级列表框_文档信息->currentItem();
    if (!item) {
        MessageBoxService::show(QStringLiteral("请先选中需要修改的文档!"), MessageBoxService::Information);
        return;
    }
    const QString path = chooseDocument();
    if (path.isEmpty())
        return;
    const QString name = DocumentNameOfPath(path);
    m_icons.Attach(超级列表框_文档信息, 32, 32);
    const QString number = item->data(Qt::UserRole).toString();
    item->setIcon(m_icons.icon(m_icons.AddFileTypeIcon(name)));
    item->setText(name);
    // A pending entry is updated in place and keeps its state. A document added as a.pdf and then
    // changed to b.pdf leaves one entry, still ASSET_CHANGE_ADDED, with the path of b.pdf.
    for (DocumentChange& change : gAssetDocumentChanges)
        if (change.编号 == number && change.state != ASSET_CHANGE_DELETED) {
            change.path = path;
            change.名称 = name;
            return;
        }
    // Reached only when the document has no pending entry, as with one that came from the
    // database.
    gAssetDocumentChanges.append({number, name, path, ASSET_CHANGE_REPLACED});
}

void AssetEditDocumentPage::DeleteAssetDocumentItem()
{
    QListWidgetItem* item = 超级列表框_文档信息->currentItem();
    if (!MessageBoxService::ask(QStringLiteral("是否删除选中的文档?")) || !item)
        return;
    // Read before the delete, which frees the item and also takes it out of the list.
    const QString number = item->data(Qt::UserRole).toString();
    delete item;
    // Earlier entries are kept: a document added and then deleted leaves an ASSET_CHANGE_ADDED
    // entry followed by an ASSET_CHANGE_DELETED one with the same number.
    gAssetDocumentChanges.append({number, {}, {}, ASSET_CHANGE_DELETED});
}

void AssetEditDocumentPage::Clear()
{
    超级列表框_文档信息->clear();
}

void AssetEditDocumentPage::Close()
{
    m_icons.Destroy();
}

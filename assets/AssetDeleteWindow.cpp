/*
 * Shows one asset and deletes it once the user confirms. The window takes its own copy of the
 * chosen asset when it is built, fills its fields once created, and passes that copy to
 * DeleteAsset on the button click. DeleteAsset asks, deletes, reports a failure and gives its
 * callback the outcome, through which the window drops the list row and closes.
 */
#include "assets/AssetDeleteWindow.h"

#include <QLineEdit>

#include "assets/AssetOperations.h"
#include "core/Globals.h"
#include "core/WriteResult.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"

AssetDeleteWindow::AssetDeleteWindow(QWidget* parent)
    : AssetSheetWindow(QStringLiteral("删除固定资产"), QStringLiteral("将要删除的固定资产信息"), 480, 339, parent),
      m_asset(gDeletionAsset)
{
    Edit_申请人 = new QLineEdit(外形框2);
    Edit_申请人->setReadOnly(true);
    Edit_备注 = new QLineEdit(外形框2);
    addInput(QStringLiteral("操作人员"), Edit_申请人);
    addInput(QStringLiteral("删除原因"), Edit_备注);
    Button_删除 = addActionButton(QStringLiteral("删除"));
    connect(Button_删除, &QAbstractButton::clicked, this, [this] {
        DeleteAsset(m_asset, gCurrentUser.用户.名称, Edit_备注->text(), Edit_资产名称->text(),
                    [this](int flag) { OnAssetDeleted(flag); }, ActingUser{gCurrentUser.用户.编号, m_openedWithRight});
    });
}

void AssetDeleteWindow::onCreated()
{
    // Without an asset number there is nothing to show or delete, so the window closes before the
    // base class's onCreated runs.
    if (m_asset.资产编号.isEmpty()) {
        forceClose();
        return;
    }
    AssetSheetWindow::onCreated();
    showAsset(m_asset.资产编号);
    Edit_申请人->setText(gCurrentUser.用户.名称);
}

void AssetDeleteWindow::OnAssetDeleted(int flag)
{
    // After a failure the window stays open with the typed reason, so the user can try again.
    if (flag != 1)
        return;
    // By number: the row index taken at opening may no longer be that asset's.
    RemoveAssetRow(m_asset.资产编号);
    close();
}

void DeleteAsset(const SelectedAsset& asset, const QString& operatorName, const QString& reason,
                 const QString& logName, const std::function<void(int)>& done, const std::optional<ActingUser>& acting)
{
    if (!MessageBoxService::ask(QStringLiteral("将删除固定资产:") + asset.资产名称 + QStringLiteral(",是否继续?")))
        return;
    const EndResult result = DeleteAssetRow(gConnection, asset, operatorName, reason, logName, acting);
    // The connection's error text is added just for NotAllowed and LogFailed.
    if (result != EndResult::Done)
        MessageBoxService::show(result == EndResult::NotAllowed || result == EndResult::LogFailed
                                    ? WithReason(DeletionResultText(result), gConnection.errorText())
                                    : DeletionResultText(result));
    if (done)
        done(result == EndResult::Done ? 1 : 0);
}

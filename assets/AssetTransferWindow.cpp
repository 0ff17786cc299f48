/*
 * Lets the user choose a new user, department and place for one asset and stores the transfer.
 * OpenAssetTransfer puts the asset number into a global that the constructor copies; on first
 * activation the lists are filled and the asset is loaded. The loaded record is kept in m_loaded,
 * and its old codes go back with the save so that a placement changed meanwhile is noticed. Names
 * shown in the boxes go to the transfer log, while the codes in their tags and list data go to the
 * asset.
 */
#include "assets/AssetTransferWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "access/EmployeePicker.h"
#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "core/WriteResult.h"
#include "core/ListFilling.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "platform/text/Width.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

AssetTransferWindow::AssetTransferWindow(QWidget* parent)
    : AssetDetailWindow(QStringLiteral("资产转移"), QStringLiteral("保存"), parent), m_assetNo(gTransferAssetNo)
{
    Edit_使用人员 = ReadOnlyEdit(外形框4);
    CB_存放地点 = new QComboBox(外形框4);
    CB_存放地点->setEnabled(false);
    Edit_使用部门 = ReadOnlyEdit(外形框4);
    CB_使用情况 = new QComboBox(外形框4);
    CB_使用情况->setEnabled(false);
    Edit_转交人员 = new QLineEdit(外形框4);
    // The receiver can also be typed, so the box is capped to the log column that stores the name.
    CapToColumn(Edit_转交人员, QStringLiteral("转移日志"), QStringLiteral("接收人员"));
    Button_选择人员 = new QPushButton(QStringLiteral("..."), 外形框4);
    Edit_转入部门 = ReadOnlyEdit(外形框4);
    Button_选择部门1 = new QPushButton(QStringLiteral("..."), 外形框4);
    CB_转入地点 = new QComboBox(外形框4);
    auto* transferDate = new DateBox(QDate::currentDate(), 外形框4);
    transferDate->setCaption(QStringLiteral("转移日期"));
    日期框1 = transferDate;
    日期框1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addField(QStringLiteral("使用人员"), Edit_使用人员);
    addField(QStringLiteral("存放地点"), CB_存放地点);
    addField(QStringLiteral("移出部门"), Edit_使用部门);
    addField(QStringLiteral("使用情况"), CB_使用情况);
    addField(QStringLiteral("转交人员"), Edit_转交人员);
    addField({}, Button_选择人员);
    addField(QStringLiteral("转入部门"), Edit_转入部门);
    addField({}, Button_选择部门1);
    addField(QStringLiteral("存放地点"), CB_转入地点);
    addField(QStringLiteral("转移日期"), 日期框1);
    addRemarkRow();

    // The pick callbacks are globals and can outlive this window. The guarded pointer turns null
    // when the window is destroyed, so a late pick does nothing.
    QPointer<AssetTransferWindow> self(this);
    connect(Button_选择人员, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnReceiverPicked(pick);
        };
        PickEmployee();
    });
    // Both buttons open the same picker; which of the two callbacks is set decides whether a
    // person or a department comes back.
    connect(Button_选择部门1, &QPushButton::clicked, this, [self] {
        gEmployeePickCallbackAlt = [self](const OrgUnitPick& pick) {
            if (self)
                self->OnDepartmentPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_保存, &QAbstractButton::clicked, this, [this] { SaveAssetTransfer(); });
}

void AssetTransferWindow::onFirstActivated()
{
    AssetDetailWindow::onFirstActivated();
    // The lists must be filled before LoadAsset, because showOwnFields selects the asset's place
    // and condition among their items.
    FillComboFromTable(CB_存放地点, QStringLiteral("仓库信息"));
    FillComboFromTable(CB_转入地点, QStringLiteral("仓库信息"));
    FillComboFromTable(CB_使用情况, QStringLiteral("使用情况"));
    LoadAsset(m_assetNo);
}

void AssetTransferWindow::onWillBeDestroyed()
{
    AssetDetailWindow::onWillBeDestroyed();
    // m_assetNo is a copy, so clearing the global does not affect the asset a window saves.
    gTransferAssetNo.clear();
}

bool AssetTransferWindow::LoadAsset(const QString& assetNo)
{
    return showAsset(assetNo);
}

void AssetTransferWindow::showOwnFields(const AssetDetail& asset)
{
    m_loaded = asset;
    Edit_使用人员->setText(asset.使用人名称);
    SetBoxTag(Edit_使用人员, asset.使用人编号);
    // List items are matched by number; an empty code converts to 0.
    FindListItemByData(CB_存放地点, asset.存放地点编号.toLongLong());
    Edit_使用部门->setText(asset.使用部门名称);
    SetBoxTag(Edit_使用部门, asset.使用部门编号);
    FindListItemByData(CB_使用情况, asset.使用情况编号.toLongLong());
}

void AssetTransferWindow::OnReceiverPicked(const EmployeePick& pick)
{
    PutPickedEmployee(Edit_转交人员, Edit_转入部门, pick);
}

void AssetTransferWindow::OnDepartmentPicked(const OrgUnitPick& pick)
{
    // Choosing a different department clears a receiver picked earlier, so the person has to be
    // chosen after the department or together with it.
    PutPickedDepartment(Edit_转交人员, Edit_转入部门, pick);
}

bool AssetTransferWindow::SaveAssetTransfer()
{
    if (!CheckDateBoxes(this))
        return false;
    AssetTransfer t;
    t.资产编号 = m_assetNo;
    // The old codes come from the loaded record, not from a fresh read: the update compares them
    // with the row as it is now.
    t.原使用人编号 = m_loaded.使用人编号;
    t.原使用部门编号 = m_loaded.使用部门编号;
    t.原存放地点编号 = m_loaded.存放地点编号;
    t.接收人员编号 = BoxTag(Edit_转交人员);
    t.转入部门编号 = BoxTag(Edit_转入部门);
    // An index below 0 means no place is chosen, which is passed on as an empty code.
    t.转入地点编号 = CB_转入地点->currentIndex() < 0 ? QString() : CB_转入地点->currentData().toString();
    t.原使用人 = Edit_使用人员->text();
    t.接收人员 = Edit_转交人员->text();
    t.原存放地点 = CB_存放地点->currentText();
    t.现存放地点 = CB_转入地点->currentText();
    t.原使用部门 = Edit_使用部门->text();
    t.现使用部门 = Edit_转入部门->text();
    t.使用情况 = CB_使用情况->currentText();
    t.操作人员 = gCurrentUser.用户.名称;
    t.备注 = TrimBlanks(Edit_备注->text());
    // The leading :: is needed because the member of the same name hides the free function. Right
    // "20" was required on opening and is passed again for the check inside the transaction.
    const TransferResult result =
        ::SaveAssetTransfer(gConnection, t, ActingUser{gCurrentUser.用户.编号, QStringLiteral("20")});
    if (result != TransferResult::Done) {
        // UpdateFailed gets no reason, since an update that matched no row need not have set an
        // error. On any failure the window stays open with its input.
        MessageBoxService::show(result == TransferResult::NotAllowed || result == TransferResult::LogFailed
                                    ? WithReason(TransferResultText(result), gConnection.errorText())
                                    : TransferResultText(result));
        return false;
    }
    // Reached only after the commit, so the list query reads the new placement and the system log
    // records completed transfers only.
    gReuseAssetTreeNode = true;
    QueryAssetList();
    WriteSystemLog(QStringLiteral("转移固定资产:") + Edit_资产名称->text());
    MessageBoxService::show(TransferResultText(result));
    close();
    return true;
}

void OpenAssetTransfer()
{
    if (!RequireRight(QStringLiteral("20")))
        return;
    // An open window is found before the current row is read, so selecting another asset does not
    // change what that window saves.
    if (Window* open = WindowLoader::findOpen(AssetTransferWindow::kWindowName)) {
        open->raise();
        open->activateWindow();
        return;
    }
    const SelectedAsset asset = GetCurrentAssetRow();
    if (asset.资产编号.isEmpty())
        return;
    // Must precede the construction below, which reads it.
    gTransferAssetNo = asset.资产编号;
    WindowLoader::loadModeless(new AssetTransferWindow);
}

/*
 * Registers a repair for one asset, whose number the opener leaves in gRepairAssetNo. The
 * constructor copies that number and builds the input rows, onCreated shows the asset, and
 * SaveAssetRepair checks the input, asks for confirmation and passes a filled AssetRepair to the
 * free function of the same name. The applicant arrives separately, through the global employee
 * picker callback.
 */
#include "assets/AssetRepairWindow.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "access/EmployeePicker.h"
#include "assets/AssetOperations.h"
#include "assets/AssetWindowParts.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "platform/text/TypedNumber.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "assets/AssetMainWindow.h"
#include "core/Globals.h"
#include "core/WriteResult.h"
#include "core/SystemLog.h"

AssetRepairWindow::AssetRepairWindow(QWidget* parent)
    : AssetSheetWindow(QStringLiteral("固定资产维修"), QStringLiteral("需要维修的固定资产"), 475, 403, parent),
      m_assetNo(gRepairAssetNo)
{
    日期框1 = AssetDateBox(外形框2);
    // The member is declared as QDateEdit, so setCaption needs the cast. It holds only as long as
    // AssetDateBox creates a DateBox.
    static_cast<DateBox*>(日期框1)->setCaption(QStringLiteral("修理日期"));
    Edit_申请人 = new QLineEdit(外形框2);
    Button_选择人员 = new QPushButton(QStringLiteral("..."), 外形框2);
    Edit_修理原因 = new QLineEdit(外形框2);
    Edit_修理费用 = new QLineEdit(外形框2);
    Edit_修理描述 = new QLineEdit(外形框2);
    Edit_备注 = new QLineEdit(外形框2);
    CapToColumn(Edit_修理原因, QStringLiteral("维修信息"), QStringLiteral("修理原因"));
    addInput(QStringLiteral("修理日期"), 日期框1);
    addInput(QStringLiteral("申请人"), Edit_申请人, Button_选择人员);
    addInput(QStringLiteral("修理原因"), Edit_修理原因);
    addInput(QStringLiteral("修理费用"), Edit_修理费用);
    addInput(QStringLiteral("修理描述"), Edit_修理描述);
    addInput(QStringLiteral("备    注"), Edit_备注);
    Button_保存 = addActionButton(QStringLiteral("保存"));

    // The pick callback is stored in a global and can outlive this window. The QPointer turns null
    // when the window is destroyed, so a late pick is dropped instead of reaching a deleted
    // object.
    QPointer<AssetRepairWindow> self(this);
    connect(Button_选择人员, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnApplicantPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_保存, &QAbstractButton::clicked, this, [this] { SaveAssetRepair(); });
}

void AssetRepairWindow::onCreated()
{
    // Without an asset number there is nothing to repair, so the window closes before the base
    // class setup and showAsset run.
    if (m_assetNo.isEmpty()) {
        forceClose();
        return;
    }
    AssetSheetWindow::onCreated();
    showAsset(m_assetNo);
}

void AssetRepairWindow::onWillBeDestroyed()
{
    gRepairAssetNo.clear();
}

// The box shows the name while its tag carries the employee number; SaveAssetRepair stores the
// tag, so both have to be set together.
void AssetRepairWindow::OnApplicantPicked(const EmployeePick& pick)
{
    Edit_申请人->setText(pick.名称);
    SetBoxTag(Edit_申请人, pick.编号);
}

bool AssetRepairWindow::SaveAssetRepair()
{
    if (!CheckDateBoxes(this))
        return false;
    // Said before the question, and why: the save would refuse it.
    if (const TypedAmount cost = ReadTypedAmount(QStringLiteral("修理费用"), Edit_修理费用->text()); !cost.ok()) {
        MessageBoxService::show(cost.fault, MessageBoxService::Warning);
        return false;
    }
    if (!MessageBoxService::ask(QStringLiteral("是否确定本次维修信息？")))
        return false;
    AssetRepair r;
    r.资产编号 = m_assetNo;
    r.修理日期 = 日期框1->date();
    r.修理原因 = Edit_修理原因->text();
    r.修理费用 = Edit_修理费用->text();
    r.修理描述 = Edit_修理描述->text();
    // A name typed by hand names nobody: only a picked applicant is stored.
    r.申请人 = BoxTag(Edit_申请人);
    r.备注 = Edit_备注->text();
    r.部门编号 = BoxTag(Edit_使用部门);
    // The leading :: is needed, since the member function of the same name hides the free one. On
    // failure the window stays open with the input intact, and the database's error text is added
    // to the message.
    if (!::SaveAssetRepair(gConnection, r, ActingUser{gCurrentUser.用户.编号, QStringLiteral("18")})) {
        MessageBoxService::show(WithReason(QStringLiteral("保存失败！"), gConnection.errorText()), MessageBoxService::Warning);
        return false;
    }
    WriteSystemLog(QStringLiteral("维修固定资产:") + Edit_资产名称->text());
    MessageBoxService::show(QStringLiteral("维修信息保存成功。"));
    close();
    return true;
}

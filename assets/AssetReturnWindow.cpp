/*
 * Shows one loan with its asset and records a return against it. The loan number is copied from
 * gReturnLoanNo at construction, and LoadLoan fills the boxes on first activation. SaveAssetReturn
 * then collects the editable boxes into an AssetReturn, and the result code of the free function
 * decides which message appears and whether the window closes. Both people can be typed or chosen
 * through the shared employee picker.
 */
#include "assets/AssetReturnWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "access/EmployeePicker.h"
#include "assets/AssetWindowParts.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "assets/AssetOperations.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "core/Globals.h"
#include "core/SystemLog.h"

namespace {

// Looked up by loan number, not asset number. Because the joins are inner, a loan whose asset or
// goods record is absent yields no row, and LoadLoan then returns false.
const char* const kSelectLoan =
    "SELECT 固定资产.资产编号, 商品信息.名称 AS 资产名称, 固定资产.资产规格, 商品信息.单位, 固定资产.资产数量, "
    "固定资产.资产单价, 固定资产.资产总价, 固定资产.供应商, 固定资产.出厂日期, 固定资产.过保日期, "
    "资产借还信息.借出人, 资产借还信息.借出部门, 资产借还信息.借出日期, 资产借还信息.借用数量, "
    "资产借还信息.已还数量, 资产借还信息.借出备注, 资产借还信息.拟还日期, 资产借还信息.借用人 "
    "FROM 资产借还信息 INNER JOIN 固定资产 ON 资产借还信息.资产编号 = 固定资产.资产编号 "
    "INNER JOIN 商品信息 ON 固定资产.物品编号 = 商品信息.编号 WHERE 资产借还信息.编号 = ?";

QString dayText(const Recordset& rs, const char* field)
{
    return AssetDayText(rs.field(QString::fromUtf8(field)));
}

} // namespace

AssetReturnWindow::AssetReturnWindow(QWidget* parent)
    : AssetDetailWindow(QStringLiteral("归还资产"), QStringLiteral("保存"), parent), m_loanNo(gReturnLoanNo)
{
    Edit_借出人员 = ReadOnlyEdit(外形框4);
    Edit_借出部门 = ReadOnlyEdit(外形框4);
    Edit_归还人员 = new QLineEdit(外形框4);
    Button_选择人员 = new QPushButton(QStringLiteral("..."), 外形框4);
    Edit_验收人员 = new QLineEdit(外形框4);
    Button_选择人员1 = new QPushButton(QStringLiteral("..."), 外形框4);
    Edit_拟还日期 = ReadOnlyEdit(外形框4);
    Edit_借用数量 = ReadOnlyEdit(外形框4);
    Edit_已还数量 = ReadOnlyEdit(外形框4);
    Edit_现还数量 = new QLineEdit(外形框4);
    CapToColumn(Edit_归还人员, QStringLiteral("归还日志"), QStringLiteral("归还人"));
    CapToColumn(Edit_验收人员, QStringLiteral("归还日志"), QStringLiteral("验收人"));
    Trm_归还日期 = new DateBox(QDate::currentDate(), 外形框4);
    Trm_归还日期->setObjectName(QStringLiteral("Trm_归还日期"));
    Trm_归还日期->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Trm_归还日期->setCalendarPopup(true);
    addField(QStringLiteral("借出人员"), Edit_借出人员);
    addField(QStringLiteral("借出部门"), Edit_借出部门);
    addField(QStringLiteral("归还人员"), Edit_归还人员);
    addField({}, Button_选择人员);
    addField(QStringLiteral("验收人员"), Edit_验收人员);
    addField({}, Button_选择人员1);
    addField(QStringLiteral("拟还日期"), Edit_拟还日期);
    addField(QStringLiteral("借用数量"), Edit_借用数量);
    addField(QStringLiteral("已还数量"), Edit_已还数量);
    addField(QStringLiteral("归还数量"), Edit_现还数量);
    addField(QStringLiteral("归还日期"), Trm_归还日期);
    addRemarkRow();
    // The current user is proposed as receiver; typing or picking another name replaces it.
    Edit_验收人员->setText(gCurrentUser.用户.名称);

    // As the callbacks sit in a global, they hold a QPointer: once the window is destroyed it
    // reads null and the pick is ignored.
    QPointer<AssetReturnWindow> self(this);
    connect(Button_选择人员, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnReturnerPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_选择人员1, &QPushButton::clicked, this, [self] {
        // Both buttons use the same global callback, so each sets its own just before opening the
        // picker. Otherwise a pick could land in the other button's box.
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnReceiverPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_保存, &QAbstractButton::clicked, this, [this] { SaveAssetReturn(); });
}

void AssetReturnWindow::onFirstActivated()
{
    AssetDetailWindow::onFirstActivated();
    LoadLoan(m_loanNo);
}

void AssetReturnWindow::onWillBeDestroyed()
{
    AssetDetailWindow::onWillBeDestroyed();
    gReturnAssetNo.clear();
}

// Leaves the boxes and m_assetNo untouched when the query fails or finds no loan, and returns
// false.
bool AssetReturnWindow::LoadLoan(const QString& loanNo)
{
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kSelectLoan), {loanNo}) || rs.eof())
        return false;
    // Known only once the loan is read: accessoryAssetNo() returns this member, so it is empty
    // until then.
    m_assetNo = rs.text(QStringLiteral("资产编号"));
    gReturnAssetNo = m_assetNo;
    Edit_资产编号->setText(m_assetNo);
    Edit_资产名称->setText(rs.text(QStringLiteral("资产名称")));
    Edit_规格->setText(rs.text(QStringLiteral("资产规格")));
    Edit_单位->setText(rs.text(QStringLiteral("单位")));
    // Sets the edit text alone, so the stored supplier does not have to be an entry of the list.
    CB_供应商->setEditText(rs.text(QStringLiteral("供应商")));
    Edit_生产日期->setText(dayText(rs, "出厂日期"));
    Edit_过保日期->setText(dayText(rs, "过保日期"));
    Edit_数量->setText(rs.text(QStringLiteral("资产数量")));
    Edit_单价->setText(rs.text(QStringLiteral("资产单价")));
    Edit_资产总值->setText(rs.text(QStringLiteral("资产总价")));
    Edit_借出人员->setText(rs.text(QStringLiteral("借出人")));
    Edit_借出部门->setText(rs.text(QStringLiteral("借出部门")));
    // The borrower is proposed as the one returning the asset, and the name can be changed before
    // saving.
    Edit_归还人员->setText(rs.text(QStringLiteral("借用人")));
    Edit_拟还日期->setText(dayText(rs, "拟还日期"));
    Edit_借用数量->setText(rs.text(QStringLiteral("借用数量")));
    Edit_已还数量->setText(rs.text(QStringLiteral("已还数量")));
    Edit_备注->setText(rs.text(QStringLiteral("借出备注")));
    return true;
}

void AssetReturnWindow::OnReturnerPicked(const EmployeePick& pick)
{
    Edit_归还人员->setText(pick.名称);
    SetBoxTag(Edit_归还人员, pick.编号);
}

void AssetReturnWindow::OnReceiverPicked(const EmployeePick& pick)
{
    Edit_验收人员->setText(pick.名称);
    SetBoxTag(Edit_验收人员, pick.编号);
}

bool AssetReturnWindow::SaveAssetReturn()
{
    if (!CheckDateBoxes(this))
        return false;
    AssetReturn r;
    r.借据编号 = m_loanNo;
    // Receiver and operator are kept apart: the first is whatever name the box shows, the second
    // is the logged-in user even if the receiver was changed.
    r.验收人 = Edit_验收人员->text();
    r.操作员 = gCurrentUser.用户.名称;
    // Passed on as typed; a zero quantity or too many decimals comes back as a result code below.
    r.归还数量 = Edit_现还数量->text();
    // The one who brings the asset back, as the window shows it.
    r.归还人 = Edit_归还人员->text();
    r.归还日期 = Trm_归还日期->date();
    const ReturnResult result = ::SaveAssetReturn(gConnection, r);
    switch (result) {
    // The quantity can be corrected, so the window stays open, as it also does after a failed
    // write or commit.
    case ReturnResult::ZeroQuantity:
    case ReturnResult::TooManyDecimals:
        MessageBoxService::show(ReturnResultText(result), MessageBoxService::Warning);
        return false;
    case ReturnResult::Failed:
    case ReturnResult::CommitFailed:
        MessageBoxService::show(ReturnResultText(result));
        return false;
    // Here the window closes although the result is false, so a caller must not take false to mean
    // that it is still open.
    case ReturnResult::AlreadyReturned:
        MessageBoxService::show(ReturnResultText(result));
        close();
        return false;
    case ReturnResult::Done:
        break;
    }
    MessageBoxService::show(ReturnResultText(result));
    WriteSystemLog(QStringLiteral("归还固定资产:") + Edit_资产名称->text());
    close();
    return true;
}

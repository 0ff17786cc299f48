/*
 * Takes the details of one asset loan, saves them and previews a voucher. OpenAssetLoan checks the
 * right, stores the selected asset number in gLoanAssetNo and opens the window, whose constructor
 * copies that number. The first activation fills the usage list and loads the asset, and the user
 * then adds borrower, quantity and dates. Saving gathers the boxes into an AssetLoan and leaves
 * the quantity checks and the transaction to the free function SaveAssetLoan. The voucher is built
 * from the boxes alone and needs no saved loan.
 */
#include "assets/AssetLoanWindow.h"

#include <QCheckBox>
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
#include "core/ReportFiles.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "platform/report/Report.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

// The number is copied here once; later changes to gLoanAssetNo, such as the clearing on
// destruction, do not reach this window's m_assetNo.
AssetLoanWindow::AssetLoanWindow(QWidget* parent)
    : AssetDetailWindow(QStringLiteral("借用资产"), QStringLiteral("保存"), parent), m_assetNo(gLoanAssetNo)
{
    Edit_借出人员 = ReadOnlyEdit(外形框4);
    Edit_借出部门 = ReadOnlyEdit(外形框4);
    CB_使用情况 = new QComboBox(外形框4);
    // Shows the asset's state for information only; saving does not read it.
    CB_使用情况->setEnabled(false);
    Edit_借用人员 = new QLineEdit(外形框4);
    // The borrower may be typed as well as picked, so this box is capped to its column while the
    // department box is read-only.
    CapToColumn(Edit_借用人员, QStringLiteral("资产借还信息"), QStringLiteral("借用人"));
    Button_选择人员 = new QPushButton(QStringLiteral("..."), 外形框4);
    Edit_借用部门 = ReadOnlyEdit(外形框4);
    Button_选择部门1 = new QPushButton(QStringLiteral("..."), 外形框4);
    Edit_借出数量 = new QLineEdit(外形框4);
    Trm_借出日期 = AssetDateBox(外形框4);
    Trm_借出日期->setObjectName(QStringLiteral("Trm_借出日期"));
    // Its messages name the caption beside it, not the column it fills.
    static_cast<DateBox*>(Trm_借出日期)->setCaption(QStringLiteral("借出时间"));
    选择框1 = new QCheckBox(QStringLiteral("拟还日期"), 外形框4);
    Trm_拟还日期 = AssetDateBox(外形框4);
    Trm_拟还日期->setObjectName(QStringLiteral("Trm_拟还日期"));
    // Matches the unticked box above; the toggled connection below keeps the two in step.
    Trm_拟还日期->setEnabled(false);
    addField(QStringLiteral("借出人员"), Edit_借出人员);
    addField(QStringLiteral("借出部门"), Edit_借出部门);
    addField(QStringLiteral("使用情况"), CB_使用情况);
    addField(QStringLiteral("借用数量"), Edit_借出数量);
    addField(QStringLiteral("借用人员"), Edit_借用人员);
    addField({}, Button_选择人员);
    addField(QStringLiteral("借用部门"), Edit_借用部门);
    addField({}, Button_选择部门1);
    addField(QStringLiteral("借出时间"), Trm_借出日期);
    addField({}, 选择框1);
    addField(QStringLiteral("拟还日期"), Trm_拟还日期);
    addRemarkRow();

    connect(选择框1, &QCheckBox::toggled, Trm_拟还日期, &QWidget::setEnabled);
    // The pick callbacks are stored in globals and may outlive the window, so they hold a guarded
    // pointer that turns null when the window is deleted, and a late pick is then ignored.
    QPointer<AssetLoanWindow> self(this);
    connect(Button_选择人员, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnBorrowerPicked(pick);
        };
        PickEmployee();
    });
    // Opens the same picker as the employee button, but listens through the other callback, which
    // delivers an OrgUnitPick.
    connect(Button_选择部门1, &QPushButton::clicked, this, [self] {
        gEmployeePickCallbackAlt = [self](const OrgUnitPick& pick) {
            if (self)
                self->OnDepartmentPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_保存, &QAbstractButton::clicked, this, [this] { SaveAssetLoan(); });
    connect(Button_打印凭证, &QAbstractButton::clicked, this, [this] { PrintLoanVoucher(); });
}

AssetLoanWindow::~AssetLoanWindow() = default;

void AssetLoanWindow::onFirstActivated()
{
    AssetDetailWindow::onFirstActivated();
    // The list must be filled before the asset is loaded, because showOwnFields selects an entry
    // in it by its code.
    FillComboFromTable(CB_使用情况, QStringLiteral("使用情况"));
    LoadAsset(m_assetNo);
}

void AssetLoanWindow::onWillBeDestroyed()
{
    AssetDetailWindow::onWillBeDestroyed();
    gLoanAssetNo.clear();
}

bool AssetLoanWindow::LoadAsset(const QString& assetNo)
{
    return showAsset(assetNo);
}

// The boxes show names and carry the codes as tags. Saving and the voucher use the names.
void AssetLoanWindow::showOwnFields(const AssetDetail& asset)
{
    Edit_借出人员->setText(asset.使用人名称);
    SetBoxTag(Edit_借出人员, asset.使用人编号);
    Edit_借出部门->setText(asset.使用部门名称);
    SetBoxTag(Edit_借出部门, asset.使用部门编号);
    // A code that is not a number converts to 0 and is looked up as 0.
    FindListItemByData(CB_使用情况, asset.使用情况编号.toLongLong());
}

void AssetLoanWindow::OnBorrowerPicked(const EmployeePick& pick)
{
    PutPickedEmployee(Edit_借用人员, Edit_借用部门, pick);
}

void AssetLoanWindow::OnDepartmentPicked(const OrgUnitPick& pick)
{
    PutPickedDepartment(Edit_借用人员, Edit_借用部门, pick);
}

// Returns true only once the loan is committed; on false the window stays open with its input
// kept. The quantity goes on as typed text, so that the free function can tell too many decimals
// from no quantity.
bool AssetLoanWindow::SaveAssetLoan()
{
    if (!CheckDateBoxes(this))
        return false;
    AssetLoan loan;
    loan.资产编号 = m_assetNo;
    loan.借出日期 = Trm_借出日期->date();
    loan.借出部门 = Edit_借出部门->text();
    loan.借出人 = Edit_借出人员->text();
    // Left unset when unticked, which stores a null date instead of the one shown in the disabled
    // box.
    if (选择框1->isChecked())
        loan.拟还日期 = Trm_拟还日期->date();
    loan.借用部门 = Edit_借用部门->text();
    loan.借用数量 = Edit_借出数量->text();
    loan.借用人 = Edit_借用人员->text();
    loan.借出备注 = Edit_备注->text();
    // The leading :: is needed because this method hides the free function of the same name. The
    // right passed is the one OpenAssetLoan asked for, so it can be checked again at the time of
    // saving.
    const LoanOutcome outcome = ::SaveAssetLoan(gConnection, loan, ActingUser{gCurrentUser.用户.编号, QStringLiteral("22")});
    // These three concern the typed quantity and appear as warnings; the user can correct the
    // number and save again.
    if (outcome.result == LoanResult::NotEnough || outcome.result == LoanResult::NoQuantity
        || outcome.result == LoanResult::TooManyDecimals) {
        MessageBoxService::show(LoanResultText(outcome.result), MessageBoxService::Warning);
        return false;
    }
    if (outcome.result != LoanResult::Done) {
        // Only these two results add the connection's error text, which for an overlong field is
        // the refusal set by the free function.
        MessageBoxService::show(outcome.result == LoanResult::NotAllowed || outcome.result == LoanResult::SaveFailed
                                    ? WithReason(LoanResultText(outcome.result), gConnection.errorText())
                                    : LoanResultText(outcome.result));
        return false;
    }
    WriteSystemLog(QStringLiteral("借出固定资产:") + Edit_资产名称->text());
    MessageBoxService::show(LoanResultText(outcome.result));
    close();
    return true;
}

void AssetLoanWindow::PrintLoanVoucher()
{
    // Held as a member so that the report outlives this call while it is previewed; printing again
    // replaces the earlier one.
    m_voucher = std::make_unique<Report>();
    Report& report = *m_voucher;
    if (!report.loadFromFile(ReportTemplatePath(QStringLiteral("\\Reports\\借出凭证.grf")))) {
        MessageBoxService::show(QStringLiteral("无法打开报表模板:") + report.errorText(), MessageBoxService::Warning);
        return;
    }
    // The voucher shows what the window holds now, before or without a save.
    const std::vector<std::pair<QString, QString>> fields = {
        {QStringLiteral("资产编号"), Edit_资产编号->text()},
        {QStringLiteral("资产名称"), Edit_资产名称->text()},
        {QStringLiteral("借出部门"), Edit_借出部门->text()},
        {QStringLiteral("借出人"), Edit_借出人员->text()},
        {QStringLiteral("借用部门"), Edit_借用部门->text()},
        {QStringLiteral("借用人"), Edit_借用人员->text()},
        {QStringLiteral("借用数量"), Edit_借出数量->text()},
        {QStringLiteral("拟还日期"),
         选择框1->isChecked() ? Trm_拟还日期->date().toString(QStringLiteral("yyyy-MM-dd")) : QString()},
        {QStringLiteral("批准人"), QString()},
        {QStringLiteral("备注"), Edit_备注->text()},
        {QStringLiteral("借出日期"), Trm_借出日期->date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("填表人"), gCurrentUser.用户.名称},
    };
    // The fields are captured by value because the report may fetch its record after this method
    // has returned. All fields are declared first, then a single record is appended, filled and
    // posted; empty values are left unset in it.
    connect(&report, &Report::fetchRecord, &report, [&report, fields] {
        ReportRecordset& records = report.records();
        for (const auto& field : fields)
            records.addField(field.first);
        records.append();
        for (const auto& [name, value] : fields)
            if (!value.isEmpty())
                records.setValue(name, value);
        records.post();
    });
    PreviewReport(report, this);
}

void OpenAssetLoan()
{
    if (!RequireRight(QStringLiteral("22")))
        return;
    // An empty number means there is no asset to lend, and the command ends without a message.
    const SelectedAsset asset = GetCurrentAssetRow();
    if (asset.资产编号.isEmpty())
        return;
    if (Window* open = WindowLoader::findOpen(AssetLoanWindow::kWindowName)) {
        MessageBoxService::show(QStringLiteral("正在填写借用单,请处理完后再操作!"));
        open->raise();
        return;
    }
    // Must come before the constructor call, which reads the global in its initialiser list.
    gLoanAssetNo = asset.资产编号;
    WindowLoader::loadModeless(new AssetLoanWindow);
}

/*
 * Carries one asset through its disposal, from the right check to the removal of its row from the
 * list. OpenAssetDisposal puts the selected asset into gDisposalAsset before it creates the
 * window, whose constructor takes a copy to work from. The first activation loads the fields; the
 * save button runs SaveAssetDisposal and passes its outcome to OnAssetDisposed, which removes the
 * row and closes the window on success.
 */
#include "assets/AssetDisposalWindow.h"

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
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

AssetDisposalWindow::AssetDisposalWindow(QWidget* parent)
    : AssetDetailWindow(QStringLiteral("清理资产"), QStringLiteral("清理"), parent), m_asset(gDisposalAsset)
{
    Button_清理 = Button_保存;
    Edit_使用人员 = ReadOnlyEdit(外形框4);
    Edit_使用部门 = ReadOnlyEdit(外形框4);
    CB_使用情况 = new QComboBox(外形框4);
    CB_使用情况->setEnabled(false);
    Edit_清理人员 = new QLineEdit(外形框4);
    Button_选择人员 = new QPushButton(QStringLiteral("..."), 外形框4);
    CB_清理方式 = new QComboBox(外形框4);
    CB_清理方式->setEditable(true);
    CapToColumn(Edit_清理人员, QStringLiteral("清理日志"), QStringLiteral("清理人员"));
    CapToColumn(CB_清理方式->lineEdit(), QStringLiteral("清理日志"), QStringLiteral("清理方式"));
    CB_清理方式->addItems({QStringLiteral("出售"), QStringLiteral("盘亏"), QStringLiteral("报废"),
                           QStringLiteral("清理残值")});
    // Filling an empty combo box selects its first item. The reset leaves the text empty, so
    // SaveAssetDisposal can insist that the user chooses or types a method.
    CB_清理方式->setCurrentIndex(-1);
    Trm_清理日期 = new DateBox(QDate::currentDate(), 外形框4);
    Trm_清理日期->setObjectName(QStringLiteral("Trm_清理日期"));
    Trm_清理日期->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The user cannot change the date: the disposal carries the day on which the window was built.
    Trm_清理日期->setEnabled(false);
    addField(QStringLiteral("使用人员"), Edit_使用人员);
    addField(QStringLiteral("使用部门"), Edit_使用部门);
    addField(QStringLiteral("使用情况"), CB_使用情况);
    addField(QStringLiteral("清理日期"), Trm_清理日期);
    addField(QStringLiteral("清理人员"), Edit_清理人员);
    // The empty caption still uses up a caption cell. Counted from 0 this is field 15, so it sits
    // in row 7, to the right of the clearer's box, which is field 14.
    addField({}, Button_选择人员);
    addField(QStringLiteral("清理方式"), CB_清理方式);
    addRemarkRow();

    // The pick callback is global and can be called after this window has gone; the guarded
    // pointer is null by then and the pick is dropped.
    QPointer<AssetDisposalWindow> self(this);
    connect(Button_选择人员, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnClearerPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_清理, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<int> flag = SaveAssetDisposal())
            OnAssetDisposed(*flag);
    });
    connect(Button_打印凭证, &QAbstractButton::clicked, this, [this] { PrintDisposalVoucher(); });
}

AssetDisposalWindow::~AssetDisposalWindow() = default;

void AssetDisposalWindow::onFirstActivated()
{
    AssetDetailWindow::onFirstActivated();
    // Must come before LoadAsset: showOwnFields selects the asset's entry among these items by its
    // number.
    FillComboFromTable(CB_使用情况, QStringLiteral("使用情况"));
    LoadAsset(m_asset.资产编号);
}

void AssetDisposalWindow::onWillBeDestroyed()
{
    AssetDetailWindow::onWillBeDestroyed();
    gDisposalAsset = {};
}

bool AssetDisposalWindow::LoadAsset(const QString& assetNo)
{
    return showAsset(assetNo);
}

void AssetDisposalWindow::showOwnFields(const AssetDetail& asset)
{
    Edit_使用人员->setText(asset.使用人名称);
    SetBoxTag(Edit_使用人员, asset.使用人编号);
    Edit_使用部门->setText(asset.使用部门名称);
    SetBoxTag(Edit_使用部门, asset.使用部门编号);
    // A number text that cannot be converted is looked up as 0.
    FindListItemByData(CB_使用情况, asset.使用情况编号.toLongLong());
}

void AssetDisposalWindow::OnClearerPicked(const EmployeePick& pick)
{
    Edit_清理人员->setText(pick.名称);
    // The tag keeps the picked number, but SaveAssetDisposal reads only the visible text, so a
    // typed name is accepted too.
    SetBoxTag(Edit_清理人员, pick.编号);
}

std::optional<int> AssetDisposalWindow::SaveAssetDisposal()
{
    if (!CheckDateBoxes(this))
        return std::nullopt;
    if (Edit_清理人员->text().isEmpty()) {
        MessageBoxService::show(QStringLiteral("请选择清理人员!"));
        return std::nullopt;
    }
    if (CB_清理方式->currentText().isEmpty()) {
        MessageBoxService::show(QStringLiteral("请选择/输入清理方式!"));
        return std::nullopt;
    }
    // Asked last, so that the user confirms a complete form. Up to here each exit returns nullopt
    // with nothing written, and the click handler then does nothing more.
    if (!MessageBoxService::ask(QStringLiteral("将清理固定资产:") + m_asset.资产名称 + QStringLiteral(",是否继续?")))
        return std::nullopt;
    AssetDisposal d;
    d.asset = m_asset;
    d.操作人员 = gCurrentUser.用户.名称;
    d.清理日期 = Trm_清理日期->date();
    d.清理方式 = CB_清理方式->currentText();
    d.清理原因 = Edit_备注->text();
    d.清理人员 = Edit_清理人员->text();
    // Taken from the name loaded into the form, whereas the question above shows the name from the
    // list row.
    d.日志名称 = Edit_资产名称->text();
    // Passes on right "12", the same one OpenAssetDisposal requires, together with the user's
    // number.
    const EndResult result = DisposeAsset(gConnection, d, ActingUser{gCurrentUser.用户.编号, QStringLiteral("12")});
    if (result != EndResult::Done) {
        // Only NotAllowed and LogFailed are shown with the connection's error text; the other
        // failures have just their own message.
        MessageBoxService::show(result == EndResult::NotAllowed || result == EndResult::LogFailed
                                    ? WithReason(DisposalResultText(result), gConnection.errorText())
                                    : DisposalResultText(result));
        return 0;
    }
    return 1;
}

void AssetDisposalWindow::OnAssetDisposed(int flag)
{
    if (flag != 1)
        return;
    // By number: the list may have been queried again or grouped meanwhile.
    RemoveAssetRow(m_asset.资产编号);
    close();
}

void AssetDisposalWindow::PrintDisposalVoucher()
{
    // The report is a member, so it lives on after this method returns; printing again destroys
    // the previous one.
    m_voucher = std::make_unique<Report>();
    Report& report = *m_voucher;
    if (!report.loadFromFile(ReportTemplatePath(QStringLiteral("\\Reports\\清理凭证.grf")))) {
        MessageBoxService::show(QStringLiteral("无法打开报表模板:") + report.errorText(), MessageBoxService::Warning);
        return;
    }
    // Supplies a single record with no field set. The report is also the connection's context
    // object, so the captured reference is not used after the report has gone.
    connect(&report, &Report::fetchRecord, &report, [&report] {
        report.records().append();
        report.records().post();
    });
    PreviewReport(report, this);
}

void OpenAssetDisposal()
{
    if (!RequireRight(QStringLiteral("12")))
        return;
    const SelectedAsset asset = GetCurrentAssetRow();
    if (asset.资产编号.isEmpty())
        return;
    if (Window* open = WindowLoader::findOpen(AssetDisposalWindow::kWindowName)) {
        MessageBoxService::show(QStringLiteral("正在填写清理单,请处理完后再操作!"));
        open->raise();
        return;
    }
    // Written only after the check for an open window, so a refused attempt leaves the globals of
    // the disposal in progress alone. The constructor reads gDisposalAsset, so it has to be set
    // before the window is created.
    gDisposalAsset = asset;
    gDisposalRow = gAssetListGrid->Row();
    WindowLoader::loadModeless(new AssetDisposalWindow);
}

/*
 * Runs the asset editor window: it joins five tab pages, decides whether an asset is new, copied
 * or stored, and drives saving. The openers put the asset number and copy flag into globals, which
 * the window reads when it is created and first activated. The main page is loaded at first
 * activation, while the other pages get their data when their tab is selected. Saving gathers the
 * fields and pending changes of the pages into one request. Closing resets the shared globals for
 * the next opening.
 */
#include "assets/AssetEditWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "assets/AssetEditAccessoryPage.h"
#include "assets/AssetEditCustomPage.h"
#include "assets/AssetEditDocumentPage.h"
#include "assets/AssetEditMainPage.h"
#include "assets/AssetEditPicturePage.h"
#include "assets/AssetSave.h"
#include "assets/AssetWindowParts.h"
#include "assets/Assets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "assets/AssetMainWindow.h"
#include "core/Globals.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "core/WindowRegistry.h"


namespace {

const QString kAddTitle = QStringLiteral("增加固定资产");
const QString kEditTitle = QStringLiteral("查看/修改资产信息");

QString newAssetNumber()
{
    return NewAssetNumber(gConnection);
}

} // namespace

AssetEditWindow::AssetEditWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(kAddTitle);
    resize(653, 430);

    资产信息夹 = new QTabWidget(this);
    m_main = new AssetEditMainPage;
    m_accessories = new AssetEditAccessoryPage;
    m_documents = new AssetEditDocumentPage;
    m_pictures = new AssetEditPicturePage;
    m_custom = new AssetEditCustomPage;
    资产信息夹->addTab(m_main, QStringLiteral("主资产"));
    资产信息夹->addTab(m_accessories, QStringLiteral("附属资产"));
    资产信息夹->addTab(m_documents, QStringLiteral("文档管理"));
    资产信息夹->addTab(m_pictures, QStringLiteral("图片信息"));
    资产信息夹->addTab(m_custom, QStringLiteral("自定义信息"));

    画板1 = new Canvas(this);
    画板1->hide();
    Button_保存并添加 = AssetPictureButton(QStringLiteral("保存并添加"), this, 90);
    Button_保存 = AssetPictureButton(QStringLiteral("保存"), this);
    Button_离开 = AssetPictureButton(QStringLiteral("离开"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_保存并添加);
    buttons->addWidget(Button_保存);
    buttons->addWidget(Button_离开);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(资产信息夹, 1);
    layout->addLayout(buttons);

    connect(Button_离开, &QAbstractButton::clicked, this, &QWidget::close);
    connect(Button_保存, &QAbstractButton::clicked, this, [this] { SaveAssetAndClose(); });
    connect(Button_保存并添加, &QAbstractButton::clicked, this, [this] { SaveAndAddAsset(); });
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged, before the grids exist.
    connect(资产信息夹, &QTabWidget::currentChanged, this, [this] { FillAssetEditorTab(); });
}

// --- life ----------------------------------------------------------------------

void AssetEditWindow::onCreated()
{
    // A copy still has the source number in gEditedAssetNo here, so the copy flag must be tested
    // as well to give it a new number and open fields.
    if (gEditedAssetNo.isEmpty() || gAssetCopyMode) {
        m_main->StartNewAsset(newAssetNumber());
    } else {
        m_main->LockPlacement();
        setWindowTitle(kEditTitle);
    }
    m_painter.Bind(画板1);
    for (PictureButton* button : {Button_保存, Button_离开, Button_保存并添加})
        m_painter.Paint(button, GradientButton::greenGrey());
}

void AssetEditWindow::onFirstActivated()
{
    // Lists and grids come first: loading the fields selects entries in the lists.
    m_main->FillLists();
    m_accessories->CreateGrid();
    m_custom->CreateGrid();
    if (!gEditedAssetNo.isEmpty()) {
        m_main->LoadAssetFields(gEditedAssetNo);
        // Taken right after loading, so that the loaded values are the baseline for later changes.
        m_main->SnapshotAssetFields();
        // The source number was needed only for loading. Once it is empty, saving treats the copy
        // as a new asset.
        if (gAssetCopyMode)
            gEditedAssetNo.clear();
    }
}

// These globals outlive the window. Leftover changes would enter the next asset's save, and a
// leftover number or copy flag would steer how the next window starts.
void AssetEditWindow::onWillBeDestroyed()
{
    m_pictures->Close();
    m_documents->Close();
    gAssetPictureChanges.clear();
    gAssetDocumentChanges.clear();
    gAssetFieldSnapshot.clear();
    m_accessories->Close();
    m_custom->Close();
    gEditedAssetNo.clear();
    gAssetCopyMode = false;
}

// Documents and pictures are loaded only into an empty list, so switching tabs does not overwrite
// rows that show pending changes.
void AssetEditWindow::FillAssetEditorTab()
{
    m_accessories->HideAccessoryDatePicker();
    QWidget* page = 资产信息夹->currentWidget();
    if (page == m_documents && m_documents->超级列表框_文档信息->count() == 0)
        m_documents->LoadAssetDocumentList(gEditedAssetNo);
    else if (page == m_pictures && m_pictures->超级列表框_图片信息->count() == 0)
        m_pictures->LoadAssetPictureList(gEditedAssetNo);
    else if (page == m_custom)
        m_custom->FillOnce(gEditedAssetNo);
    else if (page == m_accessories)
        m_accessories->FillOnce(gEditedAssetNo);
}

// --- save ------------------------------------------------------------------------

bool AssetEditWindow::nothingToSave() const
{
    // Only a stored asset with a snapshot can count as unchanged; a new asset or a copy has an
    // empty number and is always saved. Every page that holds changes must be part of this test,
    // or its edits would be dropped silently on closing.
    return !gEditedAssetNo.isEmpty() && !gAssetFieldSnapshot.isEmpty() && !m_main->AssetFieldsChanged()
           && gAssetPictureChanges.isEmpty() && gAssetDocumentChanges.isEmpty() && !m_custom->HasChanges()
           && !m_accessories->HasChanges();
}

bool AssetEditWindow::SaveAsset()
{
    // A date box still open over a field holds what the field does not yet.
    if (!CheckDateBoxes(this))
        return false;
    // True tells the caller that it may go on, not that something was written.
    if (nothingToSave())
        return true;
    AssetSaveRequest request;
    request.fields = m_main->currentFields();
    request.editedAssetNo = gEditedAssetNo;
    request.loaded = m_main->loaded();
    request.accessories = m_accessories->Rows();
    AddAssetSaveParts(request, gAssetPictureChanges, gAssetDocumentChanges, m_custom->Rows());
    // A modification needs the right the question asked for; a new asset
    // (a copy too) the right it was opened with, or the right to add one
    // where it was opened for viewing.
    const QString newAssetRight = m_openedWithRight.isEmpty() ? QStringLiteral("11") : m_openedWithRight;
    request.acting = ActingUser{gCurrentUser.用户.编号, gEditedAssetNo.isEmpty() ? newAssetRight : QStringLiteral("24")};
    const AssetSaveResult result = SaveAssetRecord(gConnection, request, gCurrentUser.用户);
    // A failed save leaves the fields and pending changes as they are, so the user can correct
    // them and try again.
    if (!result.ok) {
        MessageBoxService::show(result.message, result.icon);
        return false;
    }
    // Set before the query so that it already applies to this refresh.
    gReuseAssetTreeNode = true;
    QueryAssetList();
    WriteSystemLog(result.logEvent);
    MessageBoxService::show(result.message, result.icon);
    return true;
}

bool AssetEditWindow::askToSave()
{
    // The right is checked before the question, and only for a stored asset.
    if (!gEditedAssetNo.isEmpty() && !RequireRight(QStringLiteral("24")))
        return false;
    return MessageBoxService::ask(gEditedAssetNo.isEmpty() ? QStringLiteral("即将保存固定资产,是否继续?")
                                                           : QStringLiteral("本次操作将会被记录留档,是否继续保存?"));
}

void AssetEditWindow::SaveAssetAndClose()
{
    // Must come before nothingToSave, which compares the line edits and would miss a date still
    // held by an open box.
    if (!CheckDateBoxes(this))
        return;
    // An unchanged asset closes without a question, a write or a log row.
    if (nothingToSave()) {
        close();
        return;
    }
    // A refused question or a failed save keeps the window open.
    if (askToSave() && SaveAsset())
        close();
}

void AssetEditWindow::SaveAndAddAsset()
{
    if (!CheckDateBoxes(this))
        return;
    // An unchanged asset goes straight on to the next empty form.
    if (nothingToSave() || (askToSave() && SaveAsset()))
        resetForNextAsset();
}

// Turns the open window into one for a new asset. ClearFields must run before StartNewAsset, since
// it would otherwise wipe the new number and entry date. Pending changes go together with the
// lists that show them.
void AssetEditWindow::resetForNextAsset()
{
    gEditedAssetNo.clear();
    m_main->ClearFields();
    gAssetPictureChanges.clear();
    gAssetDocumentChanges.clear();
    gAssetFieldSnapshot.clear();
    m_accessories->Clear();
    m_custom->Clear();
    m_pictures->Clear();
    m_documents->Clear();
    setWindowTitle(kAddTitle);
    m_main->StartNewAsset(newAssetNumber());
}

// --- openers ---------------------------------------------------------------------

namespace {

void openEditorForCurrentAsset(const QString& right, const QString& busyText, bool copy)
{
    if (!RequireRight(right))
        return;
    const SelectedAsset asset = GetCurrentAssetRow();
    if (asset.资产编号.isEmpty())
        return;
    // An open editor is still using these globals, so they are set only when there is none;
    // changing them would point its save at another asset.
    if (WindowLoader::findOpen(QString::fromUtf8(AssetEditWindow::kWindowName))) {
        MessageBoxService::show(busyText, MessageBoxService::Information);
    } else {
        gAssetCopyMode = copy;
        gEditedAssetNo = asset.资产编号;
    }
    // The scope object lives until the function returns and so covers the OpenWindow call.
    const OpeningRightScope opening(right);
    OpenWindow(QString::fromUtf8(AssetEditWindow::kWindowName));
}

} // namespace

void OpenAssetEditor()
{
    openEditorForCurrentAsset(QStringLiteral("24"), QStringLiteral("正在修改或添加固定资产,请处理完后再操作!"), false);
}

void CopyAsset()
{
    openEditorForCurrentAsset(QStringLiteral("12"), QStringLiteral("正在处理相关工作,请处理完后再操作!"), true);
}

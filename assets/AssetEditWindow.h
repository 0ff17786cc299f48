#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "assets/AssetEditorParts.h"
#include "core/GradientButton.h"
#include "platform/ui/Window.h"
#include "core/RightCheck.h"

class AssetEditAccessoryPage;
class AssetEditCustomPage;
class AssetEditDocumentPage;
class AssetEditMainPage;
class AssetEditPicturePage;
class Canvas;
class PictureButton;
class QTabWidget;

// "增加固定资产": registers a new asset, shows and modifies one
// (gEditedAssetNo) or registers a copy of one (gAssetCopyMode), with its
// accessories, documents, pictures and custom values, one page each; the
// window fills the pages, saves what they hold in one go and closes.
class AssetEditWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetEditWindow";

    explicit AssetEditWindow(QWidget* parent = nullptr);

    QTabWidget* 资产信息夹;
    Canvas* 画板1;
    PictureButton* Button_保存并添加;
    PictureButton* Button_保存;
    PictureButton* Button_离开;

    AssetEditMainPage* mainPage() const { return m_main; }
    AssetEditAccessoryPage* accessoryPage() const { return m_accessories; }
    AssetEditDocumentPage* documentPage() const { return m_documents; }
    AssetEditPicturePage* picturePage() const { return m_pictures; }
    AssetEditCustomPage* customPage() const { return m_custom; }

    // Fills a page the first time it is shown.
    void FillAssetEditorTab();

    bool SaveAsset();
    void SaveAssetAndClose();
    void SaveAndAddAsset();

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    // Nothing was changed since the asset was loaded: saving is a no-op.
    bool nothingToSave() const;
    void resetForNextAsset();
    bool askToSave();

    AssetEditMainPage* m_main = nullptr;
    AssetEditAccessoryPage* m_accessories = nullptr;
    AssetEditDocumentPage* m_documents = nullptr;
    AssetEditPicturePage* m_pictures = nullptr;
    AssetEditCustomPage* m_custom = nullptr;
    GradientButton m_painter;
    // The right of the command that opened the editor, checked again by the save.
    const QString m_openedWithRight = OpeningRight();
};

// Right "24": shows the asset of the list's current row for viewing and
// changing. Right "12": registers a copy of it.
void OpenAssetEditor();
void CopyAsset();

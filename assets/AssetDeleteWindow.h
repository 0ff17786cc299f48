#pragma once

#include "assets/AssetSheetWindow.h"
#include "assets/AssetMainWindow.h"
#include "core/RightCheck.h"

// "删除固定资产": deletes one asset logically (modal).
class AssetDeleteWindow : public AssetSheetWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetDeleteWindow";

    explicit AssetDeleteWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_申请人;
    QLineEdit* Edit_备注;
    PictureButton* Button_删除;

    const SelectedAsset& asset() const { return m_asset; }
    void OnAssetDeleted(int flag);

protected:
    void onCreated() override;

private:
    SelectedAsset m_asset;
    // The right of the command that opened the window, checked again by the deletion.
    const QString m_openedWithRight = OpeningRight();
};

// Asks, deletes and calls `done` with 1 after a committed deletion, 0 after
// a failure; not at all when the user declines. With `acting`, only while
// that user may still log in and holds the right.
void DeleteAsset(const SelectedAsset& asset, const QString& operatorName, const QString& reason,
                 const QString& logName, const std::function<void(int)>& done,
                 const std::optional<ActingUser>& acting = {});

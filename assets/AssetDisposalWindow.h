#pragma once

#include <memory>

#include "assets/AssetDetailWindow.h"
#include "assets/AssetOperations.h"

class QDateEdit;
class QPushButton;
class Report;
struct EmployeePick;

// "清理资产": ends an asset's life by sale, loss, scrapping or salvage.
class AssetDisposalWindow : public AssetDetailWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetDisposalWindow";

    explicit AssetDisposalWindow(QWidget* parent = nullptr);
    ~AssetDisposalWindow() override;

    PictureButton* Button_清理;  // the shared layout's save button
    QLineEdit* Edit_使用人员;
    QLineEdit* Edit_使用部门;
    QComboBox* CB_使用情况;
    QLineEdit* Edit_清理人员;
    QPushButton* Button_选择人员;
    QComboBox* CB_清理方式;
    QDateEdit* Trm_清理日期;

    const SelectedAsset& asset() const { return m_asset; }
    bool LoadAsset(const QString& assetNo);
    void OnClearerPicked(const EmployeePick& pick);
    // 1 after a committed disposal, 0 after a failure; nothing when the
    // user stopped before.
    std::optional<int> SaveAssetDisposal();
    void OnAssetDisposed(int flag);
    // Previews the disposal form; it prints the template alone.
    void PrintDisposalVoucher();

protected:
    void showOwnFields(const AssetDetail& asset) override;
    QString accessoryAssetNo() const override { return m_asset.资产编号; }
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    SelectedAsset m_asset;  // copied at creation: the asset this window disposes of
    std::unique_ptr<Report> m_voucher;
};

// Right "12"; one disposal at a time.
inline constexpr const char* kOpenAssetDisposal = "OpenAssetDisposal";
void OpenAssetDisposal();

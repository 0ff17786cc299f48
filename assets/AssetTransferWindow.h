#pragma once

#include "assets/AssetDetailWindow.h"
#include "assets/AssetOperations.h"

class QDateEdit;
class QPushButton;
struct EmployeePick;
struct OrgUnitPick;

// "资产转移": moves one asset to another department, user and place.
class AssetTransferWindow : public AssetDetailWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetTransferWindow";

    explicit AssetTransferWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_使用人员;
    QComboBox* CB_存放地点;
    QLineEdit* Edit_使用部门;
    QComboBox* CB_使用情况;
    QLineEdit* Edit_转交人员;
    QPushButton* Button_选择人员;
    QLineEdit* Edit_转入部门;
    QPushButton* Button_选择部门1;
    QComboBox* CB_转入地点;
    QDateEdit* 日期框1;

    const QString& assetNo() const { return m_assetNo; }
    bool LoadAsset(const QString& assetNo);
    void OnReceiverPicked(const EmployeePick& pick);
    void OnDepartmentPicked(const OrgUnitPick& pick);
    bool SaveAssetTransfer();

protected:
    void showOwnFields(const AssetDetail& asset) override;
    QString accessoryAssetNo() const override { return m_assetNo; }
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    QString m_assetNo;  // copied at creation: the asset this window saves
    AssetDetail m_loaded;
};

// Right "20"; opens the window for the asset of the list's current row, or
// brings the open one forward with its own asset.
inline constexpr const char* kOpenAssetTransfer = "OpenAssetTransfer";
void OpenAssetTransfer();

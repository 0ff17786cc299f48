/*
 * Declares the repair window, which adds the repair inputs and their saving to the asset sheet it
 * inherits.
 */
#pragma once

#include "assets/AssetSheetWindow.h"

class QDateEdit;
class QPushButton;
struct EmployeePick;

// "固定资产维修": registers one repair of an asset.
class AssetRepairWindow : public AssetSheetWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetRepairWindow";

    explicit AssetRepairWindow(QWidget* parent = nullptr);

    QDateEdit* 日期框1;
    QLineEdit* Edit_申请人;
    QPushButton* Button_选择人员;
    QLineEdit* Edit_修理原因;
    QLineEdit* Edit_修理费用;
    QLineEdit* Edit_修理描述;
    QLineEdit* Edit_备注;
    PictureButton* Button_保存;

    const QString& assetNo() const { return m_assetNo; }
    void OnApplicantPicked(const EmployeePick& pick);
    // True only after the repair was stored and the window told to close; false for bad input, a
    // declined question or a failed write, with the window left open.
    bool SaveAssetRepair();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    QString m_assetNo;  // copied at creation: the asset this window repairs
};

#pragma once

#include <memory>

#include "assets/AssetDetailWindow.h"
#include "assets/AssetOperations.h"

class QCheckBox;
class QDateEdit;
class QPushButton;
class Report;
struct EmployeePick;
struct OrgUnitPick;

// "借用资产": lends a quantity of one asset to an employee and department.
class AssetLoanWindow : public AssetDetailWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetLoanWindow";

    explicit AssetLoanWindow(QWidget* parent = nullptr);
    ~AssetLoanWindow() override;

    QLineEdit* Edit_借出人员;
    QLineEdit* Edit_借出部门;
    QComboBox* CB_使用情况;
    QLineEdit* Edit_借用人员;
    QPushButton* Button_选择人员;
    QLineEdit* Edit_借用部门;
    QPushButton* Button_选择部门1;
    QLineEdit* Edit_借出数量;
    QDateEdit* Trm_借出日期;
    QCheckBox* 选择框1;
    QDateEdit* Trm_拟还日期;

    const QString& assetNo() const { return m_assetNo; }
    bool LoadAsset(const QString& assetNo);
    void OnBorrowerPicked(const EmployeePick& pick);
    void OnDepartmentPicked(const OrgUnitPick& pick);
    bool SaveAssetLoan();
    // Previews the loan voucher with the window's fields, saved or not.
    void PrintLoanVoucher();

protected:
    void showOwnFields(const AssetDetail& asset) override;
    QString accessoryAssetNo() const override { return m_assetNo; }
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    QString m_assetNo;
    std::unique_ptr<Report> m_voucher;
};

// Right "22"; one loan at a time.
inline constexpr const char* kOpenAssetLoan = "OpenAssetLoan";
void OpenAssetLoan();

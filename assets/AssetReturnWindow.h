/*
 * Declares the return window, which adds the loan's boxes and the return inputs to the asset
 * detail window it inherits. It works from a loan number and learns the asset number from the
 * loan.
 */
#pragma once

#include "assets/AssetDetailWindow.h"

class QDateEdit;
class QPushButton;
struct EmployeePick;

// "归还资产": records the return of one loan.
class AssetReturnWindow : public AssetDetailWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetReturnWindow";

    explicit AssetReturnWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_借出人员;
    QLineEdit* Edit_借出部门;
    QLineEdit* Edit_归还人员;
    QPushButton* Button_选择人员;
    QLineEdit* Edit_验收人员;
    QPushButton* Button_选择人员1;
    QLineEdit* Edit_拟还日期;
    QLineEdit* Edit_借用数量;
    QLineEdit* Edit_已还数量;
    QLineEdit* Edit_现还数量;
    QDateEdit* Trm_归还日期;

    const QString& loanNo() const { return m_loanNo; }
    bool LoadLoan(const QString& loanNo);
    void OnReturnerPicked(const EmployeePick& pick);
    void OnReceiverPicked(const EmployeePick& pick);
    // True only when the result was Done; input problems, failures and an already returned loan
    // give false.
    bool SaveAssetReturn();

protected:
    QString accessoryAssetNo() const override { return m_assetNo; }
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    QString m_loanNo;  // copied at creation: the loan this window returns
    // Set by LoadLoan from the loan's row; empty before that.
    QString m_assetNo;
};

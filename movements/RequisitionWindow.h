#pragma once

#include "platform/ui/Window.h"
#include "stock/DocumentLineGrid.h"

#include "movements/MovementLines.h"
#include "core/RightCheck.h"

class FlexGrid;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusBar;
struct EmployeePick;
struct GoodsPick;

// "物品申领": an employee asks for goods; no warehouse, no flow, no stock.
class RequisitionWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "RequisitionWindow";

    explicit RequisitionWindow(QWidget* parent = nullptr);

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QLineEdit* Edit_申请人 = nullptr;
    QPushButton* Button_选择人员 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QFrame* 外形框1 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_打印1 = nullptr;
    QPushButton* Button_打印2 = nullptr;
    QPushButton* Button_保存 = nullptr;
    StatusBar* 状态条1 = nullptr;

    FlexGrid* grid() const;

    void AddRequisitionGoods();
    void OnGoodsPicked(const GoodsPick& pick);
    void PickRequisitionApplicant();
    void OnApplicantPicked(const EmployeePick& pick);
    void DeleteRequisitionRow();
    // SaveRequisition; true when saved (the window closes).
    bool SaveRequisition();

protected:
    void onCreated() override;

private:
    // The right of the command that opened the window, checked again by every save.
    const QString m_openedWithRight = OpeningRight();
    DocumentLineGrid* m_lines = nullptr;
};

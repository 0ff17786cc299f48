#pragma once

#include "platform/ui/Window.h"
#include "stock/DocumentLineGrid.h"

#include "movements/MovementLines.h"
#include "core/RightCheck.h"

class FlexGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusBar;
struct GoodsPick;

// "物品报损": damaged goods batches leave one warehouse at once; a damage
// report never waits for approval.
class DamageWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DamageWindow";

    explicit DamageWindow(QWidget* parent = nullptr);

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QLineEdit* Edit_现金付款 = nullptr;
    QLineEdit* Edit_记账 = nullptr;
    QFrame* 外形框1 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_保存 = nullptr;
    StatusBar* 状态条1 = nullptr;

    FlexGrid* grid() const;

    void AddDamageGoods();
    void OnGoodsPicked(const GoodsPick& pick);
    void DeleteDamageRow();
    void RefreshDamageTotals();
    void OnDamageCashChanged();
    void PrintDamageReport();
    // SaveDamage; true when saved (the window closes).
    bool SaveDamage();

    MovementHeader gatherHeader() const;

protected:
    void onCreated() override;
    void onFirstActivated() override;

private:
    // The right of the command that opened the window, checked again by every save.
    const QString m_openedWithRight = OpeningRight();
    DocumentLineGrid* m_lines = nullptr;
};

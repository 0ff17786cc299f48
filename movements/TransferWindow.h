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

// "物品调拨": goods batches move from the 出货仓 to the 收货仓. The pickup
// window is the same document with its own type and pick rule.
class TransferWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "TransferWindow";

    explicit TransferWindow(QWidget* parent = nullptr);

    int docType() const { return m_type; }

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QComboBox* CB_收货仓 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QFrame* 外形框1 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_保存 = nullptr;
    StatusBar* 状态条1 = nullptr;

    FlexGrid* grid() const;
    DocumentLineGrid* lines() const { return m_lines; }

    void AddGoods();
    void OnGoodsPicked(const GoodsPick& pick);
    void DeleteLine();
    // RefreshTransferTotals / RefreshPickupTotals.
    void RefreshTotals();
    void Print();
    // SaveTransfer / SavePickup; true when saved (the window closes).
    bool SaveDocument();

    MovementHeader gatherHeader() const;

protected:
    TransferWindow(int type, QWidget* parent);
    void onCreated() override;
    void onFirstActivated() override;

private:
    bool pickup() const;

    int m_type;
    // The right of the command that opened the window, checked again by every save.
    const QString m_openedWithRight = OpeningRight();
    DocumentLineGrid* m_lines = nullptr;
    // A transfer's totals follow edits only; picks and deletes leave them.
    bool m_totalsFollowEdits = true;
};

#pragma once

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusBar;

// "物品调拨" under review: the header with both warehouses and the lines of
// the 出货仓, read-only, with approve, reject and print. The pickup review
// is the same window for type 13.
class TransferReviewWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "TransferReviewWindow";

    explicit TransferReviewWindow(QWidget* parent = nullptr);

    const QString& docNo() const { return m_docNo; }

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
    QPushButton* Button_审核 = nullptr;
    QPushButton* Button_拒批 = nullptr;
    StatusBar* 状态条1 = nullptr;
    FlexGrid* grid() const { return m_grid; }

    // ApproveTransfer / ApprovePickup.
    void Approve();
    void Reject();
    void Print();

protected:
    TransferReviewWindow(int type, QWidget* parent);
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void formatLines();

    int m_type;
    QString m_docNo;  // copied at creation: what this window approves
    FlexGrid* m_grid = nullptr;
    Recordset m_lines;
};

#pragma once

#include "platform/ui/Window.h"

class QDateEdit;
class QLabel;
class QPushButton;

// "物品流动明细查询": asks for a period and shows the movements of the goods
// item in gMovementGoodsNo; with gGoodsFlowQueryCallback set it only hands
// the period to that routine.
class GoodsMovementQueryDialog : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "GoodsMovementQueryDialog";

    explicit GoodsMovementQueryDialog(QWidget* parent = nullptr);

    void QueryMovements();

    QLabel* 标签1 = nullptr;
    QDateEdit* Time_开始时间 = nullptr;
    QDateEdit* Time_结束时间 = nullptr;
    QPushButton* Button_查询 = nullptr;
    QPushButton* Button_关闭 = nullptr;

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
};

void OpenGoodsMovementQueryDialog();

#pragma once

#include "core/SharedWindowNames.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QCheckBox;
class QFrame;
class QPushButton;

// "设定可视列": ticks which columns of the asset list are shown. Each row of
// the list stands for one asset column (its number is the row data); the
// fixed column and the column "状态" are not offered.
class VisibleColumnsWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = kVisibleColumnsWindowName;
    explicit VisibleColumnsWindow(QWidget* parent = nullptr);

    QFrame* 外形框1;
    FlexGrid* 列表 = nullptr;  // created over 外形框1
    QCheckBox* Chk_保存设置;
    QPushButton* 按钮1;  // 确定

protected:
    void onCreated() override;

private:
    void applyChoice();
};

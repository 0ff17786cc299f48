#pragma once

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class PictureButton;
class QFrame;
class QLabel;
class QTabWidget;

// "流程控制中心": the designed flows with a tick column; add and modify
// open the designer, delete removes the ticked flows.
class FlowControlCenterWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "FlowControlCenterWindow";
    explicit FlowControlCenterWindow(QWidget* parent = nullptr);

    QTabWidget* 选择夹1;
    QLabel* Label_基础提示;
    QFrame* 外形框_表格;
    PictureButton* Button_帮助;
    PictureButton* Button_删除;
    PictureButton* Button_修改;
    PictureButton* Button_增加;

    FlexGrid* grid() const { return m_grid; }

    void LoadFlowList();
    void DeleteFlows();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    FlexGrid* m_grid = nullptr;
    Recordset m_list;
    // The right the window was opened with, checked again as flows are deleted.
    QString m_openedWithRight;
};

// Opens the window modal.
void OpenFlowControlCenterWindow();

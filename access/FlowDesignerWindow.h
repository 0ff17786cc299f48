#pragma once

#include "access/FlowWindowParts.h"
#include "platform/ui/Window.h"

class PictureButton;
class QComboBox;
class QLineEdit;
class TreeBox;

// "流程设置" of a designed flow (gEditedFlowId; empty for a new one): its
// name, up to five approval levels, the binding key and the companies and
// departments it applies to.
class FlowDesignerWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "FlowDesignerWindow";
    explicit FlowDesignerWindow(QWidget* parent = nullptr);

    QComboBox* CB_单据类型;
    QLineEdit* Edit_流程名称;
    FlowLevelBoxes levels;
    TreeBox* 树型框1;  // the units the flow is bound to
    PictureButton* Button_帮助;
    PictureButton* Button_保存;
    PictureButton* Button_取消;

    void LoadFlowDesigner();
    void SetFlowDesignerLevel(const QString& display, const QString& tokens, int level);
    void SaveApprovalFlow();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_cascading = false;
};

// Opens the designer modal for gEditedFlowId.
void OpenFlowDesignerWindow();

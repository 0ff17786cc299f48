#pragma once

#include "access/FlowWindowParts.h"
#include "platform/ui/Window.h"

class PictureButton;
class QLineEdit;

// "流程设置" of one document type (gFlowDocType): the initiator and up to
// five approval levels.
class DocTypeFlowWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DocTypeFlowWindow";
    explicit DocTypeFlowWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_发起;
    FlowLevelBoxes levels;
    PictureButton* Button_帮助;
    PictureButton* Button_保存;
    PictureButton* Button_取消;

    // The chooser's answer for one level.
    void SetDocTypeFlowLevel(const QString& display, const QString& tokens, int level);
    void SaveDocTypeFlow();

protected:
    void onCreated() override;

private:
    int m_docType = 0;
};

// Opens the window modal for gFlowDocType.
void OpenDocTypeFlowWindow();

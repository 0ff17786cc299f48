#pragma once

#include "core/GradientButton.h"
#include "platform/ui/Window.h"

class Canvas;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class PictureButton;

// The small layout of the repair and delete windows: the asset read-only in
// an upper frame, the window's own input in a lower one, and the painted
// buttons 帮助, 离开 and the window's action.
class AssetSheetWindow : public Window {
    Q_OBJECT

public:
    QFrame* 外形框1;
    QLabel* 标签1;
    QFrame* 外形框2;
    Canvas* 画板1;
    PictureButton* Button_帮助;
    PictureButton* Button_离开;

    QLineEdit* Edit_资产编号;
    QLineEdit* Edit_资产名称;
    QLineEdit* Edit_使用部门;  // tag: the department's (or company's) code
    QLineEdit* Edit_规格;
    QLineEdit* Edit_过期日期;
    QLineEdit* Edit_入账日期;

protected:
    AssetSheetWindow(const QString& title, const QString& heading, int width, int height, QWidget* parent);

    // The action button, painted with the other two at creation.
    PictureButton* addActionButton(const QString& caption);
    void addInput(const QString& caption, QWidget* input, QWidget* beside = nullptr);
    // Fills the upper frame; false and empty fields when there is no such asset.
    bool showAsset(const QString& assetNo);

    void onCreated() override;

private:
    QGridLayout* m_inputs;
    int m_nextInput = 0;
    PictureButton* m_action = nullptr;
    GradientButton m_painter;
};

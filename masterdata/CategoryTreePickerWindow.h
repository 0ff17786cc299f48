#pragma once

#include <QHash>

#include "core/GradientButton.h"
#include "platform/ui/Window.h"

class Canvas;
class PictureButton;
class QFrame;
class QLabel;
class QTreeWidgetItem;
class TreeBox;

// A small modal tree without a title bar, from which a window chooses goods
// categories (mode 1 and 3) or companies and departments (mode 2): one node
// (gCategoryPickSingle 1) or any set of ticked nodes, handed to the routine
// in gCategoryPickCallback. Dragging the title or the frame moves it.
class CategoryTreePickerWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "CategoryTreePickerWindow";
    explicit CategoryTreePickerWindow(QWidget* parent = nullptr);

    QFrame* 外形框4;
    QLabel* 标签8;
    TreeBox* 树型框1;
    PictureButton* Button_关闭;
    PictureButton* Button_确认;
    Canvas* 画板;

    void ReturnCategoryPick();
    void PickCategoryNode();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cascadeCheck(QTreeWidgetItem* item);
    void call(const QString& codes, const QString& names);

    GradientButton m_painter;
    bool m_ticked = false;  // tick boxes shown: the ticked nodes are the choice
    bool m_cascading = false;
    QHash<const QTreeWidgetItem*, Qt::CheckState> m_lastStates;
};

// Loads the picker modally; it has called the routine (at most once) when
// this returns.
void OpenCategoryTreePicker();

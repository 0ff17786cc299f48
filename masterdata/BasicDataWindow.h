#pragma once

#include <QString>

#include "core/GradientButton.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QFrame;
class QLabel;
class QTabWidget;
class TreeBox;

// "基础资料": a group bar of ten kinds; the dictionaries and storage places
// as lists with tick boxes (add, modify, delete the ticked rows), the goods
// categories and the companies with their departments as trees. It also
// serves as the department picker (gBasicDataPickCallback).
class BasicDataWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "BasicDataWindow";
    explicit BasicDataWindow(QWidget* parent = nullptr);
    ~BasicDataWindow() override;

    QFrame* 外形框2;
    Canvas* 分组栏目;
    Canvas* 缓冲画板;
    Canvas* 按钮缓冲板;
    QFrame* 外形框3;
    QTabWidget* 选择夹1;
    QLabel* 标签3;
    QLabel* 标签4;
    QLabel* 标签5;
    QLabel* 标签14;
    QLabel* 标签15;
    TreeBox* 树型框1;
    PictureButton* Button_公司部门_帮助;
    PictureButton* Button_公司部门_删除;
    PictureButton* Button_公司部门_修改;
    PictureButton* Button_公司部门_增加;
    QLabel* Label_基础提示;
    QLabel* 标签17;
    QFrame* 外形框_表格;
    PictureButton* Button_帮助;
    PictureButton* Button_删除;
    PictureButton* Button_修改;
    PictureButton* Button_增加;

    FlexGrid* grid() const { return m_grid; }
    // The kind the group bar has current ("" when the last click hit none).
    QString currentKind() const;

    void SwitchBasicDataKind(int x, int y);
    // Clicks the group-bar item of a kind (1 to 10, in group-bar order).
    void chooseKind(int kind);
    void AddBasicDataItem();
    void ModifyBasicDataItem();
    void DeleteBasicDataItems();
    void PickBasicDataNode();

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    void buildGroupBar();
    void buildPages();
    void afterListRefresh();
    void guardPresetMethod(int row, int col);

    FlexGrid* m_grid = nullptr;
    Recordset m_list;
    GradientButton m_buttonPainter;
    QString m_treeKind;  // the kind whose tree 树型框1 shows
};

// Opens the window modeless (the open one comes to the front).
void OpenBasicDataWindow();

#pragma once

#include <QPushButton>

#include "platform/ui/Window.h"
#include "core/SharedWindowNames.h"
#include "core/Records.h"

class QGroupBox;
class QLabel;

// A colour picker: a button showing its colour (a Windows colour value);
// a click offers the colour dialog.
class ColorPicker : public QPushButton {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);
    quint32 color() const { return m_color; }
    void setColor(quint32 color);

private:
    quint32 m_color = 0;
};

// "颜色设置": the four colours of the asset list.
class GridColorWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = kGridColorWindowName;
    explicit GridColorWindow(QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    QLabel* 标签1;
    ColorPicker* Color_Font;
    QLabel* 标签2;
    ColorPicker* Color_BG;
    QLabel* 标签3;
    ColorPicker* Color_Alternate;
    QLabel* 标签4;
    ColorPicker* Color_Select;
    QPushButton* 按钮3;  // 默认
    QPushButton* 按钮2;  // 保存
    QPushButton* 按钮1;  // 关闭

protected:
    void onCreated() override;

private:
    void showColors(const GridColors& colors);
    void saveColors();
};

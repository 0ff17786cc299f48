#pragma once

#include <QImage>
#include <QString>

#include <optional>

class Canvas;
class PictureButton;

// Colours of a painted button face, Windows colour values.
struct GradientPalette {
    quint32 border = 14863800;
    quint32 text = 6697728;
    quint32 color1 = 15391694;
    quint32 color2 = 14203806;
    quint32 color3 = 16381426;
    int style = 1;  // 1 gradient, 2 flat
};

// Paints the faces of picture buttons: a one-pixel frame around a gradient
// (or flat) fill, the button's icon and its caption centred together. The
// faces are drawn on the bound canvas (a hidden control of the window) and
// handed to the button as its normal and pressed pictures.
class GradientButton {
public:
    using Palette = GradientPalette;
    static Palette standard() { return {}; }
    // The asset edit, disposal, loan, return, repair, delete and transfer windows.
    static Palette greenGrey() { return {11839377, 6697728, 15198157, 13684893, 16644842, 1}; }
    // The employee window's buttons.
    static Palette flat() { return {16764827, 4539717, 16774636, 16777215, 16381426, 2}; }

    void Bind(Canvas* canvas);
    Canvas* canvas() const { return m_canvas; }

    // Caption: the given one, else the button's tag text. The icon is the
    // button's disabled picture when it has one, else its normal picture.
    void Paint(PictureButton* button, const Palette& palette = {}, const std::optional<QString>& caption = {});

    // Fills a rectangle with n colours running from one edge to the other.
    static void FillGradient(QImage& image, const QRect& rect, const quint32* colors, int count, bool fromBottom);

private:
    Canvas* m_canvas = nullptr;
};

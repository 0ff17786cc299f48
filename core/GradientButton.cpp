/*
 * Paints a button's normal and pressed faces into an image and gives them to the button as
 * pictures. Paint measures icon and caption once, then draws both faces with the same positions,
 * so the content does not jump when the button is pressed. The bound canvas is optional: it lends
 * its font and shows the face last drawn.
 */
#include "core/GradientButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/grid/WinColor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"

void GradientButton::Bind(Canvas* canvas)
{
    m_canvas = canvas;
}

void GradientButton::FillGradient(QImage& image, const QRect& rect, const quint32* colors, int count, bool fromBottom)
{
    const int length = rect.height();
    if (length <= 0 || count <= 0)
        return;
    // Whole pixel rows between two neighbouring colours. With 3 colours and 32 rows it is 32 / 2 =
    // 16; with 33 rows, row 32 is left over and takes the last colour. Fewer rows than gaps give
    // 0, and the first colour is then used throughout.
    const int segment = count > 1 ? length / (count - 1) : 0;
    QPainter p(&image);
    for (int pos = 0; pos < length; ++pos) {
        int k = segment ? pos / segment : 0;
        QColor color;
        // Also catches a single colour, where reading colors[k + 1] would run past the array.
        if (k > count - 2) {
            color = WinColorToQColor(colors[count - 1]);
        } else {
            const double f = segment ? double(pos % segment) / segment : 0.0;
            const QColor a = WinColorToQColor(colors[k]);
            const QColor b = WinColorToQColor(colors[k + 1]);
            auto channel = [f](int ca, int cb) { return int(ca + f * (cb - ca)); };
            color = QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
        }
        const int y = fromBottom ? rect.bottom() - pos : rect.top() + pos;
        p.setPen(color);
        p.drawLine(rect.left(), y, rect.right(), y);
    }
}

void GradientButton::Paint(PictureButton* button, const Palette& palette, const std::optional<QString>& caption)
{
    if (!button || (palette.style != 1 && palette.style != 2))
        return;
    const int w = qMax(1, button->width());
    const int h = qMax(1, button->height());
    QImage face(w, h, QImage::Format_ARGB32_Premultiplied);
    const QFont font = m_canvas ? m_canvas->font() : button->font();
    if (m_canvas)
        m_canvas->resizeCanvas(w, h);

    // The disabled picture comes first because this method replaces the normal one with a finished
    // face.
    const QImage icon = !button->disabledPicture().isNull() ? button->disabledPicture() : button->normalPicture();
    const int pw = icon.isNull() ? 0 : icon.width();
    const int ph = icon.isNull() ? 0 : icon.height();
    const QString text = caption.value_or(button->tag());
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    // Centres icon and caption as one block: w 100, icon 16 and text 40 give x = 50 - 28 = 22. The
    // icon is drawn at 19 and the text at 38, leaving 3 pixels between them.
    const int x = int(w / 2.0 - (pw + tw) / 2.0);
    const QRect inner(1, 1, w - 2, h - 2);
    const quint32 colors[3] = {palette.color1, palette.color2, palette.color3};

    auto drawFace = [&](bool pressed) {
        face.fill(Qt::white);
        {
            // This painter must be gone before FillGradient opens its own, as an image takes one
            // painter at a time.
            QPainter p(&face);
            p.setPen(WinColorToQColor(palette.border));
            p.drawRect(0, 0, w - 1, h - 1);
        }
        if (palette.style == 1) {
            // The normal face darkens towards the bottom, the pressed one towards the top.
            FillGradient(face, inner, colors, 3, !pressed);
        } else {
            QPainter p(&face);
            p.fillRect(inner, WinColorToQColor(pressed ? palette.color2 : palette.color1));
        }
        QPainter p(&face);
        if (!icon.isNull())
            p.drawImage(x - 3, (h - ph) / 2, icon);
        p.setFont(font);
        p.setPen(WinColorToQColor(palette.text));
        p.drawText(x + pw, int(h / 2.0 - th / 2.0) + metrics.ascent(), text);
        p.end();
        if (m_canvas)
            m_canvas->setPicture(face);
        // The next call paints over the same image, so the button gets its own copy.
        return face.copy();
    };
    button->setNormalPicture(drawFace(false));
    button->setPressedPicture(drawFace(true));
}

/*
 * Keeps drawings in an off-screen image and copies that image to the widget on each paint. Size
 * changes either carry the old drawing over through fitPicture or start again from the background
 * through clear. Both routes use paintBackground, so new areas get the same colour and background
 * picture.
 */
#include "platform/ui/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/grid/WinColor.h"
#include "platform/ui/InputCodes.h"

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    // At least one pixel each way, because QPainter cannot paint on a null image.
    m_picture = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    clear();
}

void Canvas::setPicture(const QImage& picture)
{
    m_picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
}

void Canvas::resizeCanvas(int width, int height)
{
    resize(qMax(1, width), qMax(1, height));
    m_picture = QImage(qMax(1, width), qMax(1, height), QImage::Format_ARGB32_Premultiplied);
    clear();
}

void Canvas::setCanvasSize(int width, int height)
{
    resize(qMax(1, width), qMax(1, height));
    // Qt delays the resize event of a hidden widget, so the picture is fitted here at once. When
    // the event comes, the sizes already match and nothing is redrawn.
    fitPicture(QSize(qMax(1, width), qMax(1, height)));
}

void Canvas::fitPicture(QSize size)
{
    if (m_picture.size() == size)
        return;
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background goes in before the old drawing. Growing
    // exposes background at the right and bottom; shrinking crops there.
    paintBackground(fitted);
    QPainter p(&fitted);
    p.drawImage(0, 0, m_picture);
    p.end();
    m_picture = fitted;
}

void Canvas::paintBackground(QImage& image) const
{
    image.fill(WinColorToQColor(m_backColor));
    // Also keeps the tiling loops below from stepping by zero.
    if (m_background.isNull())
        return;
    QPainter p(&image);
    if (m_backgroundMode == 1) {
        for (int y = 0; y < image.height(); y += m_background.height())
            for (int x = 0; x < image.width(); x += m_background.width())
                p.drawImage(x, y, m_background);
    } else {
        p.drawImage(0, 0, m_background);
    }
}

void Canvas::clear()
{
    paintBackground(m_picture);
    update();
}

void Canvas::setBackColor(quint32 windowsColor)
{
    // Changing the colour repaints the whole picture, so earlier drawing is lost.
    m_backColor = windowsColor;
    clear();
}

void Canvas::setBackgroundPicture(const QImage& picture, int mode)
{
    m_background = picture;
    m_backgroundMode = mode;
    clear();
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPicture(size().expandedTo(QSize(1, 1)));
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mousePressed(pos.x(), pos.y(), MouseButtonCode(event->button()), ShiftCode(event->modifiers()));
    QWidget::mousePressEvent(event);
}

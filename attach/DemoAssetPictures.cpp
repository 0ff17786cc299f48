/*
 * Draws the demo assets' pictures in memory and returns them as PNG bytes. DrawDemoAssetPicture
 * paints a background, lets one helper draw the shape for the requested kind, adds the caption and
 * encodes the image. The helpers set only brushes and take outline and smoothing from the painter
 * they are given. Within a helper later shapes cover earlier ones, so the order of the calls is
 * part of the drawing.
 */
#include "attach/DemoAssetPictures.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The helpers use absolute coordinates for this size. Their shapes end at about y = 158, above the
// caption's band, which starts at 172; a change of size means adjusting them all.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

void drawElectronics(QPainter& p)
{
    p.setBrush(QColor(0x33, 0x3a, 0x44));
    p.drawRoundedRect(QRectF(85, 30, 150, 100), 6, 6);
    p.setBrush(QColor(0x5b, 0x9b, 0xd5));
    p.drawRect(QRectF(93, 38, 134, 84));
    p.setBrush(QColor(0x70, 0x78, 0x80));
    p.drawRect(QRectF(150, 130, 20, 18));
    p.drawRoundedRect(QRectF(120, 148, 80, 8), 3, 3);
}

void drawFurniture(QPainter& p)
{
    p.setBrush(QColor(0xa0, 0x6a, 0x3c));
    p.drawRect(QRectF(60, 70, 200, 16));
    p.setBrush(QColor(0x7a, 0x4e, 0x2a));
    p.drawRect(QRectF(70, 86, 12, 70));
    p.drawRect(QRectF(238, 86, 12, 70));
    p.drawRect(QRectF(170, 86, 60, 50));
    p.setBrush(QColor(0xd9, 0xb3, 0x8c));
    p.drawRect(QRectF(178, 96, 44, 12));
    p.drawRect(QRectF(178, 114, 44, 12));
}

// The windows and wheels follow the body because they lie on top of it: the wheels reach from y =
// 114 to 150, across its lower edge at 130.
void drawVehicle(QPainter& p)
{
    QPainterPath body;
    body.moveTo(40, 130);
    body.lineTo(40, 105);
    body.lineTo(95, 100);
    body.lineTo(125, 70);
    body.lineTo(215, 70);
    body.lineTo(250, 100);
    body.lineTo(285, 108);
    body.lineTo(285, 130);
    body.closeSubpath();
    p.setBrush(QColor(0xc0, 0x39, 0x2b));
    p.drawPath(body);
    p.setBrush(QColor(0xae, 0xd6, 0xf1));
    p.drawRect(QRectF(132, 78, 36, 22));
    p.drawRect(QRectF(174, 78, 36, 22));
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawEllipse(QPointF(95, 132), 18, 18);
    p.drawEllipse(QPointF(235, 132), 18, 18);
    p.setBrush(QColor(0x99, 0x99, 0x99));
    p.drawEllipse(QPointF(95, 132), 7, 7);
    p.drawEllipse(QPointF(235, 132), 7, 7);
}

void drawMachine(QPainter& p)
{
    const QPointF centre(160, 95);
    QPainterPath gear;
    constexpr int kTeeth = 10;
    // Twenty corners, 18 degrees apart, alternate between radius 62 and 48 and so give ten pointed
    // teeth. The first lies at (222, 95), to the right of the centre.
    for (int i = 0; i < kTeeth * 2; ++i) {
        const double angle = i * M_PI / kTeeth;
        const double radius = i % 2 == 0 ? 62 : 48;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    // Joins the last corner to the first, so that the outline has no gap.
    gear.closeSubpath();
    p.setBrush(QColor(0x7f, 0x8c, 0x8d));
    p.drawPath(gear);
    p.setBrush(QColor(0xec, 0xf0, 0xf1));
    p.drawEllipse(centre, 20, 20);
}

void drawBuilding(QPainter& p)
{
    p.setBrush(QColor(0xb0, 0xb7, 0xbf));
    p.drawRect(QRectF(95, 30, 130, 128));
    p.setBrush(QColor(0xf7, 0xdc, 0x6f));
    // The last column spans x = 194 to 212, inside the wall that ends at 225. The last row ends at
    // y = 136, exactly where the door begins.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(107 + col * 29, 42 + row * 26, 18, 16));
    p.setBrush(QColor(0x5d, 0x6d, 0x7e));
    p.drawRect(QRectF(147, 136, 26, 22));
}

void drawAccessory(QPainter& p)
{
    p.setBrush(QColor(0x27, 0xae, 0x60));
    p.drawRoundedRect(QRectF(70, 70, 180, 50), 4, 4);
    p.setBrush(QColor(0x11, 0x11, 0x11));
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(82 + i * 27, 80, 18, 24));
    p.setBrush(QColor(0xf1, 0xc4, 0x0f));
    // The contacts hang from the board's lower edge at y = 120. The last one starts at 76 + 19 *
    // 8.5 = 237.5 and ends at 242.5, still within the board's right edge at 250.
    for (int i = 0; i < 20; ++i)
        p.drawRect(QRectF(76 + i * 8.5, 120, 5, 10));
}

} // namespace

QByteArray DrawDemoAssetPicture(DemoPictureKind kind, const QString& caption)
{
    // A new QImage has undefined pixels, so the gradient must fill the whole rectangle before
    // anything else is drawn.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0, QColor(0xfd, 0xfe, 0xfe));
    background.setColorAt(1, QColor(0xd6, 0xea, 0xf8));
    p.fillRect(image.rect(), background);
    p.setPen(QPen(QColor(0x2c, 0x3e, 0x50), 2));
    // There is no default branch: a kind without a case here would give a picture with only
    // background and caption.
    switch (kind) {
    case DemoPictureKind::Electronics:
        drawElectronics(p);
        break;
    case DemoPictureKind::Furniture:
        drawFurniture(p);
        break;
    case DemoPictureKind::Vehicle:
        drawVehicle(p);
        break;
    case DemoPictureKind::Machine:
        drawMachine(p);
        break;
    case DemoPictureKind::Building:
        drawBuilding(p);
        break;
    case DemoPictureKind::Accessory:
        drawAccessory(p);
        break;
    }
    QFont font = p.font();
    // A size in pixels keeps the caption's height independent of the screen's resolution.
    font.setPixelSize(20);
    p.setFont(font);
    // Text is drawn in the pen's colour, so the pen changes only now, after the shapes have used
    // it for their outlines.
    p.setPen(QColor(0x1b, 0x26, 0x31));
    p.drawText(QRectF(0, 172, kWidth, 50), Qt::AlignCenter, caption);
    // The painter would otherwise stay active on the image until the function returns; ending it
    // completes the drawing before the image is saved.
    p.end();

    QByteArray png;
    QBuffer buffer(&png);
    // An empty array is the only sign of failure, so a caller has to test for it.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

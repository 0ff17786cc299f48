#include "platform/testing/ReportCuts.h"

#include <QPaintDevice>
#include <QPainter>

#include "platform/report/ReportLayout.h"

QStringList CutReportTexts(const ReportLayout& layout, QPaintDevice* device)
{
    QPainter painter(device);
    // Rounding of glyph advances, not a visible cut.
    const double slack = device->logicalDpiX() / 300.0;
    QStringList cuts;
    for (int page = 0; page < layout.pageCount(); ++page) {
        for (const ReportPageItem& item : layout.items(page)) {
            if (item.text.isEmpty())
                continue;
            painter.setFont(item.font);
            const QRectF room = ReportLayout::textRect(item, device);
            const QRectF needed = painter.boundingRect(room, item.text, ReportLayout::textOption(item));
            if (needed.width() <= room.width() + slack && needed.height() <= room.height() + slack)
                continue;
            cuts << QStringLiteral("page %1: \"%2\" (%3 pt) needs %4×%5 px, has %6×%7")
                        .arg(page + 1)
                        .arg(item.text.left(40))
                        .arg(item.font.pointSizeF(), 0, 'f', 1)
                        .arg(needed.width(), 0, 'f', 1)
                        .arg(needed.height(), 0, 'f', 1)
                        .arg(room.width(), 0, 'f', 1)
                        .arg(room.height(), 0, 'f', 1);
        }
    }
    return cuts;
}

/*
 * Translates colours between Qt and packed Windows values in both directions. Plain values are
 * unpacked byte by byte, while a value with its top bit set goes through systemColor to the
 * application palette. The way back yields plain values, so a system colour does not return to its
 * index.
 */
#include "platform/grid/WinColor.h"

#include <QApplication>
#include <QPalette>

namespace {

QColor systemColor(quint32 index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 5: return palette.color(QPalette::Base);              // window background
    case 6: return palette.color(QPalette::Dark);              // window frame
    case 8: return palette.color(QPalette::Text);              // window text
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 16: return palette.color(QPalette::Mid);              // button shadow
    case 17: return palette.color(QPalette::PlaceholderText);  // grey text
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);            // button highlight
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    default: return palette.color(QPalette::Button);           // 15 button face and the rest
    }
}

} // namespace

QColor WinColorToQColor(quint32 value)
{
    // Only the low byte reaches the palette lookup: 0x8000000F gives index 15, which takes the
    // default branch.
    if (value & 0x80000000u)
        return systemColor(value & 0xFFu);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 QColorToWinColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

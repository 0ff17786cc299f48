#pragma once

#include <QColor>
#include <QtGlobal>

// Colours travel through the program as Windows colour values: 0x00BBGGRR,
// blue in the high byte. Values with the top bit set (0x800000nn) name a
// system colour, which maps to the nearest colour of the application palette.
QColor WinColorToQColor(quint32 value);
quint32 QColorToWinColor(const QColor& color);

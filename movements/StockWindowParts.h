#pragma once

#include <QString>

class PictureButton;
class QWidget;

// A painted button of the stock query windows: named, its caption in the
// tag for the painter, 72 × 26 at (x, y).
PictureButton* MakeStockButton(QWidget* parent, const QString& name, const QString& caption, int x = 0, int y = 0);

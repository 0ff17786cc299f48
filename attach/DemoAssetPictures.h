#pragma once

#include <QByteArray>
#include <QString>

// The pictures of the demo assets, drawn when the demo is made so that no
// image file has to ship with the program.
enum class DemoPictureKind { Electronics, Furniture, Vehicle, Machine, Building, Accessory };

// A 320 × 240 PNG: a sketch of the kind with the caption below it. Empty
// when it could not be encoded.
QByteArray DrawDemoAssetPicture(DemoPictureKind kind, const QString& caption);

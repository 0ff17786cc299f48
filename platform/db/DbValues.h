#pragma once

#include <QString>
#include <QVariant>

// How values go into the database and come out of it, alike on every path
// that sends or reads them.

// Parameters as the database receives them: empty texts become NULL, except
// those wrapped by TextKeepingEmpty.
QVariant BindableValue(const QVariant& value);

// A text to bind that stays '' when it is empty, for the columns whose rows
// hold empty text rather than NULL for "nothing typed". Every other empty
// text is bound as NULL.
QVariant TextKeepingEmpty(const QString& text);

// What TextKeepingEmpty wraps an empty text in, so that binding can tell it
// from the empty texts that mean NULL.
struct KeptEmptyText {
};

// Text of a value read from the database, the same on both backends and
// independent of the user's locale: dates as "yyyy-MM-dd HH:mm:ss", numbers
// with at most 13 significant digits and no trailing zeros.
QString DbValueText(const QVariant& value);

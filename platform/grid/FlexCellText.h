#pragma once

#include <QString>

#include <optional>

#include "platform/text/Decimal4.h"

// How the grid reads the text of a cell and shows it.

// A cell text read as a number (a thousands separator is allowed); false when it is none.
bool FlexReadNumber(const QString& text, double* out);
// The same text read as an exact amount, as a save reads it: no value for
// what a save would refuse.
std::optional<Decimal4> FlexReadDecimal(const QString& text);
// A tick box text: "-1" or any other non-zero number, or "true".
bool FlexIsCheckedText(const QString& text);

// Text shown for `text` under a grid column format such as "0#.##",
// "#,##0.00" or "0#." (digit placeholders 0 and #, "." and ","). Texts that
// are no number, and the empty format, stay as they are.
QString FormatGridNumber(const QString& text, const QString& format);

#pragma once

#include <QString>

#include <optional>

// The text a number shows under a number format, read as a spreadsheet
// reads it, so a printed report and its workbook show the same: sections
// for positive;negative;zero numbers (the negative one without a minus),
// digit places 0 # ?, the first point, thousands commas (and trailing
// commas that divide by a thousand), % (times a hundred), E+00 / E-00
// exponents, literal texts in quotes or after a backslash, other
// characters as they stand; [colours] and fill marks drawn as nothing.
// Digits are rounded half away from zero on the number's 15 significant
// digits, as the sheet rounds them. One exception keeps print and workbook
// alike: a point with no decimal left after it ("0.##" of 12) is dropped,
// as the workbook shows such a number.
QString FormatNumberLikeSheet(double value, const QString& format);

// The same for a number written as a plain decimal ("-109861974542020.86"),
// shown with every digit it has where a double would keep only 15; none
// for a text that is no plain decimal. Exponent formats show the double.
std::optional<QString> FormatDecimalLikeSheet(const QString& decimal, const QString& format);

// The significant digits of a decimal's text: from its first digit that is
// not 0 to its last ("1200.50" has 5, "0.001" 1).
int SignificantDigits(const QString& decimal);

#pragma once

#include <QString>
#include <QVariant>

// Numbers as the program writes them: "%.13g", at most 13 significant
// digits and no trailing zeros (12.5, 0.3, 1e+15), whatever the locale.
QString NumberText(double value);

// A text read as a number: full-width characters are made half-width, then
// the leading decimal number is read (blanks, sign, digits, point, exponent);
// 0 when the text does not start with one. "１２.5元" reads as 12.5.
double TextToNumber(const QString& text);

// Where the leading decimal number of a text already made half-width lies,
// read as TextToNumber reads it: [start, end) holds the digits, point and
// exponent after the blanks and sign; empty when the text starts with none.
struct LeadingNumber {
    bool negative = false;
    qsizetype start = 0;
    qsizetype end = 0;
    bool empty() const { return end <= start; }
};
LeadingNumber FindLeadingNumber(const QString& halfWidth);

// A text read as an integer from its leading decimal digits, after the same
// half-width step and optional blanks and sign; 0 when there are none.
// "2.5" reads as 2. Values beyond 32 bits are held at the nearest limit.
int TextToInteger(const QString& text);

// A code, quantity, amount or date: printable ASCII without spaces that
// holds a digit. Such a text is read whole or not at all: cut short, or
// broken over lines ("2026-12-" over "18"), it reads as another.
bool IsCodeOrNumberText(const QString& text);

// An integer as a 32-bit signed value, for interfaces that take variants.
QVariant MakeIntVariant(qint32 value);

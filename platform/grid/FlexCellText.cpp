/*
 * Reads cell texts as numbers and writes numbers out under a column format. FormatGridNumber
 * splits the format into prefix, digit pattern and suffix, rounds the absolute value in decimal
 * digits, fits those digits to the pattern and puts the sign back last. A text that is no number
 * comes back unchanged.
 */
#include "platform/grid/FlexCellText.h"

#include <algorithm>
#include <cmath>

#include "platform/text/TypedNumber.h"

namespace {

// The digits of a non-negative number rounded half up to `decimals` places,
// taken from its shortest faithful decimal form so that 12.345 rounds to
// 12.35 as written, not as stored in binary.
void RoundDecimal(double value, int decimals, QString* intPart, QString* decPart)
{
    // The short form is preferred, but it switches to an exponent for very large or very small
    // values. The fixed form then stands in, because the steps below need plain digits.
    QString text = QString::number(value, 'f', 15);
    const QString shortest = QString::number(value, 'g', 15);
    if (!shortest.contains(u'e'))
        text = shortest;
    int dot = int(text.indexOf(u'.'));
    QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    // For 12.345 and two places frac is "345" and its third digit is 5, so "1234" becomes "1235"
    // and splits into 12 and 35.
    const bool up = frac.size() > decimals && frac.at(decimals) >= u'5';
    frac = frac.left(decimals).leftJustified(decimals, u'0');
    if (up) {
        QString digits = whole + frac;
        int i = int(digits.size()) - 1;
        // Nines turn to zeros as the carry moves left. 9.99 at one place gives "99", then "00",
        // and the added 1 makes "100", read as 10.0.
        while (i >= 0 && digits.at(i) == u'9')
            digits[i--] = u'0';
        if (i >= 0)
            digits[i] = QChar(digits.at(i).unicode() + 1);
        else
            digits.prepend(u'1');
        whole = digits.left(digits.size() - decimals);
        frac = digits.right(decimals);
    }
    *intPart = whole;
    *decPart = frac;
}

} // namespace

bool FlexReadNumber(const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok && t.contains(u',')) {
        QString plain = t;
        // Commas go wherever they stand: "1,234" reads as 1234 and "1,2" as 12.
        plain.remove(u',');
        v = plain.toDouble(&ok);
    }
    if (ok && out)
        *out = v;
    return ok;
}

std::optional<Decimal4> FlexReadDecimal(const QString& text)
{
    return ReadTypedNumber(text).value;
}

bool FlexIsCheckedText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    double v = 0;
    return FlexReadNumber(t, &v) && v != 0;
}

QString FormatGridNumber(const QString& text, const QString& format)
{
    if (format.isEmpty())
        return text;
    double value = 0;
    if (!FlexReadNumber(text, &value))
        return text;
    QString fmt = format;
    fmt.replace(QLatin1String("Currency"), QLatin1String("#,##0.00"));
    const auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
    int first = 0;
    while (first < fmt.size() && !isPlaceholder(fmt.at(first)))
        ++first;
    if (first == fmt.size())
        return text;
    int last = first;
    while (last < fmt.size() && isPlaceholder(fmt.at(last)))
        ++last;
    const QString prefix = fmt.left(first);
    const QString suffix = fmt.mid(last);
    const QString pattern = fmt.mid(first, last - first);
    const int point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString decPattern = point < 0 ? QString() : pattern.mid(point + 1).remove(u',');
    const bool grouping = intPattern.contains(u',');
    const QString intDigits = QString(intPattern).remove(u',');
    // A 0 forces a digit in its place and in every place to its right.
    const int firstZero = intDigits.indexOf(u'0');
    // For "#,##0" the digits are "###0" with the zero at index 3, so one digit is forced. "0#"
    // forces two and shows 5 as "05".
    const int minInt = firstZero < 0 ? 0 : int(intDigits.size()) - firstZero;
    const int maxDec = int(decPattern.size());
    // Without a 0 after the point lastIndexOf gives -1, so the minimum is 0 and trailing zeros can
    // go entirely.
    const int minDec = int(decPattern.lastIndexOf(u'0')) + 1;

    QString intPart;
    QString decPart;
    RoundDecimal(std::fabs(value), maxDec, &intPart, &decPart);
    while (decPart.size() > minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    if (grouping) {
        // Goes from right to left so that earlier positions stay valid: 1234567 becomes 1234,567
        // and then 1,234,567.
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += u'.' + decPart;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // Decided on the rounded digits, so -0.001 under "0.00" shows as 0.00 without a minus sign.
    const bool zero = !std::any_of(out.begin(), out.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (value < 0 && !zero)
        out.prepend(u'-');
    return prefix + out + suffix;
}

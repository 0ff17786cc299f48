#include "platform/text/Numbers.h"

#include <limits>

#include "platform/text/Width.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Index past the blanks and an optional sign; negative tells the sign.
qsizetype skipBlanksAndSign(const QString& s, bool* negative)
{
    qsizetype i = 0;
    while (i < s.size() && (s.at(i) == u' ' || s.at(i) == u'\t'))
        ++i;
    *negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        *negative = s.at(i) == u'-';
        ++i;
    }
    return i;
}

qsizetype skipDigits(const QString& s, qsizetype i)
{
    while (i < s.size() && isDigit(s.at(i)))
        ++i;
    return i;
}

} // namespace

QString NumberText(double value)
{
    return QString::asprintf("%.13g", value);
}

LeadingNumber FindLeadingNumber(const QString& halfWidth)
{
    const QString& s = halfWidth;
    LeadingNumber number;
    const qsizetype start = skipBlanksAndSign(s, &number.negative);
    qsizetype i = skipDigits(s, start);
    bool digits = i > start;
    if (i < s.size() && s.at(i) == u'.') {
        const qsizetype fraction = skipDigits(s, i + 1);
        digits = digits || fraction > i + 1;
        i = fraction;
    }
    if (!digits)
        return {};
    // An exponent counts only when digits follow it: "3e" reads as 3.
    if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E')) {
        qsizetype e = i + 1;
        if (e < s.size() && (s.at(e) == u'+' || s.at(e) == u'-'))
            ++e;
        const qsizetype end = skipDigits(s, e);
        if (end > e)
            i = end;
    }
    number.start = start;
    number.end = i;
    return number;
}

double TextToNumber(const QString& text)
{
    const QString s = ToHalfWidth(text);
    const LeadingNumber number = FindLeadingNumber(s);
    if (number.empty())
        return 0;
    const double value = s.mid(number.start, number.end - number.start).toDouble();
    return number.negative ? -value : value;
}

int TextToInteger(const QString& text)
{
    const QString s = ToHalfWidth(text);
    bool negative = false;
    qsizetype i = skipBlanksAndSign(s, &negative);
    qint64 value = 0;
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < s.size() && isDigit(s.at(i)); ++i)
        value = std::min(kLimit, value * 10 + (s.at(i).unicode() - u'0'));
    value = negative ? -value : std::min<qint64>(value, std::numeric_limits<int>::max());
    return static_cast<int>(value);
}

QVariant MakeIntVariant(qint32 value)
{
    return QVariant::fromValue<qint32>(value);
}

#include "platform/text/Numbers.h"

#include <cmath>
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
    // Lists show amounts by the hundred thousand and the general formatter
    // took a fifth of such a list. Most are the double nearest to some
    // k / 10000 below 1e9: that decimal has at most 13 significant digits and
    // the double lies far closer to it than half a unit of the 13th digit,
    // so "%.13g" prints exactly that decimal, written here from k directly.
    if (std::fabs(value) < 1e9) {
        const qint64 k = std::llround(value * 10000);
        if (static_cast<double>(k) / 10000 == value) {
            const quint64 magnitude = k < 0 ? quint64(-k) : quint64(k);
            char buffer[24];
            char* end = buffer + sizeof buffer;
            char* p = end;
            quint64 fraction = magnitude % 10000;
            int places = 4;
            while (places > 0 && fraction % 10 == 0 && fraction != 0) {
                fraction /= 10;
                --places;
            }
            if (fraction != 0) {
                for (int i = 0; i < places; ++i, fraction /= 10)
                    *--p = static_cast<char>('0' + fraction % 10);
                *--p = '.';
            }
            quint64 whole = magnitude / 10000;
            do {
                *--p = static_cast<char>('0' + whole % 10);
                whole /= 10;
            } while (whole != 0);
            if (k < 0)
                *--p = '-';
            return QString::fromLatin1(p, end - p);
        }
    }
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

bool IsCodeOrNumberText(const QString& text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7e)
            return false;
        digit = digit || c.isDigit();
    }
    return digit;
}

#include "platform/text/Decimal4.h"

#include <QLocale>

#include <cmath>
#include <iterator>
#include <limits>

#include "platform/text/Numbers.h"
#include "platform/text/Width.h"

namespace {

// The range is kept symmetric so that negating or taking the absolute value
// of any amount stays inside it.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = -kMax;
// Exponents beyond this turn every non-zero number into an overflow or into
// zero anyway; holding them here keeps the arithmetic on them small.
constexpr qint64 kExponentLimit = 100000;

qint64 saturate(bool negative)
{
    return negative ? kMin : kMax;
}

struct Scaled {
    qint64 units = 0;  // magnitude
    bool overflow = false;
    bool inexact = false;  // non-zero digits were rounded away
};

bool appendDigit(qint64* value, char digit)
{
    return !__builtin_mul_overflow(*value, 10, value) && !__builtin_add_overflow(*value, digit - '0', value);
}

// The magnitude of a plain number text s[begin, end) — digits, an optional
// point and an optional exponent, no sign — in ten-thousandths, rounded half
// away from zero. Works on the digits themselves, so nothing is lost to
// binary fractions on the way.
Scaled scaleDigits(const QString& s, qsizetype begin, qsizetype end)
{
    QByteArray digits;  // significant digits, without leading zeros
    qint64 fractionDigits = 0;
    bool inFraction = false;
    qsizetype i = begin;
    for (; i < end; ++i) {
        const QChar c = s.at(i);
        if (c == u'.') {
            inFraction = true;
            continue;
        }
        if (c == u'e' || c == u'E')
            break;
        if (inFraction)
            ++fractionDigits;
        if (digits.isEmpty() && c == u'0')
            continue;
        digits += static_cast<char>(c.unicode());
    }
    qint64 exponent = 0;
    if (i < end) {
        ++i;
        bool negative = false;
        if (i < end && (s.at(i) == u'+' || s.at(i) == u'-'))
            negative = s.at(i++) == u'-';
        for (; i < end; ++i)
            exponent = std::min(kExponentLimit, exponent * 10 + (s.at(i).unicode() - u'0'));
        if (negative)
            exponent = -exponent;
    }

    Scaled out;
    if (digits.isEmpty())
        return out;
    const qint64 shift = exponent - fractionDigits + 4;
    const qint64 length = digits.size();
    if (shift >= 0) {
        if (length + shift > 19) {
            out.overflow = true;
            return out;
        }
        for (char d : digits)
            out.overflow = out.overflow || !appendDigit(&out.units, d);
        for (qint64 k = 0; k < shift; ++k)
            out.overflow = out.overflow || !appendDigit(&out.units, '0');
        return out;
    }
    const qint64 keep = length + shift;  // digits left of the rounding place
    if (keep < 0) {
        out.inexact = true;  // the first digit is never 0, and it goes
        return out;
    }
    if (keep > 19) {
        out.overflow = true;
        return out;
    }
    for (qint64 k = 0; k < keep; ++k)
        out.overflow = out.overflow || !appendDigit(&out.units, digits.at(k));
    const bool roundUp = digits.at(keep) >= '5';
    bool droppedNonZero = false;
    for (qint64 k = keep; k < length; ++k)
        droppedNonZero = droppedNonZero || digits.at(k) != '0';
    out.inexact = droppedNonZero;
    if (roundUp)
        out.overflow = out.overflow || __builtin_add_overflow(out.units, 1, &out.units);
    return out;
}

// A plain number text that must be the whole of s; with `exact`, one that
// needs no rounding.
std::optional<Decimal4> parseWhole(const QString& s, bool exact = false)
{
    const LeadingNumber number = FindLeadingNumber(s);
    if (number.empty() || number.end != s.size())
        return std::nullopt;
    const Scaled scaled = scaleDigits(s, number.start, number.end);
    if (scaled.overflow || (exact && scaled.inexact))
        return std::nullopt;
    return Decimal4::fromUnits(number.negative ? -scaled.units : scaled.units);
}

} // namespace

Decimal4 Decimal4::fromUnits(qint64 units)
{
    return Decimal4(units);
}

std::optional<Decimal4> Decimal4::parseStrict(const QString& text)
{
    return parseWhole(ToHalfWidth(text).trimmed());
}

Decimal4 Decimal4::parseLeading(const QString& text)
{
    const QString s = ToHalfWidth(text);
    const LeadingNumber number = FindLeadingNumber(s);
    if (number.empty())
        return {};
    const Scaled scaled = scaleDigits(s, number.start, number.end);
    if (scaled.overflow)
        return Decimal4(saturate(number.negative));
    return Decimal4(number.negative ? -scaled.units : scaled.units);
}

std::optional<Decimal4> Decimal4::fromDb(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        qint64 units = 0;
        if (__builtin_mul_overflow(value.toLongLong(), kScale, &units) || units < kMin)
            return std::nullopt;
        return Decimal4(units);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Most stored amounts are the double nearest to some k / 10000; that
        // double's shortest text is exactly k / 10000 (at most 15 significant
        // digits read back unchanged), so k is the answer without the text.
        if (std::fabs(d) < 1e11) {
            const qint64 k = std::llround(d * kScale);
            if (static_cast<double>(k) / kScale == d)
                return Decimal4(k);
        }
        // The shortest text that reads back as the same double is the
        // decimal the value was written as (0.1 rather than
        // 0.1000000000000000055...), so rounding it is rounding what was meant.
        return parseWhole(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
    default:
        return parseWhole(value.toString().trimmed());
    }
}

std::optional<Decimal4> Decimal4::parseExact(const QString& text)
{
    return parseWhole(text, true);
}

QVariant Decimal4::toDb() const
{
    if (isOverflow())
        return QVariant();
    return QVariant(exactText());
}

QString Decimal4::text() const
{
    if (isOverflow())
        return QString();
    return NumberText(toDouble());
}

QString Decimal4::exactText() const
{
    if (isOverflow())
        return QString();
    const quint64 magnitude = m_units < 0 ? quint64(-m_units) : quint64(m_units);
    // Written backwards into one buffer: saves write an amount for every
    // line, and a text made of pieces cost more than the rest of the line.
    char16_t buffer[32];
    char16_t* const end = buffer + std::size(buffer);
    char16_t* at = end;
    quint64 fraction = magnitude % kScale;
    if (fraction != 0) {
        int digits = 4;
        for (; fraction % 10 == 0; fraction /= 10)
            --digits;
        for (; digits > 0; --digits, fraction /= 10)
            *--at = static_cast<char16_t>(u'0' + fraction % 10);
        *--at = u'.';
    }
    quint64 whole = magnitude / kScale;
    do {
        *--at = static_cast<char16_t>(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (m_units < 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

double Decimal4::toDouble() const
{
    if (isOverflow())
        return std::numeric_limits<double>::quiet_NaN();
    // Below 2^53 both numbers are exact doubles and the division rounds once,
    // giving the same double as reading the decimal text would.
    constexpr qint64 kExactDouble = qint64(1) << 53;
    if (m_units > -kExactDouble && m_units < kExactDouble)
        return static_cast<double>(m_units) / static_cast<double>(kScale);
    return exactText().toDouble();
}

Decimal4 Decimal4::abs() const
{
    if (isOverflow())
        return *this;
    return Decimal4(m_units < 0 ? -m_units : m_units);
}

Decimal4 Decimal4::operator-() const
{
    if (isOverflow())
        return *this;
    return Decimal4(-m_units);
}

Decimal4& Decimal4::operator+=(const Decimal4& other)
{
    qint64 sum = 0;
    // A sum of kMin and a negative lands on the marker itself: an overflow too.
    if (isOverflow() || other.isOverflow() || __builtin_add_overflow(m_units, other.m_units, &sum))
        m_units = kOverflow;
    else
        m_units = sum;
    return *this;
}

Decimal4& Decimal4::operator-=(const Decimal4& other)
{
    return *this += -other;
}

Decimal4 Decimal4::times(const Decimal4& other) const
{
    if (isOverflow() || other.isOverflow())
        return Decimal4(kOverflow);
    const __int128 product = static_cast<__int128>(m_units) * other.m_units;
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 rounded = magnitude / kScale;
    if (magnitude % kScale * 2 >= kScale)
        ++rounded;
    if (rounded > kMax)
        return Decimal4(kOverflow);
    const qint64 units = static_cast<qint64>(rounded);
    return Decimal4(product < 0 ? -units : units);
}

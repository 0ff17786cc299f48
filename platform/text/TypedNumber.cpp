/*
 * Parses typed numbers into Decimal4 and sorts what it refuses into faults, which the line and
 * amount readers turn into messages with the field's name in front. Text is made half-width before
 * parsing. ReadTypedLine reads the quantity through ReadTypedAmount and the price through
 * ReadTypedNumber, and stops at the first fault.
 */
#include "platform/text/TypedNumber.h"

#include <QRegularExpression>

#include "platform/text/Numbers.h"
#include "platform/text/Width.h"

namespace {

// Digits grouped by threes from the left of the point, as a person writes
// thousands; the groups must all be there, so "1,00" is no number.
QString withoutGroupSeparators(const QString& text)
{
    // 12,345.5 becomes 12345.5, while 1,00 keeps its comma and later fails as not a number.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (!text.contains(u',') || !grouped.match(text).hasMatch())
        return text;
    QString plain = text;
    plain.remove(u',');
    return plain;
}

} // namespace

QString TypedNumber::reason() const
{
    switch (fault) {
    case Fault::None: return {};
    case Fault::NotANumber: return QStringLiteral("不是数字");
    case Fault::OutOfRange: return QStringLiteral("超出范围");
    case Fault::TooManyDecimals: return QStringLiteral("最多4位小数");
    }
    return {};
}

TypedNumber ReadTypedNumber(const QString& text)
{
    const QString plain = withoutGroupSeparators(ToHalfWidth(text).trimmed());
    TypedNumber out;
    const LeadingNumber number = FindLeadingNumber(plain);
    // out starts as NotANumber, so this return needs no assignment.
    if (number.empty() || number.end != plain.size())
        return out;
    const std::optional<Decimal4> value = Decimal4::parseStrict(plain);
    if (!value || !value->isStorable()) {
        out.fault = TypedNumber::Fault::OutOfRange;
        return out;
    }
    // parseExact also refuses numbers beyond the range, so the range check has to come first or
    // they would be reported as having too many decimals.
    if (!Decimal4::parseExact(plain)) {
        out.fault = TypedNumber::Fault::TooManyDecimals;
        return out;
    }
    out.value = value;
    out.fault = TypedNumber::Fault::None;
    return out;
}

TypedNumber ReadLeadingTypedNumber(const QString& text)
{
    const QString halfWidth = ToHalfWidth(text);
    // Group separators are not removed here: 1,000 reads as 1. A huge number such as 1e30 comes
    // back as the largest units, which the storable check then refuses.
    const Decimal4 value = Decimal4::parseLeading(halfWidth);
    TypedNumber out;
    if (!value.isStorable()) {
        out.fault = TypedNumber::Fault::OutOfRange;
        return out;
    }
    // The sign plays no part in what rounding would drop.
    const LeadingNumber number = FindLeadingNumber(halfWidth);
    if (!number.empty() && !Decimal4::parseExact(halfWidth.mid(number.start, number.end - number.start))) {
        out.fault = TypedNumber::Fault::TooManyDecimals;
        return out;
    }
    out.value = value;
    out.fault = TypedNumber::Fault::None;
    return out;
}

TypedLine ReadTypedLine(const QString& quantity, const QString& price)
{
    TypedLine line;
    const TypedAmount typed = ReadTypedAmount(QStringLiteral("数量"), quantity);
    if (!typed.ok()) {
        line.fault = typed.fault;
        return line;
    }
    line.quantity = typed.value;
    // A blank price is left without a value, which keeps it distinct from a typed 0.
    if (!price.trimmed().isEmpty()) {
        const TypedNumber n = ReadTypedNumber(price);
        if (!n.ok()) {
            line.fault = QStringLiteral("单价") + n.reason();
            return line;
        }
        line.price = n.value;
    }
    return line;
}

TypedAmount ReadTypedAmount(const QString& field, const QString& text)
{
    TypedAmount amount;
    if (text.trimmed().isEmpty())
        return amount;
    const TypedNumber n = ReadTypedNumber(text);
    if (n.ok())
        amount.value = *n.value;
    else
        amount.fault = field + n.reason();
    return amount;
}

/*
 * Reads typed dates by matching a pattern on the half-width, trimmed text, then letting QDate and
 * QTime reject impossible values.
 */
#include "platform/text/TypedDate.h"

#include <QRegularExpression>

#include "platform/text/Width.h"

std::optional<QDate> ReadTypedDate(const QString& text)
{
    // \2 repeats the first separator, so 2026-1/5 does not match.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(ToHalfWidth(text).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Seconds left out capture as empty text, which toInt turns into 0.
    if (m.hasCaptured(5) && !QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt()).isValid())
        return std::nullopt;
    return date;
}

QString BadDateText(const QString& field)
{
    return field + QStringLiteral("不是有效日期");
}

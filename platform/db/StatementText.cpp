#include "platform/db/StatementText.h"

#include <cmath>
#include <functional>

#include "platform/db/DbValues.h"

namespace {

// An escape string whatever the session's standard_conforming_strings says:
// backslashes and quotes doubled. A NUL would cut the statement short in
// the client library, so such a text is left to the prepared path.
std::optional<QString> quoted(const QString& text)
{
    if (text.contains(QChar(0)))
        return std::nullopt;
    QString out;
    out.reserve(text.size() + 4);
    out += QLatin1String("E'");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'\'')
            out += c;
        out += c;
    }
    out += u'\'';
    return out;
}

std::optional<QString> literal(const QVariant& raw)
{
    const QVariant value = BindableValue(raw);
    if (value.isNull())
        return QStringLiteral("NULL");
    // Numbers are quoted too: an unquoted number would be an integer where
    // a marker takes the type of the column it meets (a text code).
    const std::optional<QString> text = PlainValueText(value);
    return text ? quoted(*text) : std::nullopt;
}

// The statement with each `?` marker outside quotes and comments replaced
// by what `marker` gives for it (its index from 0); none when a marker gets
// nothing or the text is not plain enough to be sure where markers are.
std::optional<QString> replaceMarkers(const QString& sql, qsizetype extra,
                                      const std::function<std::optional<QString>(qsizetype)>& marker,
                                      qsizetype* count)
{
    QString out;
    out.reserve(sql.size() + extra);
    qsizetype next = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quoted literal or name: '' (or "") inside stays inside. An
            // E'' string may also escape with a backslash.
            const bool backslashes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e');
            const qsizetype start = i;
            for (++i; i < n; ++i) {
                if (backslashes && sql[i] == u'\\') {
                    ++i;
                    continue;
                }
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            if (i >= n)
                return std::nullopt;  // unterminated: leave it to the server's parser
            out += QStringView(sql).mid(start, i - start + 1);
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return std::nullopt;
            out += QStringView(sql).mid(i, end + 2 - i);
            i = end + 1;
            continue;
        }
        if (c == u'$')
            return std::nullopt;  // dollar quoting or a numbered marker
        if (c == u'?') {
            const std::optional<QString> value = marker(next++);
            if (!value)
                return std::nullopt;
            out += *value;
            continue;
        }
        out += c;
    }
    *count = next;
    return out;
}

} // namespace

std::optional<QString> RefusedValue(const QVariantList& params)
{
    for (const QVariant& value : params) {
        if (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->contains(QChar(0)))
            return QStringLiteral("文本中含有空字符(NUL),不能保存");
    }
    return std::nullopt;
}

std::optional<QString> PlainValueText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return value.toString();
    default:
        return std::nullopt;
    }
}

std::optional<QString> StatementWithValues(const QString& sql, const QVariantList& params)
{
    qsizetype count = 0;
    const std::optional<QString> out = replaceMarkers(
        sql, params.size() * 12,
        [&params](qsizetype i) { return i < params.size() ? literal(params[i]) : std::nullopt; }, &count);
    if (!out || count != params.size())
        return std::nullopt;
    return out;
}

std::optional<QString> StatementWithNumberedMarkers(const QString& sql, qsizetype params)
{
    qsizetype count = 0;
    const std::optional<QString> out = replaceMarkers(
        sql, params * 3, [](qsizetype i) { return std::optional<QString>(u'$' + QString::number(i + 1)); }, &count);
    if (!out || count != params)
        return std::nullopt;
    return out;
}

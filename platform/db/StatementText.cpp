#include "platform/db/StatementText.h"

#include <cmath>

#include "platform/db/Connection.h"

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
    switch (value.typeId()) {
    case QMetaType::QString:
        return quoted(value.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Quoted too: an unquoted number would be an integer where a
        // marker takes the type of the column it meets (a text code).
        return quoted(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return quoted(value.toString());
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> StatementWithValues(const QString& sql, const QVariantList& params)
{
    QString out;
    out.reserve(sql.size() + params.size() * 12);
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
            if (next >= params.size())
                return std::nullopt;
            const std::optional<QString> value = literal(params[next++]);
            if (!value)
                return std::nullopt;
            out += *value;
            continue;
        }
        out += c;
    }
    if (next != params.size())
        return std::nullopt;
    return out;
}

#include "platform/db/RowsValue.h"

#include <algorithm>

void ListValue::append(const QString& text)
{
    m_text += m_count++ == 0 ? u'{' : u',';
    if (text.isEmpty()) {
        m_text += QLatin1String("NULL");
        return;
    }
    m_text += u'"';
    // Plain stretches go in whole, not character by character.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\\') {
            m_text.append(text.constData() + plain, i - plain);
            m_text += u'\\';
            plain = i;
        }
    }
    m_text.append(text.constData() + plain, text.size() - plain);
    m_text += u'"';
}

void ListValue::append(qint64 number)
{
    m_text += m_count++ == 0 ? u'{' : u',';
    m_text += QString::number(number);
}

QVariant ListValue::value() const
{
    return m_count == 0 ? QVariant(QStringLiteral("{}")) : QVariant(m_text + u'}');
}

RowsValue::RowsValue(QStringList names)
    : m_names(std::move(names))
{
}

namespace {

// How a character of a value is written in JSON: as it is, escaped with a
// backslash, or (a control character) as \u and four hex digits. A NUL
// stays as it is, for the statement to refuse like any other value holding
// one (the server would refuse "\u0000" with an error of its own).
int jsonWidth(QChar c)
{
    if (c == u'"' || c == u'\\')
        return 2;
    return c.unicode() < 0x20 && c.unicode() != 0 ? 6 : 1;
}

} // namespace

void RowsValue::append(const QStringList& values)
{
    // The row's length first, then the row written in place: appending a
    // character at a time cost more than the rest of the save's work here.
    qsizetype length = 3;  // "[" or ",", "{" and "}"
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        length += (i > 0 ? 4 : 3) + m_names[i].size();
        const QString value = values.value(i);
        length += value.isEmpty() ? 4 : 2;
        for (const QChar c : value)
            length += jsonWidth(c);
    }
    const qsizetype from = m_text.size();
    m_text.resize(from + length);
    QChar* out = m_text.data() + from;
    auto put = [&out](char16_t c) { *out++ = QChar(c); };
    auto putText = [&out](const QString& text) { out = std::copy(text.cbegin(), text.cend(), out); };
    put(m_count++ == 0 ? u'[' : u',');
    put(u'{');
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            put(u',');
        put(u'"');
        putText(m_names[i]);
        put(u'"');
        put(u':');
        const QString value = values.value(i);
        if (value.isEmpty()) {
            putText(QStringLiteral("null"));
            continue;
        }
        put(u'"');
        for (const QChar c : value) {
            switch (jsonWidth(c)) {
            case 1:
                put(c.unicode());
                break;
            case 2:
                put(u'\\');
                put(c.unicode());
                break;
            default: {
                static const char16_t kHex[] = u"0123456789abcdef";
                put(u'\\');
                put(u'u');
                put(u'0');
                put(u'0');
                put(kHex[c.unicode() >> 4]);
                put(kHex[c.unicode() & 0xf]);
            }
            }
        }
        put(u'"');
    }
    put(u'}');
}

QVariant RowsValue::value() const
{
    return m_count == 0 ? QVariant(QStringLiteral("[]")) : QVariant(m_text + u']');
}

#include "platform/db/RowsValue.h"

void ListValue::append(const QString& text)
{
    m_text += m_count++ == 0 ? u'{' : u',';
    if (text.isEmpty()) {
        m_text += QLatin1String("NULL");
        return;
    }
    m_text += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            m_text += u'\\';
        m_text += c;
    }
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

void RowsValue::append(const QStringList& values)
{
    m_text += m_count++ == 0 ? u'[' : u',';
    m_text += u'{';
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            m_text += u',';
        m_text += u'"' + m_names[i] + QLatin1String("\":");
        const QString value = values.value(i);
        if (value.isEmpty()) {
            m_text += QLatin1String("null");
            continue;
        }
        m_text += u'"';
        for (const QChar c : value) {
            if (c == u'"' || c == u'\\') {
                m_text += u'\\';
                m_text += c;
            } else if (c.unicode() < 0x20 && c.unicode() != 0) {
                // A NUL stays as it is, for the statement to refuse like
                // any other value holding one (the server would refuse
                // "\u0000" with an error of its own).
                m_text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                m_text += c;
            }
        }
        m_text += u'"';
    }
    m_text += u'}';
}

QVariant RowsValue::value() const
{
    return m_count == 0 ? QVariant(QStringLiteral("[]")) : QVariant(m_text + u']');
}

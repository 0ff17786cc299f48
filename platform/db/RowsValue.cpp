#include "platform/db/RowsValue.h"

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

void RowsValue::append(const QStringList& values)
{
    m_text += m_count++ == 0 ? u'[' : u',';
    m_text += u'{';
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            m_text += u',';
        m_text += u'"';
        m_text += m_names[i];
        m_text += QLatin1String("\":");
        if (i >= values.size() || values[i].isEmpty()) {
            m_text += QLatin1String("null");
            continue;
        }
        const QString& value = values[i];
        m_text += u'"';
        // Plain stretches go in whole, not character by character.
        qsizetype plain = 0;
        for (qsizetype j = 0; j < value.size(); ++j) {
            const QChar c = value[j];
            if (c == u'"' || c == u'\\') {
                m_text.append(value.constData() + plain, j - plain);
                m_text += u'\\';
                plain = j;
            } else if (c.unicode() < 0x20 && c.unicode() != 0) {
                // A NUL stays as it is, for the statement to refuse like
                // any other value holding one (the server would refuse
                // "\u0000" with an error of its own).
                m_text.append(value.constData() + plain, j - plain);
                m_text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                plain = j + 1;
            }
        }
        m_text.append(value.constData() + plain, value.size() - plain);
        m_text += u'"';
    }
    m_text += u'}';
}

QVariant RowsValue::value() const
{
    return m_count == 0 ? QVariant(QStringLiteral("[]")) : QVariant(m_text + u']');
}

/*
 * Converts values on their way into the database and turns those read back into text.
 * TextKeepingEmpty marks an empty text by wrapping it in a type of its own, which BindableValue
 * recognises and unwraps.
 */
#include "platform/db/DbValues.h"

#include <QDateTime>

#include "platform/text/Numbers.h"

QVariant TextKeepingEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant::fromValue(KeptEmptyText{}) : QVariant(text);
}

QVariant BindableValue(const QVariant& value)
{
    // The string is empty but not null: Qt's drivers bind it as '', while a null one would become
    // NULL.
    if (value.metaType() == QMetaType::fromType<KeptEmptyText>())
        return QVariant(QString(QLatin1String("")));
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return value;
}

QString DbValueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(value.toDouble());
    case QMetaType::Bool:
        // QVariant's own text for a bool would be "true" or "false".
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

#include "platform/db/LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void KeepLocalTimeZoneLoaded()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The C library's own default; Qt reads this value as "the system zone".
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

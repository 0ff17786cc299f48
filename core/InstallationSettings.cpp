#include "core/InstallationSettings.h"

#include <QSettings>

#include "core/ProgramFolder.h"

QString InstallationSetting(const QString& key, const QString& defaultValue)
{
    QSettings settings(ProgramFile(QStringLiteral("storekeeper.ini")), QSettings::IniFormat);
    return settings.value(key, defaultValue).toString();
}

QString ClientFilePassPhrase()
{
    return InstallationSetting(QStringLiteral("Security/ClientKey"), QStringLiteral("qv8k3m2x"));
}

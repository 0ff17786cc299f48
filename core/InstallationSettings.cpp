#include "core/InstallationSettings.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

#include "core/ProgramFolder.h"

namespace {

QString settingsFile()
{
    return ProgramFile(QStringLiteral("storekeeper.ini"));
}

} // namespace

QString InstallationSetting(const QString& key, const QString& defaultValue)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(key, defaultValue).toString();
}

bool InstallationSettingsReadable()
{
    // A missing file is an installation that keeps every default.
    QFile file(settingsFile());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read here rather than asked of QSettings: a file it has read once in
    // this process stays "readable" to it after being spoilt.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    if (utf8.hasError())
        return false;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView l = line.trimmed();
        const bool comment = l.startsWith(u';') || l.startsWith(u'#');
        const bool section = l.startsWith(u'[') && l.endsWith(u']');
        if (!l.isEmpty() && !comment && !section && !l.contains(u'='))
            return false;
    }
    return true;
}

QString ClientFilePassPhrase()
{
    return InstallationSetting(QStringLiteral("Security/ClientKey"), QStringLiteral("qv8k3m2x"));
}

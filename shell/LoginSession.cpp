/*
 * Checks a login and sets up the session that follows from it, with the remembered login names and
 * the list colours read from the settings file. PerformLogin drives the order: clear the old user,
 * check the password, load the user, remember the name, write the log, load the colours. Its
 * results go into shared globals, and a failed check stops before the user is loaded or anything
 * is remembered.
 */
#include "shell/LoginSession.h"

#include <QDomElement>

#include "access/Passwords.h"
#include "core/Globals.h"
#include "core/GridOptions.h"
#include "core/SettingsFile.h"
#include "core/SystemLog.h"
#include "platform/db/Recordset.h"

namespace {

const QString kUserList = QStringLiteral("User");
const QString kUserEntry = QStringLiteral("Name");

QDomElement userList(const ConfigDocument& config)
{
    return config.root().firstChildElement(kUserList);
}

} // namespace

QStringList RememberedLoginNames(const ConfigDocument& config)
{
    QStringList names;
    // Takes each child element whatever its tag, in document order, so the name used last comes
    // last.
    for (QDomElement e = userList(config).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.text();
    return names;
}

bool RememberLoginName(ConfigDocument& config, const QString& name)
{
    QDomElement list = userList(config);
    if (list.isNull()) {
        list = config.document().createElement(kUserList);
        config.root().appendChild(list);
    }
    // An existing entry is removed and added again at the end: A, B, C becomes B, C, A when A logs
    // in. The loop must stop after the removal, since a detached element has no next sibling to go
    // on to.
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.text() == name) {
            list.removeChild(e);
            break;
        }
    }
    QDomElement entry = config.document().createElement(kUserEntry);
    entry.appendChild(config.document().createTextNode(name));
    list.appendChild(entry);
    return config.save(ConfigFilePath());
}

GridColors ReadGridColorSettings()
{
    const QString file = ConfigFilePath();
    const auto read = [&file](const char* key, quint32 fallback) {
        QString text;
        ReadConfigValue(file, QStringLiteral("Config/Color"), QString::fromLatin1(key), text);
        bool ok = false;
        const qlonglong value = text.trimmed().toLongLong(&ok);
        // Text that is empty, not a number or outside 0 to 16777215 gives the default. Parsing as
        // 64 bits lets 4294967295 be read and refused instead of being cut down by the cast.
        return ok && value >= 0 && value <= 0xFFFFFF ? static_cast<quint32>(value) : fallback;
    };
    return {read("FontColor", kDefaultGridColors.fontColor), read("BackColor", kDefaultGridColors.backColor),
            read("BackColorAlternate", kDefaultGridColors.backColorAlternate),
            read("BackColorSel", kDefaultGridColors.backColorSel)};
}

void LoadGridColors()
{
    gGridColors = ReadGridColorSettings();
}

bool DefaultAccountHasNoPassword(QString* failure)
{
    QString password;
    // Runs the same check as a login, but sets none of the session globals here.
    return CheckUserPassword(QStringLiteral("管理员"), password, nullptr, false, failure);
}

bool PerformLogin(LoginRequest request, ConfigDocument& config, QString* failure)
{
    // Cleared before the check, so a failed login does not leave the previous user in place.
    gCurrentUser = {};
    QString code;
    gLoginOk = CheckUserPassword(request.name, request.password, &code, true, failure) ? 1 : 0;
    // Set even when the check fails; gLoginOk alone tells whether the login succeeded.
    gMainMode = request.warehouseMode ? 1 : 2;
    if (!gLoginOk)
        return false;
    gCurrentUser.用户.编号 = code;
    LoadCurrentUser(gConnection, code);
    // The login itself stands; the user only learns the name will not be offered next time.
    if (!RememberLoginName(config, request.name))
        ShowSettingNotSaved(QStringLiteral("登录名记录"), ConfigFilePath());
    WriteSystemLog(QStringLiteral("登录") + (gMainMode == 1 ? QStringLiteral("仓库管理") : QStringLiteral("固定资产管理"))
                   + QStringLiteral("系统"));
    LoadGridColors();
    return true;
}

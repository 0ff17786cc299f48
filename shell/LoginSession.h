#pragma once

#include <QString>
#include <QStringList>

#include "core/CurrentUser.h"
#include "core/Records.h"

class Connection;
class ConfigDocument;

// What the login window hands over when OK is pressed.
struct LoginRequest {
    QString name;
    QString password;
    bool warehouseMode = true;  // the box "登录仓库管理中心"
};

// The OK command of the login: checks the password, sets gLoginOk and
// gMainMode (also on failure), and on success fills gCurrentUser, remembers
// the name in config.dat (telling the user when it cannot), writes the login row and loads the grid colours.
// The password text is reduced to its digest before anything else sees it.
// A check that cannot run puts the text to show into *failure.
bool PerformLogin(LoginRequest request, ConfigDocument& config, QString* failure = nullptr);

// Login names remembered in config.dat, oldest first; the last is the default.
QStringList RememberedLoginNames(const ConfigDocument& config);
// Moves (or adds) the name to the end of the list and saves config.dat;
// false when the file could not be written.
bool RememberLoginName(ConfigDocument& config, const QString& name);

// The colours of "Config/Color" in config.dat; the standard colour where a
// value is missing or is no colour (not a number from 0 to 0xFFFFFF), so a
// spoilt value never turns a list black.
GridColors ReadGridColorSettings();
// gGridColors from ReadGridColorSettings.
void LoadGridColors();

// Does the default administrator still log in with an empty password?
// A check that cannot run puts the text to show into *failure.
bool DefaultAccountHasNoPassword(QString* failure = nullptr);

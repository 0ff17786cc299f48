#pragma once

#include <QString>

#include "core/Records.h"

class Connection;

// What a module works on. Outside a call they point at the module's own
// empty objects; during a call of the entry point at what the caller lent.
extern Connection* gModuleConnection;
extern UserRecord* gModuleUser;
extern CodeName* gModuleTarget;

// Each module library defines this: shows its one window modally and
// returns when the window has closed.
void RunModuleWindow();

class Window;
// Shows the module's window modally and destroys it before returning: the
// library is unloaded right after the entry point returns, so nothing of
// its code may be left waiting for a later deletion.
void ShowModuleWindow(Window* window);

// One system-log row on the lent connection, as the lent user.
void WriteModuleLog(const QString& event);

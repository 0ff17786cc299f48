#pragma once

#include <QString>

#include "platform/db/Connection.h"
#include "shell/core/Records.h"

// Process-wide objects shared by every window of the program and lent to
// the module libraries. They live from InitGlobals to ReleaseGlobals.
extern int gMainMode;  // 1 warehouse management, 2 fixed-asset management
extern Connection gConnection;
extern int gLoginOk;
extern ConnectionSettings gConnectionSettings;
extern UserRecord gCurrentUser;
extern QString gSqlText;
extern QString gFixedColumnsSetting;
extern GridColors gGridColors;

// Puts every global in its starting state and registers what the shell owns
// with the data layer (its stored procedures).
void InitGlobals();
// Closes the connection first, then empties the rest.
void ReleaseGlobals();

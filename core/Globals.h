#pragma once

#include <QString>

#include "core/ItemListPainter.h"
#include "core/Records.h"
#include "platform/db/Connection.h"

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
extern ItemListPainter gBasicDataPainter;    // group bar of BasicDataWindow
extern ItemListPainterAlt gNavMenuPainter;  // navigation bar of WarehouseMainWindow

// Opener parameters: set by a command just before it opens its window.
extern int gBasicDataKind;        // first kind shown by BasicDataWindow
extern int gFlowDocType;          // document type edited by DocTypeFlowWindow
extern int gDocumentQueryTarget;  // 1 document query window, 2 the user's own documents
extern int gAssetLogQueryKind;    // log kind preset in AssetLogQueryWindow

// Puts every global in its starting state and registers what the shell owns
// with the data layer (its stored procedures).
void InitGlobals();
// Closes the connection first, then empties the rest.
void ReleaseGlobals();

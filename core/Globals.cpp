/*
 * Defines the objects shared by the whole process and the two functions that empty the session's
 * part of them at start and end.
 */
#include "core/Globals.h"

int gMainMode = 0;
Connection gConnection;
int gLoginOk = 0;
ConnectionSettings gConnectionSettings;
UserRecord gCurrentUser;
QString gSqlText;
QString gFixedColumnsSetting;
GridColors gGridColors;
ItemListPainter gBasicDataPainter;
ItemListPainterAlt gNavMenuPainter;
int gBasicDataKind = 0;
int gFlowDocType = 0;
int gDocumentQueryTarget = 0;
int gAssetLogQueryKind = 0;

void InitGlobals()
{
    gMainMode = 0;
    gLoginOk = 0;
    gConnectionSettings = {};
    gCurrentUser = {};
    gSqlText.clear();
    gFixedColumnsSetting.clear();
    gGridColors = {};
}

// gMainMode and gLoginOk keep their values here; a caller that needs them at zero sets them
// itself.
void ReleaseGlobals()
{
    gConnection.close();
    gConnectionSettings = {};
    gCurrentUser = {};
    gSqlText.clear();
    gFixedColumnsSetting.clear();
    gGridColors = {};
}

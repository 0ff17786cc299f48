/*
 * Gathers the subsystems' registration functions behind two independent entry points, one for
 * stored procedures and one for resets of globals.
 */
#include "procedures/AllProcedures.h"

#include "access/ApprovalFlows.h"
#include "assets/AssetOperations.h"
#include "assets/Assets.h"
#include "core/CoreProcedures.h"
#include "movements/MovementsWindows.h"
#include "shell/ShellWindows.h"
#include "stock/StockPosting.h"

// AllProceduresTest searches this file's text for each registration name followed by "();", so
// keep the calls written out.
void RegisterAllProcedures()
{
    RegisterCoreProcedures();
    RegisterAccessProcedures();
    RegisterAssetProcedures();
    RegisterStockProcedures();
    RegisterMovementsProcedures();
}

void RegisterAllGlobalsResets()
{
    RegisterShellGlobalsReset();
    RegisterAssetsGlobalsReset();
    RegisterMovementsGlobalsReset();
}

#include "procedures/AllProcedures.h"

#include "access/ApprovalFlows.h"
#include "assets/AssetOperations.h"
#include "assets/Assets.h"
#include "movements/MovementsWindows.h"
#include "shell/ShellWindows.h"
#include "core/ShellProcedures.h"
#include "stock/StockPosting.h"

void RegisterAllProcedures()
{
    RegisterShellProcedures();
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

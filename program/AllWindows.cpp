/*
 * Calls the registration functions of six subsystems one after another, so that a single call
 * makes their windows and commands known.
 */
#include "program/AllWindows.h"

#include "access/AccessWindows.h"
#include "assets/Assets.h"
#include "masterdata/MasterDataWindows.h"
#include "movements/MovementsWindows.h"
#include "shell/ShellWindows.h"
#include "stock/StockWindows.h"

void RegisterAllWindows()
{
    RegisterAccessWindows();
    RegisterMasterDataWindows();
    RegisterShellWindows();
    RegisterAssetWindows();
    RegisterStockWindows();
    RegisterMovementsWindows();
}

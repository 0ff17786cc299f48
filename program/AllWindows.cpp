#include "program/AllWindows.h"

#include "access/AccessWindows.h"
#include "assets/Assets.h"
#include "masterdata/MasterDataWindows.h"
#include "shell/ShellWindows.h"

void RegisterAllWindows()
{
    RegisterAccessWindows();
    RegisterMasterDataWindows();
    RegisterShellWindows();
    RegisterAssetWindows();
}

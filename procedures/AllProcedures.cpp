#include "procedures/AllProcedures.h"

#include "assets/AssetOperations.h"
#include "shell/core/ShellProcedures.h"

void RegisterAllProcedures()
{
    RegisterShellProcedures();
    RegisterAssetProcedures();
}

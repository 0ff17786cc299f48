#include "procedures/AllProcedures.h"

#include "access/ApprovalFlows.h"
#include "assets/AssetOperations.h"
#include "shell/core/ShellProcedures.h"

void RegisterAllProcedures()
{
    RegisterShellProcedures();
    RegisterAccessProcedures();
    RegisterAssetProcedures();
}

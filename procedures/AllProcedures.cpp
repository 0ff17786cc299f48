#include "procedures/AllProcedures.h"

#include "access/ApprovalFlows.h"
#include "shell/core/ShellProcedures.h"
#include "stock/StockPosting.h"

void RegisterAllProcedures()
{
    RegisterShellProcedures();
    RegisterAccessProcedures();
    RegisterStockProcedures();
}

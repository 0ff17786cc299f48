#include "procedures/AllProcedures.h"

#include "shell/core/ShellProcedures.h"

void RegisterAllProcedures()
{
    RegisterShellProcedures();
}

/*
 * Makes NextTailProcedure callable under the name 生成尾号 with its two parameters.
 */
#include "core/ShellProcedures.h"

#include "platform/db/StoredProcedures.h"
#include "core/SerialNumbers.h"

void RegisterShellProcedures()
{
    RegisterProcedure("生成尾号", {"@编号类型", "@编号序列"}, &NextTailProcedure);
}

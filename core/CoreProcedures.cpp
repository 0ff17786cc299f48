/*
 * Registers one procedure name with its two parameter names and handler.
 */
#include "core/CoreProcedures.h"

#include "core/SerialNumbers.h"
#include "platform/db/StoredProcedures.h"

void RegisterCoreProcedures()
{
    RegisterProcedure("生成尾号", {"@编号类型", "@编号序列"}, &NextTailProcedure);
}

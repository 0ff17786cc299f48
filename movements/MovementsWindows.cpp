#include "movements/MovementsWindows.h"

#include "movements/DocumentQueryWindows.h"
#include "movements/DocumentReversal.h"
#include "movements/MovementDocumentWindows.h"
#include "platform/db/StoredProcedures.h"

void RegisterMovementsWindows()
{
    RegisterMovementDocumentWindows();
    RegisterDocumentQueryWindows();
}

void RegisterMovementsProcedures()
{
    RegisterProcedure(QStringLiteral("删除单据"), {"@单据编号"}, &DeleteDocumentProcedure);
    RegisterProcedure(QStringLiteral("单据反冲"), {"@单据编号"}, &ReverseDocumentProcedure);
}

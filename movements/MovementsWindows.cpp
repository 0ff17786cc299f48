#include "movements/MovementsWindows.h"

#include "movements/DocumentQueryWindows.h"
#include "movements/DocumentReversal.h"
#include "movements/MovementDocumentWindows.h"

void RegisterMovementsWindows()
{
    RegisterMovementDocumentWindows();
    RegisterDocumentQueryWindows();
}

void RegisterMovementsProcedures()
{
    RegisterDocumentReversalProcedures();
}

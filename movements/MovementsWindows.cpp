#include "movements/MovementsWindows.h"

#include "movements/MovementDocumentWindows.h"

void RegisterMovementsWindows()
{
    RegisterMovementDocumentWindows();
}

void RegisterMovementsProcedures()
{
}

#include "movements/MovementsWindows.h"

void RegisterMovementsWindows()
{
}

void RegisterMovementsProcedures()
{
}

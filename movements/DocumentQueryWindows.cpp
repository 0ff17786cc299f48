/*
 * Defines a registration function with an empty body; it registers nothing.
 */
#include "movements/DocumentQueryWindows.h"

void RegisterDocumentQueryWindows()
{
}

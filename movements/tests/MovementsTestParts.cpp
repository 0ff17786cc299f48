/*
 * Registers, during static initialisation, the globals reset and the procedures that the movement
 * tests run with.
 */
#include "access/ApprovalFlows.h"
#include "movements/MovementsWindows.h"
#include "stock/StockPosting.h"
#include "testsupport/TestedParts.h"

namespace {

const bool kRegistered = RegisterTestedParts([] {
    RegisterMovementsGlobalsReset();
    RegisterAccessProcedures();
    RegisterStockProcedures();
    RegisterMovementsProcedures();
});

} // namespace

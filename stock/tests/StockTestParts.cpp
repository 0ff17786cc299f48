/*
 * Hands the shared fixture a callback that registers the globals reset and procedures stock tests
 * need.
 */
#include "access/ApprovalFlows.h"
#include "stock/StockPosting.h"
#include "stock/StockWindows.h"
#include "testsupport/TestedParts.h"

namespace {

const bool kRegistered = RegisterTestedParts([] {
    RegisterStockGlobalsReset();
    RegisterAccessProcedures();
    RegisterStockProcedures();
});

} // namespace

/*
 * Gives the test support a callback that registers the access reset and procedures.
 */
#include "access/AccessWindows.h"
#include "access/ApprovalFlows.h"
#include "testsupport/TestedParts.h"

namespace {

const bool kRegistered = RegisterTestedParts([] {
    RegisterAccessGlobalsReset();
    RegisterAccessProcedures();
});

} // namespace

/*
 * Hands the shell's globals reset and access procedures to the test support.
 */
#include "access/ApprovalFlows.h"
#include "shell/ShellWindows.h"
#include "testsupport/TestedParts.h"

namespace {

const bool kRegistered = RegisterTestedParts([] {
    RegisterShellGlobalsReset();
    RegisterAccessProcedures();
});

} // namespace

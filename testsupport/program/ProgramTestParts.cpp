#include "procedures/AllProcedures.h"
#include "testsupport/TestedParts.h"

namespace {

// The test programs above every subsystem run with all of them.
const bool kRegistered = RegisterTestedParts([] {
    RegisterAllGlobalsResets();
    RegisterAllProcedures();
});

} // namespace

#include "masterdata/MasterDataWindows.h"
#include "testsupport/TestedParts.h"

namespace {

// The fixture's own tests reset one subsystem's globals to show it is done.
const bool kRegistered = RegisterTestedParts([] { RegisterMasterDataGlobalsReset(); });

} // namespace

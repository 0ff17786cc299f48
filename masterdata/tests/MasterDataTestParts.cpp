/*
 * Registers the master-data globals reset with the test support during static initialisation.
 */
#include "masterdata/MasterDataWindows.h"
#include "testsupport/TestedParts.h"

namespace {

const bool kRegistered = RegisterTestedParts([] { RegisterMasterDataGlobalsReset(); });

} // namespace

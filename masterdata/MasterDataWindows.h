#pragma once

// Registers the master-data windows with the window registry.
void RegisterMasterDataWindows();

// Registers the reset of this subsystem's globals, and of those it stands
// on, for the tests that reset them between cases.
void RegisterMasterDataGlobalsReset();

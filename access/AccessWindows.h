#pragma once

// Registers the windows of users, permissions and approval with the
// window registry.
void RegisterAccessWindows();

// Registers the reset of this subsystem's globals, and of those it stands
// on, for the tests that reset them between cases.
void RegisterAccessGlobalsReset();

#pragma once

// Tests put the program's globals back in their starting state between
// cases, so that nothing one case leaves behind reaches the next. The core
// resets its own; each subsystem registers the reset of its globals the way
// it registers its windows and procedures, so a test program resets exactly
// the subsystems it links.

// Adds a reset; one already registered is kept once.
void RegisterGlobalsReset(void (*reset)());
// The core's globals first (connection closed, nobody logged in, opener
// parameters, painters, grid report, asset list, program end action, window
// registry), then every registered reset in the order registered.
void ResetRegisteredGlobals();

#pragma once

// Puts the program's own globals back in their starting state (update
// list, report designer); the shared ones of core/ are the core's to
// reset.
void ResetShellGlobals();

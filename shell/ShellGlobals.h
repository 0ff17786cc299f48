#pragma once

// Puts every global of the shell back in its starting state: the shared
// ones of shell/core (connection closed, nobody logged in, opener
// parameters, painters, grid report, update list, window registry, the
// program's end action) and the program's own (asset main window, report
// designer). A test calls it between cases so that nothing one case leaves
// behind reaches the next.
void ResetShellGlobals();

#pragma once

// Registers the shell's windows with the window registry and plugs the
// login, the start-up queue and the main windows into start-up.
void RegisterShellWindows();

// Opens the main window of gMainMode; false when it is not there.
bool OpenMainWindowOfMode();

// Registers the reset of this subsystem's globals, and of those it stands
// on, for the tests that reset them between cases.
void RegisterShellGlobalsReset();

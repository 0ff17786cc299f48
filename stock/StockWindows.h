#pragma once

// Registers the stock document windows (entry, review, desk) with the window
// registry; called once from the program's list of all windows.
void RegisterStockWindows();

// Opens the entry window of a receipt or issue type, or brings the open one
// forward: the per-type state (receiver kind, pending lines) allows one at a
// time. Other types do nothing.
void OpenStockEntryWindow(int type);

// Registers the reset of this subsystem's globals, and of those it stands
// on, for the tests that reset them between cases.
void RegisterStockGlobalsReset();

#pragma once

// Registers the windows of stock movements, stocktaking and document queries
// with the window registry; called once from the program's list of all windows.
void RegisterMovementsWindows();

// Registers the stored procedures of this subsystem; called once from the
// program's list of all procedures.
void RegisterMovementsProcedures();

// Registers the reset of this subsystem's globals, and of those it stands
// on, for the tests that reset them between cases.
void RegisterMovementsGlobalsReset();

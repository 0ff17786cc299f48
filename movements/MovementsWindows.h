#pragma once

// Registers the windows of stock movements, stocktaking and document queries
// with the window registry; called once from the program's list of all windows.
void RegisterMovementsWindows();

// Registers the stored procedures of this subsystem; called once from the
// program's list of all procedures.
void RegisterMovementsProcedures();

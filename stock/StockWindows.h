#pragma once

// Registers the stock document windows (entry, review, desk) with the window
// registry; called once from the program's list of all windows.
void RegisterStockWindows();

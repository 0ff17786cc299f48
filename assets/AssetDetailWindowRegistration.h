#pragma once

// The detail tabs under the asset list and the depreciation list, registered
// by the names the menus and the panes open.
void RegisterAssetDetailWindows();
// Their globals back to the starting state (tests).
void ResetAssetDetailGlobals();

#pragma once

// Registers the master-data windows with the window registry.
void RegisterMasterDataWindows();

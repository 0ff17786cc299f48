#pragma once

#include <vector>

#include "core/NavigationCommand.h"

// The command tables of the warehouse main window: its menu bar and the
// tiles of its pages.
const std::vector<NavigationCommand>& WarehouseMenuCommands();
const std::vector<NavigationCommand>& WarehouseTileCommands();

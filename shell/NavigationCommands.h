#pragma once

#include <QString>

#include <functional>
#include <vector>

// One menu item, tile or toolbar button of a main window: an optional right
// code, then the action (set an opener parameter and open a window, open a
// module, start a tool). `place` is the menu path or page and tile caption,
// parts joined by " > ".
struct NavigationCommand {
    QString place;
    QString right;  // empty: no right check
    std::function<void()> action;
};

// Checks the right (refusal: the standard text, nothing else happens), then
// runs the action.
void RunNavigationCommand(const NavigationCommand& command);

const std::vector<NavigationCommand>& WarehouseMenuCommands();
const std::vector<NavigationCommand>& WarehouseTileCommands();
const std::vector<NavigationCommand>& AssetMenuCommands();
const std::vector<NavigationCommand>& AssetWarehouseToolbarCommands();

// The command at a place; nullptr when there is none.
const NavigationCommand* FindNavigationCommand(const std::vector<NavigationCommand>& commands, const QString& place);

// Desktop tools of the 辅助功能 menus; failures pass silently.
void StartCalculator();
void StartTextEditor();
void CallScreenLock();

// Starts a new instance of the program and ends this one; the warehouse
// window logs "退出重登" first.
void Relogin(bool logFirst);
// Seam for tests: what Relogin does after logging (default: start the
// program's executable again and quit).
void SetReloginAction(std::function<void()> action);

/*
 * Opens a grant window as a module, with its whole setup taken from WarehouseGrants().
 */
#include "modules/common/GrantWindow.h"
#include "modules/common/ModuleEntry.h"

class WarehouseGrantWindow : public GrantWindow {
    Q_OBJECT
public:
    WarehouseGrantWindow() : GrantWindow(WarehouseGrants()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new WarehouseGrantWindow);
}

#include "WarehouseGrantWindow.moc"

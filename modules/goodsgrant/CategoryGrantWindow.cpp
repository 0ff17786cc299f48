/*
 * Opens a grant window as a module, with its whole setup taken from CategoryGrants().
 */
#include "modules/common/GrantWindow.h"
#include "modules/common/ModuleEntry.h"

class CategoryGrantWindow : public GrantWindow {
    Q_OBJECT
public:
    CategoryGrantWindow() : GrantWindow(CategoryGrants()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new CategoryGrantWindow);
}

#include "CategoryGrantWindow.moc"

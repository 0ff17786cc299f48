/*
 * Makes the master-data windows known to the window registry by name, each with the function that
 * opens it, and hands over the reset of their globals. Registering opens nothing; the openers run
 * when a window is asked for.
 */
#include "masterdata/MasterDataWindows.h"

#include "masterdata/BasicDataWindow.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/CategoryTreePickerWindow.h"
#include "masterdata/CompanyListWindow.h"
#include "masterdata/GoodsEditWindow.h"
#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/PackageEditWindow.h"
#include "masterdata/PartnerManagerWindow.h"
#include "platform/ui/WindowLoader.h"
#include "core/WindowRegistry.h"
#include "masterdata/MasterDataGlobals.h"
#include "core/GlobalsReset.h"

void RegisterMasterDataWindows()
{
    RegisterWindow(GoodsManagerWindow::kWindowName, OpenGoodsManagerWindow);
    // An open goods manager opens the editor itself; otherwise the editor is opened with nullptr
    // in place of a manager. The lookup happens at each opening, so it follows whether the manager
    // is open at that moment.
    RegisterWindow(GoodsEditWindow::kWindowName, [] {
        if (auto* manager = qobject_cast<GoodsManagerWindow*>(WindowLoader::findOpen(GoodsManagerWindow::kWindowName)))
            manager->openGoodsEditor();
        else
            OpenGoodsEditWindow(nullptr);
    });
    RegisterWindow(PackageEditWindow::kWindowName, OpenPackageEditWindow);
    RegisterWindow(BasicDataWindow::kWindowName, OpenBasicDataWindow);
    RegisterWindow(CompanyListWindow::kWindowName, OpenCompanyListWindow);
    RegisterWindow(PartnerManagerWindow::kWindowName, OpenPartnerManagerWindow);
    RegisterWindow(CategoryTreePickerWindow::kWindowName, OpenCategoryTreePicker);
    // Both category dialogs share one opener, and the flag picks between adding (false) and
    // editing (true).
    RegisterWindow(GoodsCategoryAddWindow::kWindowName, [] { OpenGoodsCategoryDialog(false); });
    RegisterWindow(GoodsCategoryEditWindow::kWindowName, [] { OpenGoodsCategoryDialog(true); });
}

void RegisterMasterDataGlobalsReset()
{
    RegisterGlobalsReset(&ResetMasterDataGlobals);
}

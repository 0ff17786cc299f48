/*
 * Ties the detail tab refresh and the depreciation window to the names under which the window
 * registry opens them; nothing is registered until RegisterAssetDetailWindows runs.
 */
#include "assets/AssetDetailWindowRegistration.h"

#include "assets/AssetDetailTabs.h"
#include "assets/Depreciation.h"
#include "assets/DepreciationWindow.h"
#include "core/WindowRegistry.h"
#include "platform/ui/WindowLoader.h"

void RegisterAssetDetailWindows()
{
    DepreciationFunctionInstalled();
    RegisterWindow(QStringLiteral("LoadAssetDetailTabs"), RefreshAssetDetails);
    RegisterWindow(DepreciationWindow::kWindowName, [] {
        WindowLoader::loadModeless(DepreciationWindow::kWindowName, [] { return new DepreciationWindow; });
    });
}

void ResetAssetDetailGlobals()
{
}

/*
 * Makes the asset operation windows and openers available by name through the window registry.
 * Transfer, loan and disposal register their opener functions directly, while the other entries
 * wrap a modeless or modal load in a lambda.
 */
#include "assets/AssetDeleteWindow.h"
#include "assets/AssetDisposalWindow.h"
#include "assets/AssetLoanRecordsWindow.h"
#include "assets/AssetLoanWindow.h"
#include "assets/AssetOperations.h"
#include "assets/AssetRepairWindow.h"
#include "assets/AssetTransferWindow.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/WindowLoader.h"

void RegisterAssetOperationWindows()
{
    RegisterWindow(kOpenAssetTransfer, OpenAssetTransfer);
    RegisterWindow(kOpenAssetLoan, OpenAssetLoan);
    RegisterWindow(kOpenAssetDisposal, OpenAssetDisposal);
    RegisterWindow(AssetLoanRecordsWindow::kWindowName, [] {
        WindowLoader::loadModeless(AssetLoanRecordsWindow::kWindowName, [] { return new AssetLoanRecordsWindow; });
    });
    // An open repair window keeps the asset it was opened for; it only comes forward.
    RegisterWindow(AssetRepairWindow::kWindowName, [] {
        WindowLoader::loadModeless(AssetRepairWindow::kWindowName, [] { return new AssetRepairWindow; });
    });
    RegisterWindow(AssetDeleteWindow::kWindowName, [] {
        // Each call builds a new delete window. gAssetListGrid is null while no asset list exists,
        // so it is tested before its window is asked for.
        WindowLoader::loadModal(new AssetDeleteWindow, gAssetListGrid ? gAssetListGrid->window() : nullptr);
    });
}

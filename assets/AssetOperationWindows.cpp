/*
 * Registers the asset operation windows and openers under names written as string literals, so
 * code that opens them must use exactly the same text. Loan records and repair load modeless,
 * deletion modal.
 */
#include "assets/AssetDeleteWindow.h"
#include "assets/AssetDisposalWindow.h"
#include "assets/AssetLoanRecordsWindow.h"
#include "assets/AssetLoanWindow.h"
#include "assets/AssetOperations.h"
#include "assets/AssetRepairWindow.h"
#include "assets/AssetTransferWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/WindowLoader.h"
#include "shell/core/WindowRegistry.h"

void RegisterAssetOperationWindows()
{
    RegisterWindow(QStringLiteral("OpenAssetTransfer"), OpenAssetTransfer);
    RegisterWindow(QStringLiteral("OpenAssetLoan"), OpenAssetLoan);
    RegisterWindow(QStringLiteral("OpenAssetDisposal"), OpenAssetDisposal);
    // The registry and the loader get the same name, so keep both literals equal when renaming.
    RegisterWindow(QStringLiteral("AssetLoanRecordsWindow"), [] {
        WindowLoader::loadModeless(QStringLiteral("AssetLoanRecordsWindow"), [] { return new AssetLoanRecordsWindow; });
    });
    // An open repair window keeps the asset it was opened for; it only comes forward.
    RegisterWindow(QStringLiteral("AssetRepairWindow"), [] {
        WindowLoader::loadModeless(QStringLiteral("AssetRepairWindow"), [] { return new AssetRepairWindow; });
    });
    RegisterWindow(QStringLiteral("AssetDeleteWindow"), [] {
        // Without an asset list there is no window to pass, and the loader gets nullptr.
        WindowLoader::loadModal(new AssetDeleteWindow, gAssetListGrid ? gAssetListGrid->window() : nullptr);
    });
}

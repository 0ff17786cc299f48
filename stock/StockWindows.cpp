#include "stock/StockWindows.h"

#include "platform/ui/WindowLoader.h"
#include "shell/core/WindowRegistry.h"
#include "stock/DeskWindow.h"
#include "stock/DocumentTypes.h"
#include "stock/MaterialIssueWindow.h"
#include "stock/OtherIssueWindow.h"
#include "stock/OtherReceiptWindow.h"
#include "stock/ProductionReceiptWindow.h"
#include "stock/PurchaseReceiptWindow.h"
#include "stock/PurchaseReturnWindow.h"
#include "stock/ReviewWindow.h"
#include "stock/SalesIssueWindow.h"
#include "stock/SalesReturnWindow.h"
#include "access/AccessWindows.h"
#include "shell/core/GlobalsReset.h"
#include "stock/EntryState.h"
#include "stock/ReviewWindows.h"

namespace {

template <typename W>
void openEntry()
{
    WindowLoader::loadModeless(QString::fromLatin1(W::kWindowName), [] { return new W; });
}

template <typename W>
void registerEntry()
{
    RegisterWindow(QString::fromLatin1(W::kWindowName), &openEntry<W>);
}

} // namespace

void OpenStockEntryWindow(int type)
{
    switch (type) {
    case DOC_TYPE_OTHER_RECEIPT:
        return openEntry<OtherReceiptWindow>();
    case DOC_TYPE_PURCHASE_RECEIPT:
        return openEntry<PurchaseReceiptWindow>();
    case DOC_TYPE_SALES_RETURN:
        return openEntry<SalesReturnWindow>();
    case DOC_TYPE_PRODUCTION_RECEIPT:
        return openEntry<ProductionReceiptWindow>();
    case DOC_TYPE_OTHER_ISSUE:
        return openEntry<OtherIssueWindow>();
    case DOC_TYPE_SALES_ISSUE:
        return openEntry<SalesIssueWindow>();
    case DOC_TYPE_PURCHASE_RETURN:
        return openEntry<PurchaseReturnWindow>();
    case DOC_TYPE_MATERIAL_ISSUE:
        return openEntry<MaterialIssueWindow>();
    default:
        return;
    }
}

void RegisterStockWindows()
{
    registerEntry<OtherReceiptWindow>();
    registerEntry<PurchaseReceiptWindow>();
    registerEntry<SalesReturnWindow>();
    registerEntry<ProductionReceiptWindow>();
    registerEntry<OtherIssueWindow>();
    registerEntry<SalesIssueWindow>();
    registerEntry<PurchaseReturnWindow>();
    registerEntry<MaterialIssueWindow>();
    RegisterReviewWindows();
    RegisterDeskWindows();
}

void RegisterStockGlobalsReset()
{
    RegisterAccessGlobalsReset();
    RegisterGlobalsReset(&ResetStockGlobals);
    RegisterGlobalsReset(&ResetReviewGlobals);
}

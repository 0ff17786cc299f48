/*
 * Ties stock window classes to name strings, so that an entry window can be opened by name or
 * document type without the caller knowing its class. Registering an entry window only stores a
 * function; the window is built when a later open runs that function and the loader calls its
 * factory. Opening goes through the registry, so registration has to come first.
 */
#include "stock/StockWindows.h"

#include "platform/ui/WindowLoader.h"
#include "core/WindowRegistry.h"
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
#include "core/GlobalsReset.h"
#include "stock/EntryState.h"
#include "stock/ReviewWindowRegistration.h"

namespace {

template <typename W>
void openEntry()
{
    WindowLoader::loadModeless(QString::fromLatin1(W::kWindowName), [] { return new W; });
}

template <typename W>
void registerEntry()
{
    // Each W gives its own openEntry function, so a plain function pointer is enough to say which
    // class to build.
    RegisterWindow(QString::fromLatin1(W::kWindowName), &openEntry<W>);
}

} // namespace

void OpenStockEntryWindow(int type)
{
    // A null kind means the type has no entry window, and nothing is opened.
    if (const EntryWindowKind* kind = FindEntryWindowKind(type))
        OpenWindow(QString::fromLatin1(kind->className));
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

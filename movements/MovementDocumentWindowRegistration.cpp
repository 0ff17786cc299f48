/*
 * Makes the movement document windows available by name. Each class is registered under its own
 * kWindowName with a function that loads it modelessly, and the review openers are added last, so
 * one call prepares both ways of opening.
 */
#include "movements/MovementDocumentWindowRegistration.h"

#include "core/WindowRegistry.h"
#include "movements/AssemblyReviewWindow.h"
#include "movements/AssemblyWindow.h"
#include "movements/DamageViewWindow.h"
#include "movements/DamageWindow.h"
#include "movements/MovementReviewNumbers.h"
#include "movements/PickupReviewWindow.h"
#include "movements/PickupWindow.h"
#include "movements/RequisitionWindow.h"
#include "movements/TransferReviewWindow.h"
#include "movements/TransferWindow.h"
#include "platform/ui/WindowLoader.h"

namespace {

// One open window per class: opening it again brings it forward.
template <typename W>
void registerModeless()
{
    const QString name = QString::fromLatin1(W::kWindowName);
    // Nothing is built at registration: the inner lambda creates the window when the loader calls
    // it. The name is captured by value because the local variable is gone by then.
    RegisterWindow(name, [name] { WindowLoader::loadModeless(name, [] { return new W; }); });
}

} // namespace

void RegisterMovementDocumentWindows()
{
    registerModeless<TransferWindow>();
    registerModeless<TransferReviewWindow>();
    registerModeless<PickupWindow>();
    registerModeless<PickupReviewWindow>();
    registerModeless<AssemblyWindow>();
    registerModeless<AssemblyReviewWindow>();
    registerModeless<RequisitionWindow>();
    registerModeless<DamageWindow>();
    registerModeless<DamageViewWindow>();
    RegisterMovementReviewOpeners();
}

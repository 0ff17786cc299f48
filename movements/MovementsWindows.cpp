/*
 * Ties names to functions for movements, stocktaking and document queries: window names to the
 * functions that open them, procedure names to C++ handlers, and global state to its reset
 * functions. Some windows are registered through helper functions and the others one by one here.
 * The three functions do not call each other.
 */
#include "movements/MovementsWindows.h"

#include "movements/DocumentQueryWindowRegistration.h"
#include "movements/DocumentReversal.h"
#include "movements/GoodsMovementQueryDialog.h"
#include "movements/GoodsMovementWindow.h"
#include "movements/MovementDocumentWindowRegistration.h"
#include "movements/StockStatusWindow.h"
#include "movements/Stocktaking.h"
#include "movements/StocktakingResultWindow.h"
#include "movements/StocktakingWindow.h"
#include "platform/db/StoredProcedures.h"
#include "core/WindowRegistry.h"
#include "stock/DocumentTypes.h"
#include "stock/ReviewWindowRegistration.h"
#include "movements/GoodsMovements.h"
#include "movements/MovementReviewNumbers.h"
#include "core/GlobalsReset.h"
#include "stock/StockWindows.h"

void RegisterMovementsWindows()
{
    RegisterMovementDocumentWindows();
    RegisterDocumentQueryWindows();
    RegisterWindow(GoodsMovementQueryDialog::kWindowName, OpenGoodsMovementQueryDialog);
    RegisterWindow(GoodsMovementWindow::kWindowName, OpenGoodsMovementWindow);
    RegisterWindow(StockStatusWindow::kWindowName, OpenStockStatusWindow);
    RegisterWindow(StockStatusWaitWindow::kWindowName, OpenStockStatusWaitWindow);
    RegisterWindow(StocktakingWindow::kWindowName, OpenStocktakingWindow);
    RegisterWindow(StocktakingResultWindow::kWindowName, OpenStocktakingResultWindow);
    // A stocktaking document has no review window: the lists print it.
    RegisterReviewOpener(DOC_TYPE_STOCKTAKING, [](const QString& number) {
        PrintStocktakingHistory(number);
        return true;
    });
}

void RegisterMovementsProcedures()
{
    // Both procedures declare one parameter, the document number, under the name the handlers are
    // registered with.
    RegisterProcedure(QStringLiteral("删除单据"), {"@单据编号"}, &DeleteDocumentProcedure);
    RegisterProcedure(QStringLiteral("单据反冲"), {"@单据编号"}, &ReverseDocumentProcedure);
}

void RegisterMovementsGlobalsReset()
{
    // Covers the stock globals this subsystem builds on, so a caller needs only this one function.
    RegisterStockGlobalsReset();
    RegisterGlobalsReset(&ResetMovementReviewNumbers);
    RegisterGlobalsReset(&ResetDocumentQueryGlobals);
    RegisterGlobalsReset(&ResetGoodsMovementGlobals);
    RegisterGlobalsReset(&ResetStocktakingGlobals);
}

/*
 * Ties the shared entry window to purchase returns, its receiver box serving as Edit_供货方.
 */
#include "stock/PurchaseReturnWindow.h"

#include "stock/DocumentTypes.h"

PurchaseReturnWindow::PurchaseReturnWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_PURCHASE_RETURN, parent)
{
    Edit_供货方 = receiverBox();
}

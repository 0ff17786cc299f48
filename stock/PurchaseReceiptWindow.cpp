/*
 * Sets up the shared entry window with the purchase-receipt document type.
 */
#include "stock/PurchaseReceiptWindow.h"

#include "stock/DocumentTypes.h"

PurchaseReceiptWindow::PurchaseReceiptWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_PURCHASE_RECEIPT, parent)
{
}

/*
 * Sets up the shared entry window with the production-receipt document type.
 */
#include "stock/ProductionReceiptWindow.h"

#include "stock/DocumentTypes.h"

ProductionReceiptWindow::ProductionReceiptWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_PRODUCTION_RECEIPT, parent)
{
}

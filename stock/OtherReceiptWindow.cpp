/*
 * Sets up the shared entry window with the other-receipt document type.
 */
#include "stock/OtherReceiptWindow.h"

#include "stock/DocumentTypes.h"

OtherReceiptWindow::OtherReceiptWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_OTHER_RECEIPT, parent)
{
}

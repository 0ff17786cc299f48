/*
 * Gives the base window's receiver box this window's own name.
 */
#include "stock/SalesReturnWindow.h"

#include "stock/DocumentTypes.h"

SalesReturnWindow::SalesReturnWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_SALES_RETURN, parent)
{
    Edit_退货方 = receiverBox();
}

/*
 * Exposes the shared receiver box under this window's own name.
 */
#include "stock/SalesIssueWindow.h"

#include "stock/DocumentTypes.h"

SalesIssueWindow::SalesIssueWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_SALES_ISSUE, parent)
{
    Edit_收货方 = receiverBox();
}

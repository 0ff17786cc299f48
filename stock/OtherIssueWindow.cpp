/*
 * Ties the shared entry window to other issues and exposes its receiver box.
 */
#include "stock/OtherIssueWindow.h"

#include "stock/DocumentTypes.h"

OtherIssueWindow::OtherIssueWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_OTHER_ISSUE, parent)
{
    Edit_收货方 = receiverBox();
}

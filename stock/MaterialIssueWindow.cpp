/*
 * Ties the shared entry window to material issues and exposes its receiver box.
 */
#include "stock/MaterialIssueWindow.h"

#include "stock/DocumentTypes.h"

MaterialIssueWindow::MaterialIssueWindow(QWidget* parent) : StockEntryWindow(DOC_TYPE_MATERIAL_ISSUE, parent)
{
    Edit_收货方 = receiverBox();
}

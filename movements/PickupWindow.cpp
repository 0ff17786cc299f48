/*
 * Fixes the transfer window to the pickup document type.
 */
#include "movements/PickupWindow.h"

#include "stock/DocumentTypes.h"

PickupWindow::PickupWindow(QWidget* parent)
    : TransferWindow(DOC_TYPE_PICKUP, parent)
{
}

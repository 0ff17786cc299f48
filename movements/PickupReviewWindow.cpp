/*
 * Fixes the transfer review window to the pickup document type.
 */
#include "movements/PickupReviewWindow.h"

#include "stock/DocumentTypes.h"

PickupReviewWindow::PickupReviewWindow(QWidget* parent)
    : TransferReviewWindow(DOC_TYPE_PICKUP, parent)
{
}

#pragma once

#include "stock/StockEntryWindow.h"

// 采购入库: goods bought from a picked supplier come in.
class PurchaseReceiptWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PurchaseReceiptWindow";
    explicit PurchaseReceiptWindow(QWidget* parent = nullptr);

    bool SavePurchaseReceipt() { return SaveDocument(); }
};

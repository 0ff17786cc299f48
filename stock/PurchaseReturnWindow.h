#pragma once

#include "stock/StockEntryWindow.h"

// 采购退货: stock batches go back to the supplier, often taken over from the receipt.
class PurchaseReturnWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PurchaseReturnWindow";
    explicit PurchaseReturnWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_供货方 = nullptr;
    bool SavePurchaseReturn() { return SaveDocument(); }
    void LoadOriginalPurchaseDocument() { TakeOverSourceDocument(); }
};

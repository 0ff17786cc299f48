#pragma once

#include "stock/StockEntryWindow.h"

// 生产入库: goods made in house come in with their production date.
class ProductionReceiptWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "ProductionReceiptWindow";
    explicit ProductionReceiptWindow(QWidget* parent = nullptr);

    bool SaveProductionReceipt() { return SaveDocument(); }
};

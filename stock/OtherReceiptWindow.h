#pragma once

#include "stock/StockEntryWindow.h"

// 其它入库: goods come in by a chosen method from a supplier of the list.
class OtherReceiptWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "OtherReceiptWindow";
    explicit OtherReceiptWindow(QWidget* parent = nullptr);

    bool SaveOtherReceipt() { return SaveDocument(); }
};

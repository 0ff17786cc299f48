#pragma once

#include "stock/StockEntryWindow.h"

// 销售退货: goods come back from a customer, often taken over from the sales document.
class SalesReturnWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "SalesReturnWindow";
    explicit SalesReturnWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_退货方 = nullptr;
    bool SaveSalesReturn() { return SaveDocument(); }
    void LoadOriginalSalesDocument() { TakeOverSourceDocument(); }
};

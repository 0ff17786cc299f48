#pragma once

#include "stock/StockEntryWindow.h"

// 销售出库: stock batches leave for a customer.
class SalesIssueWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "SalesIssueWindow";
    explicit SalesIssueWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_收货方 = nullptr;
    bool SaveSalesIssue() { return SaveDocument(); }
};

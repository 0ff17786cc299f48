#pragma once

#include "stock/StockEntryWindow.h"

// 其它出库: stock batches leave by a chosen method to an employee or a partner.
class OtherIssueWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "OtherIssueWindow";
    explicit OtherIssueWindow(QWidget* parent = nullptr);

    QLineEdit* Edit_收货方 = nullptr;
    bool SaveOtherIssue() { return SaveDocument(); }
};

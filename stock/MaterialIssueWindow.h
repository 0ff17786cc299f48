/*
 * A thin subclass of the shared entry window whose save forwards to SaveDocument.
 */
#pragma once

#include "stock/StockEntryWindow.h"

// 生产领料: stock batches leave for production.
class MaterialIssueWindow : public StockEntryWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "MaterialIssueWindow";
    explicit MaterialIssueWindow(QWidget* parent = nullptr);

    // Set by the constructor from receiverBox().
    QLineEdit* Edit_收货方 = nullptr;
    bool SaveMaterialIssue() { return SaveDocument(); }
};

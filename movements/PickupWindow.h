#pragma once

#include "movements/TransferWindow.h"

// "物品领用": a transfer of type 13 whose repeated picks add up and whose
// totals follow every change of the lines.
class PickupWindow : public TransferWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PickupWindow";

    explicit PickupWindow(QWidget* parent = nullptr);
};

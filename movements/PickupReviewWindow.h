/*
 * Declares the transfer review window for pickups, adding only a name and constructor.
 */
#pragma once

#include "movements/TransferReviewWindow.h"

// "物品领用" under review.
class PickupReviewWindow : public TransferReviewWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PickupReviewWindow";

    explicit PickupReviewWindow(QWidget* parent = nullptr);
};

#pragma once

#include <QString>

#include <optional>

#include "platform/text/Decimal4.h"

// What every save checks of a line's values before anything is written.
enum class LineValueFault {
    None,
    OutOfRange,     // quantity, price or their amount beyond what a stored column keeps exactly
    NegativePrice,
};
LineValueFault CheckLineValues(Decimal4 quantity, const std::optional<Decimal4>& price);
// The refusal of a fault: the line's own failure text with the reason, or
// the goods name with the refusal of a negative price.
QString LineValueFaultText(LineValueFault fault, const QString& lineFailure, const QString& name);

// The refusal of a grid row (numbered as the grid shows it, from 1) that
// holds something but no goods name.
QString BlankGoodsNameText(int row);

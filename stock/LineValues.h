#pragma once

#include <QString>

#include <optional>

#include "core/WriteResult.h"  // WithReason
#include "platform/text/Decimal4.h"

// What every save checks of a line's values before anything is written.
// Beyond the range: beyond what a stored column keeps exactly.
enum class LineValueFault {
    None,
    QuantityOutOfRange,
    PriceOutOfRange,
    AmountOutOfRange,  // quantity and price each fine, their product not
    NegativePrice,
};
LineValueFault CheckLineValues(Decimal4 quantity, const std::optional<Decimal4>& price);
bool IsOutOfRange(LineValueFault fault);
// The refusal of a fault: the line's own failure text with the value named
// and the reason ("数量超出范围", "金额超出范围"), or the goods name with the
// refusal of a negative price.
QString LineValueFaultText(LineValueFault fault, const QString& lineFailure, const QString& name);

// The refusal of a grid row (numbered as the grid shows it, from 1) that
// holds something but no goods name.
QString BlankGoodsNameText(int row);

/*
 * Checks a line's quantity, price and their product against the storable range, and turns a fault
 * into the text to show. CheckLineValues returns the first fault it meets, so the order of its
 * tests decides which message appears.
 */
#include "stock/LineValues.h"

LineValueFault CheckLineValues(Decimal4 quantity, const std::optional<Decimal4>& price)
{
    if (!quantity.isStorable())
        return LineValueFault::QuantityOutOfRange;
    // Without a price there is no amount to check either, so a quantity in range is enough.
    if (!price)
        return LineValueFault::None;
    if (!price->isStorable())
        return LineValueFault::PriceOutOfRange;
    if (!quantity.times(*price).isStorable())
        return LineValueFault::AmountOutOfRange;
    // Tested last, so a price both negative and out of range is reported as out of range.
    if (price->isNegative())
        return LineValueFault::NegativePrice;
    return LineValueFault::None;
}

bool IsOutOfRange(LineValueFault fault)
{
    return fault == LineValueFault::QuantityOutOfRange || fault == LineValueFault::PriceOutOfRange
        || fault == LineValueFault::AmountOutOfRange;
}

QString LineValueFaultText(LineValueFault fault, const QString& lineFailure, const QString& name)
{
    switch (fault) {
    case LineValueFault::QuantityOutOfRange:
        return lineFailure + QStringLiteral("数量超出范围");
    case LineValueFault::PriceOutOfRange:
        return lineFailure + QStringLiteral("单价超出范围");
    case LineValueFault::AmountOutOfRange:
        return lineFailure + QStringLiteral("金额超出范围");
    case LineValueFault::NegativePrice:
        return name + QStringLiteral(":单价不能为负数!");
    case LineValueFault::None:
        break;
    }
    return {};
}

QString BlankGoodsNameText(int row)
{
    return QStringLiteral("第%1行物品名称为空！").arg(row);
}

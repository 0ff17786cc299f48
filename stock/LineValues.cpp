#include "stock/LineValues.h"

LineValueFault CheckLineValues(Decimal4 quantity, const std::optional<Decimal4>& price)
{
    if (!quantity.isStorable())
        return LineValueFault::OutOfRange;
    if (!price)
        return LineValueFault::None;
    if (!price->isStorable() || !quantity.times(*price).isStorable())
        return LineValueFault::OutOfRange;
    if (price->isNegative())
        return LineValueFault::NegativePrice;
    return LineValueFault::None;
}

QString LineValueFaultText(LineValueFault fault, const QString& lineFailure, const QString& name)
{
    switch (fault) {
    case LineValueFault::OutOfRange:
        return lineFailure + QStringLiteral("超出范围");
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

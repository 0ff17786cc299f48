#include "stock/PostingRule.h"

#include <limits>

namespace {

// The batch's value with the quantity at the price added (`sign` 1) or
// taken away (-1), in ten-thousandths squared: exact for any stored amounts.
__int128 valueWith(const BatchBalance& b, Decimal4 quantity, Decimal4 price, int sign)
{
    return static_cast<__int128>(b.quantity.units()) * b.price.units()
        + sign * static_cast<__int128>(quantity.units()) * price.units();
}

// The value over the (positive) total quantity, rounded half away from zero
// to four decimals; an overflow when it does not fit.
Decimal4 priceOf(__int128 value, Decimal4 total)
{
    const __int128 divisor = total.units();
    __int128 quotient = value / divisor;
    const __int128 remainder = value % divisor;
    if (remainder != 0 && (remainder < 0 ? -remainder : remainder) * 2 >= divisor)
        quotient += value < 0 ? -1 : 1;
    if (quotient > std::numeric_limits<qint64>::max() || quotient < -std::numeric_limits<qint64>::max())
        return Decimal4::fromUnits(std::numeric_limits<qint64>::min());
    return Decimal4::fromUnits(static_cast<qint64>(quotient));
}

const char* const kMovedQuantity = "(COALESCE(库存信息.数量, 0) + EXCLUDED.数量)";
// The stock's value after the move, in ten-thousandths of the price.
const char* const kMovedValue =
    "((COALESCE(库存信息.数量, 0) * COALESCE(库存信息.单价, 0) + EXCLUDED.数量 * EXCLUDED.单价) * 10000)";
const char* const kAppliedSet =
    "数量 = %1, 单价 = CASE WHEN EXCLUDED.单价 IS NULL THEN COALESCE(库存信息.单价, 0) WHEN %1 = 0 THEN EXCLUDED.单价 "
    "ELSE (div(%2, %1) + CASE WHEN 2 * abs(%2 - div(%2, %1) * %1) >= %1 THEN sign(%2) ELSE 0 END) / 10000 END";
const char* const kBroken = "数量 < 0 OR 数量 > %1 OR abs(单价) > %1";

} // namespace

int ApplyPosting(BatchBalance& batch, bool in, Decimal4 quantity, Decimal4 price, QString* reason)
{
    auto failed = [reason](const char* why) {
        if (reason)
            *reason = QString::fromUtf8(why);
        return STOCK_FAILED;
    };
    if (in) {
        const Decimal4 total = batch.quantity + quantity;
        // Receipts do not look at 2, so a receipt that would take the
        // batch below 0 must fail as an error.
        if (total.isNegative())
            return failed("库存数量不能为负数");
        if (!total.isStorable())
            return failed("库存数量超出范围");
        const Decimal4 average = total.isZero() ? price : priceOf(valueWith(batch, quantity, price, 1), total);
        if (!average.isStorable())
            return failed("库存单价超出范围");
        batch.price = average;
        batch.quantity = total;
        batch.present = true;
    } else {
        if (!batch.present || batch.quantity < quantity)
            return STOCK_SHORT;
        // A batch that reaches 0 stays, so stock alerts still see the goods.
        batch.quantity -= quantity;
    }
    return STOCK_POSTED;
}

int UndoPosting(BatchBalance& batch, bool postedIn, Decimal4 quantity, Decimal4 price)
{
    if (!postedIn) {
        const Decimal4 total = batch.quantity + quantity;
        if (!total.isStorable())
            return STOCK_FAILED;
        // A batch row gone since has no price of its own left to keep.
        if (!batch.present)
            batch.price = price;
        batch.quantity = total;
        batch.present = true;
        return STOCK_POSTED;
    }
    if (!batch.present)
        return STOCK_SHORT;
    const Decimal4 total = batch.quantity - quantity;
    if (total.isNegative())
        return STOCK_SHORT;
    if (!total.isStorable())
        return STOCK_FAILED;
    if (!total.isZero()) {
        const __int128 value = valueWith(batch, quantity, price, -1);
        if (value >= 0) {
            const Decimal4 restored = priceOf(value, total);
            if (!restored.isStorable())
                return STOCK_FAILED;
            batch.price = restored;
        }
    }
    batch.quantity = total;
    return STOCK_POSTED;
}

QString AppliedPostingSet()
{
    return QString::fromUtf8(kAppliedSet).arg(QString::fromUtf8(kMovedQuantity), QString::fromUtf8(kMovedValue));
}

QString BrokenPostingCondition()
{
    return QString::fromUtf8(kBroken).arg(Decimal4::fromUnits(Decimal4::kMaxStoredUnits).exactText());
}

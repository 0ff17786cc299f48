#pragma once

#include <QString>

#include "platform/text/Decimal4.h"

// Results of 更新库存.
constexpr int STOCK_POSTED = 0;
constexpr int STOCK_FAILED = 1;  // also: a receipt that would take the batch below 0
constexpr int STOCK_SHORT = 2;   // an issue asks for more than the batch holds

// A batch as postings see it; a row created for a receipt holds no stock
// for the postings before that receipt.
struct BatchBalance {
    Decimal4 quantity;
    Decimal4 price;
    bool present = false;
};
// One posting of `quantity` (not negative when out) in or out of the batch,
// the rule of every posting: STOCK_POSTED with the batch moved, else the
// failure with the batch as it was. Bringing in averages the price.
// A posting whose balance or price would leave the stored range fails
// (STOCK_FAILED) and leaves the batch as it was; `reason` then says which
// ("库存数量超出范围").
int ApplyPosting(BatchBalance& batch, bool in, Decimal4 quantity, Decimal4 price, QString* reason = nullptr);
// Takes back one posting made by ApplyPosting, as if it had not been made:
// taking back an OUT brings the quantity back and keeps the batch's price;
// taking back an IN takes the quantity out with its value at the posted
// price, (Q·P − q·p)/(Q − q) rounded half away from zero, keeping the price
// when the batch is back at 0 or that value would be negative. STOCK_SHORT
// when the goods brought in have left since.
int UndoPosting(BatchBalance& batch, bool postedIn, Decimal4 quantity, Decimal4 price);

// ApplyPosting as the server applies it to a whole set of batches in one
// statement, without the balances being read first: the SET of an upsert
// into 库存信息 whose EXCLUDED row carries the moved quantity (negative
// out) and the posted price (NULL out, keeping the batch's). The same
// arithmetic: the quantity added, the price averaged half away from zero
// from the exact quotient.
QString AppliedPostingSet();
// The condition under which a batch so moved breaks the rule (below 0, or
// its quantity or price beyond the stored range), on the RETURNING row's
// 数量 and 单价.
QString BrokenPostingCondition();

#pragma once

#include <QString>

#include <optional>

#include "platform/text/Decimal4.h"

// A number as the user typed it into a box or a grid cell, read once for
// everything that uses it: the amount a grid computes, the totals and the
// value a save writes. Whole text only (blanks around it and full-width
// characters allowed); thousands separators are taken where they group the
// digits properly ("1,000", "12,345.5"), anything else with a comma is no
// number. A value a stored column cannot keep exactly is out of range, and
// one with non-zero digits past the fourth decimal (0.00004999, 1e-9999) is
// refused rather than rounded: a save would store another value than typed,
// 0 even, without a word. Trailing zeros ("1.50000") are no such digits.
struct TypedNumber {
    enum class Fault { None, NotANumber, OutOfRange, TooManyDecimals };

    std::optional<Decimal4> value;
    Fault fault = Fault::NotANumber;

    bool ok() const { return value.has_value(); }
    // "不是数字", "超出范围" or "最多4位小数"; empty when the number is good.
    QString reason() const;
};

TypedNumber ReadTypedNumber(const QString& text);

// The leading number of a text, for the boxes that read their number as
// TextToNumber does ("12abc" is 12, a text without one is 0), refused for
// the same faults as a whole typed number: out of range, or digits past the
// fourth decimal that would otherwise round away without a word.
TypedNumber ReadLeadingTypedNumber(const QString& text);

// The 数量 and 单价 of a typed document line: an empty 数量 counts 0, an
// empty 单价 has no value. `fault` names the first cell that does not read
// and why ("数量不是数字", "单价最多4位小数"); empty when both read.
struct TypedLine {
    Decimal4 quantity;
    std::optional<Decimal4> price;
    QString fault;
};
TypedLine ReadTypedLine(const QString& quantity, const QString& price);

// An amount typed into a box outside the grid (现金付款, 记账, 修理费用): an
// empty box counts 0. `fault` names the field and why the text does not read
// ("现金付款不是数字", "记账超出范围"); empty when it does.
struct TypedAmount {
    Decimal4 value;
    QString fault;

    bool ok() const { return fault.isEmpty(); }
};
TypedAmount ReadTypedAmount(const QString& field, const QString& text);

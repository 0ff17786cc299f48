#pragma once

#include <QDate>
#include <QVariant>

#include "platform/text/Decimal4.h"

// Depreciation of one asset, as the view 折旧查询 shows it. The database
// function f_Depreciation gives the same figure to the cent on both
// backends: SQLite calls this code on every connection, PostgreSQL runs the
// SQL function of the schema, which follows the same integer steps.
//
// Methods: 1 平均年限法, 2 年数总和法, 3 双倍余额递减法; anything else
// (0 不计提折旧, -1 none chosen) gives no depreciation. Months count from the
// month after entry to the month of `today`. The result is the accumulated
// amount rounded half away from zero to whole cents, never more than
// cost − residual (before that rounding).
Decimal4 AccumulatedDepreciation(int method, std::optional<Decimal4> cost, std::optional<Decimal4> residual,
                                 std::optional<Decimal4> lifeYears, const QDate& entry, const QDate& today);

// The same figure after `months` counted from the entry month (the months of
// the two dates above), as the list asks for it.
Decimal4 DepreciationAfter(int method, std::optional<Decimal4> cost, std::optional<Decimal4> residual,
                           std::optional<Decimal4> lifeYears, qint64 months);

// The SQLite function is added to every connection opened after the program
// starts; calling this from the subsystem's registration keeps the code that
// adds it in a program linked from the static library.
bool DepreciationFunctionInstalled();

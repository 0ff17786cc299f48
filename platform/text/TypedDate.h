#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A date as the user typed it: year-month-day with "-" or "/" between
// (months and days with or without a leading zero), optionally followed by a
// time of day as stored dates show it. Only a real date reads: 2026-02-30
// and 2026-13-45 are refused, never rolled over into another date.
std::optional<QDate> ReadTypedDate(const QString& text);

// The refusal of a date that does not read, naming the field:
// "过保日期不是有效日期".
QString BadDateText(const QString& field);

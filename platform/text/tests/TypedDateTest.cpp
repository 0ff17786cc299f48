/*
 * Checks which typed texts are read as a date and which are refused, comparing each result in ISO
 * form with the table.
 */
#include "platform/text/TypedDate.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
    const char* text;
    const char* date;  // empty: refused
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

} // namespace

class TypedDateRead : public ::testing::TestWithParam<DateCase> {};

TEST_P(TypedDateRead, ReadsOnlyRealDates)
{
    const std::optional<QDate> date = ReadTypedDate(QString::fromUtf8(GetParam().text));
    // A refusal becomes a null QString, which compares equal to the empty expected text, so one
    // comparison covers both outcomes.
    EXPECT_EQ(date ? date->toString(Qt::ISODate) : QString(), QString::fromUtf8(GetParam().date));
}

// Both separators must be the same, so "2026-02/28" is refused. A time of day is dropped from the
// result but still checked: 25:00 refuses the whole text.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedDateRead,
    ::testing::Values(DateCase{"2026-02-28", "2026-02-28"}, DateCase{" 2026/2/3 ", "2026-02-03"},
                      DateCase{"２０２６-０２-２８", "2026-02-28"}, DateCase{"2024-02-29", "2024-02-29"},
                      DateCase{"2026-12-10 00:00:00", "2026-12-10"}, DateCase{"2026-12-10 23:59", "2026-12-10"},
                      // Not real dates: nothing rolls over into the next month or year.
                      DateCase{"2026-13-45", ""}, DateCase{"2026-02-30", ""}, DateCase{"2025-02-29", ""},
                      DateCase{"2026-00-10", ""}, DateCase{"2026-04-31", ""}, DateCase{"2026-12-10 25:00", ""},
                      DateCase{"2026-02/28", ""}, DateCase{"20260228", ""}, DateCase{"abc", ""},
                      DateCase{"", ""}));

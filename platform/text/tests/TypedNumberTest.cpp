#include "platform/text/TypedNumber.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TypedCase {
    const char* text;
    std::optional<qint64> units;  // none: refused for `reason`
    const char* reason;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

} // namespace

class TypedNumberRead : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedNumberRead, GivesTheValueOrTheReason)
{
    const TypedNumber n = ReadTypedNumber(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(n.value ? std::optional<qint64>(n.value->units()) : std::nullopt, GetParam().units);
    EXPECT_EQ(n.reason(), QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedNumberRead,
    ::testing::Values(TypedCase{"12.5", 125000, ""}, TypedCase{" １２ ", 120000, ""}, TypedCase{"-3", -30000, ""},
                      // Thousands written as people write them, and nothing else with a comma.
                      TypedCase{"1,000", 10000000, ""}, TypedCase{"12,345.5", 123455000, ""},
                      TypedCase{"-1,234,567", -12345670000, ""}, TypedCase{"1,00", std::nullopt, "不是数字"},
                      TypedCase{",100", std::nullopt, "不是数字"}, TypedCase{"1,000,0", std::nullopt, "不是数字"},
                      TypedCase{"1.000,5", std::nullopt, "不是数字"},
                      TypedCase{"abc", std::nullopt, "不是数字"}, TypedCase{"12abc", std::nullopt, "不是数字"},
                      TypedCase{"", std::nullopt, "不是数字"}, TypedCase{"  ", std::nullopt, "不是数字"},
                      // The largest stored value and one step beyond it.
                      TypedCase{"99999999999.9999", 999999999999999, ""},
                      TypedCase{"-99999999999.9999", -999999999999999, ""},
                      TypedCase{"100000000000", std::nullopt, "超出范围"},
                      TypedCase{"1e20", std::nullopt, "超出范围"},
                      TypedCase{"123456789012345678901234567890", std::nullopt, "超出范围"},
                      // Below the fourth decimal a value rounds, to 0 if need be.
                      TypedCase{"0.00001", 0, ""}, TypedCase{"0.00005", 1, ""}));

// A box outside the grid: empty is 0, anything else reads as a cell does,
// and a refusal names the box.
TEST(TypedAmountRead, CountsAnEmptyBoxAsZeroAndNamesTheFieldOfAFault)
{
    const struct {
        const char* text;
        qint64 units;
        const char* fault;
    } cases[] = {
        {"", 0, ""},          {"  ", 0, ""},
        {"1,000", 10000000, ""}, {"12.5", 125000, ""},
        {"abc", 0, "现金付款不是数字"}, {"12abc", 0, "现金付款不是数字"},
        {"1e20", 0, "现金付款超出范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedAmount amount = ReadTypedAmount(QStringLiteral("现金付款"), QString::fromUtf8(c.text));
        EXPECT_EQ(amount.value.units(), c.units);
        EXPECT_EQ(amount.fault, QString::fromUtf8(c.fault));
        EXPECT_EQ(amount.ok(), QString::fromUtf8(c.fault).isEmpty());
    }
}

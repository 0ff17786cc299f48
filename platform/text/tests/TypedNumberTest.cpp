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
                      // A digit past the fourth decimal would be rounded away, the
                      // whole value even: refused by name; trailing zeros are kept.
                      TypedCase{"0.00004999", std::nullopt, "最多4位小数"},
                      TypedCase{"0.00005", std::nullopt, "最多4位小数"},
                      TypedCase{"1e-9999", std::nullopt, "最多4位小数"},
                      TypedCase{"-12.34561", std::nullopt, "最多4位小数"},
                      TypedCase{"１.２３４５６", std::nullopt, "最多4位小数"},
                      TypedCase{"1,234.56789", std::nullopt, "最多4位小数"},
                      TypedCase{"1.50000", 15000, ""}, TypedCase{"1.2345e1", 123450, ""},
                      TypedCase{"0e-9999", 0, ""}, TypedCase{"1e-4", 1, ""}));

// A box that reads its leading number: what follows the number and a text
// without one stay as they were read, the faults of the number do not.
TEST(LeadingTypedNumberRead, TakesTheLeadingNumberAndRefusesItsFaults)
{
    const TypedCase cases[] = {
        {"12abc", 120000, ""},          {"abc", 0, ""},
        {"", 0, ""},                    {"－１２.５元", -125000, ""},
        {"3e", 30000, ""},              {"1.2345个", 12345, ""},
        {"1.50000", 15000, ""},         {"0e-9999", 0, ""},
        {"0.00004", std::nullopt, "最多4位小数"},
        {"1.23456个", std::nullopt, "最多4位小数"},
        {"-0.00005", std::nullopt, "最多4位小数"},
        {"1e-9999", std::nullopt, "最多4位小数"},
        {"100000000000元", std::nullopt, "超出范围"},
        {"-1e9999", std::nullopt, "超出范围"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedNumber n = ReadLeadingTypedNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(n.value ? std::optional<qint64>(n.value->units()) : std::nullopt, c.units);
        EXPECT_EQ(n.reason(), QString::fromUtf8(c.reason));
    }
}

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
        {"1e20", 0, "现金付款超出范围"}, {"0.00004999", 0, "现金付款最多4位小数"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedAmount amount = ReadTypedAmount(QStringLiteral("现金付款"), QString::fromUtf8(c.text));
        EXPECT_EQ(amount.value.units(), c.units);
        EXPECT_EQ(amount.fault, QString::fromUtf8(c.fault));
        EXPECT_EQ(amount.ok(), QString::fromUtf8(c.fault).isEmpty());
    }
}

// A document line names the cell that does not read; a line never reads as
// 0 when something else was typed.
TEST(TypedLineRead, NamesTheCellThatDoesNotRead)
{
    const struct {
        const char* quantity;
        const char* price;
        const char* fault;
    } cases[] = {
        {"2", "1.5", ""},
        {"", "", ""},
        {"0.00004999", "1", "数量最多4位小数"},
        {"1e-9999", "", "数量最多4位小数"},
        {"1", "1234567890.12345", "单价最多4位小数"},
        {"abc", "1.23456", "数量不是数字"},
        {"1", "1e20", "单价超出范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        const TypedLine line = ReadTypedLine(QString::fromUtf8(c.quantity), QString::fromUtf8(c.price));
        EXPECT_EQ(line.fault, QString::fromUtf8(c.fault));
    }
}

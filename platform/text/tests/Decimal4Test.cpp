/*
 * Pins down Decimal4, a decimal counted in whole units of a ten-thousandth: parsing, arithmetic,
 * overflow, texts and database values. Most checks compare units() rather than doubles, so a
 * difference of a single unit shows. Tables of cases feed the parameterized parsing and arithmetic
 * tests, and plain tests cover limits and conversions. Where the program has a second way to read
 * or print a number, TextToNumber or NumberText, the tests hold Decimal4 to the same result.
 */
#include "platform/text/Decimal4.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/text/Numbers.h"

namespace {

// Stands for 922337203685477.5807. The range is symmetric, from -kMaxUnits to kMaxUnits; the one
// remaining qint64 value, the minimum, counts as overflow.
constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();

Decimal4 units(qint64 n)
{
    return Decimal4::fromUnits(n);
}

// Texts the table knows to be numbers.
Decimal4 strict(const char* text)
{
    // value() throws on a refused text, so a mistyped case cannot pass as zero.
    return Decimal4::parseStrict(QString::fromUtf8(text)).value();
}

// Keeps a refusal as an empty optional, so one EXPECT_EQ covers both a wrong number and a wrong
// refusal.
std::optional<qint64> unitsOf(const std::optional<Decimal4>& d)
{
    return d ? std::optional<qint64>(d->units()) : std::nullopt;
}

struct ParseCase {
    const char* text;
    std::optional<qint64> units;  // none: refused
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as ParseCase. It makes a failure show the text.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

} // namespace

class StrictParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrictParse, ReadsTheWholeTextOrRefusesIt)
{
    EXPECT_EQ(unitsOf(Decimal4::parseStrict(QString::fromUtf8(GetParam().text))), GetParam().units);
}

// The expected numbers are units: 2.5E-1 is 0.25, hence 2500. 1.23455 is 12345.5 units and goes to
// 12346, while 1.234549 is 12345.49 and goes to 12345. 1e15 would need 10^19 units, more than a
// qint64 holds, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrictParse,
    ::testing::Values(ParseCase{"0.1", 1000}, ParseCase{"  12.5 ", 125000}, ParseCase{"１２.５", 125000},
                      ParseCase{"-0.0001", -1}, ParseCase{"+3", 30000}, ParseCase{".5", 5000},
                      ParseCase{"5.", 50000}, ParseCase{"1e3", 10000000}, ParseCase{"2.5E-1", 2500},
                      ParseCase{"0012.50", 125000}, ParseCase{"0", 0}, ParseCase{"-0", 0},
                      // More than four decimals: half away from zero.
                      ParseCase{"1.23455", 12346}, ParseCase{"-1.23455", -12346}, ParseCase{"1.234549", 12345},
                      ParseCase{"0.00005", 1}, ParseCase{"-0.00005", -1}, ParseCase{"0.00004999", 0},
                      ParseCase{"0.000000000001", 0}, ParseCase{"99999999999.9999", 999999999999999},
                      ParseCase{"922337203685477.5807", kMaxUnits},
                      ParseCase{"-922337203685477.5807", -kMaxUnits},
                      // Refused: no number, something after it, beyond the range.
                      ParseCase{"abc", std::nullopt}, ParseCase{"", std::nullopt}, ParseCase{"  ", std::nullopt},
                      ParseCase{"12abc", std::nullopt}, ParseCase{"12元", std::nullopt},
                      ParseCase{"1,000", std::nullopt}, ParseCase{"1e", std::nullopt}, ParseCase{"-", std::nullopt},
                      ParseCase{".", std::nullopt}, ParseCase{"1 2", std::nullopt}, ParseCase{"nan", std::nullopt},
                      ParseCase{"inf", std::nullopt}, ParseCase{"0x10", std::nullopt},
                      ParseCase{"922337203685477.5808", std::nullopt}, ParseCase{"1e15", std::nullopt},
                      ParseCase{"1e99999999999", std::nullopt}));

// Units are not optional here because parseLeading always gives a value, 0 when the text does not
// start with a number.
struct LeadingCase {
    const char* text;
    qint64 units;
};

void PrintTo(const LeadingCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class LeadingParse : public ::testing::TestWithParam<LeadingCase> {};

// A new case needs at most four decimals: parseLeading rounds further digits away, and the
// comparison with TextToNumber would then no longer be between equal numbers.
TEST_P(LeadingParse, ReadsWhatTextToNumberReads)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const Decimal4 d = Decimal4::parseLeading(text);
    EXPECT_EQ(d.units(), GetParam().units);
    // Within four decimals both readings give the same number.
    EXPECT_EQ(d.toDouble(), TextToNumber(text));
}

// An exponent counts only when it has digits: 3e+ reads as 3, but 1e2x as 100, which is 1000000
// units. A sign must touch its number, so "- 5" is 0, and the full-width comma ends the number in
// １，２, leaving 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingParse,
    ::testing::Values(LeadingCase{"１２.5元", 125000}, LeadingCase{"abc", 0}, LeadingCase{"", 0},
                      LeadingCase{"3e", 30000}, LeadingCase{"3e+", 30000}, LeadingCase{"1e2x", 1000000},
                      LeadingCase{"  -2.5kg", -25000}, LeadingCase{"\t7", 70000}, LeadingCase{"-.5", -5000},
                      LeadingCase{"+", 0}, LeadingCase{"- 5", 0}, LeadingCase{"１，２", 10000},
                      LeadingCase{"０.０００１", 1}, LeadingCase{"99999999999.9999元", 999999999999999}));

// Unlike parseStrict, which refuses numbers beyond the range, parseLeading holds them at the
// nearest limit. 1.00005 is 10000.5 units and rounds away from zero to 10001, the negative one to
// -10001.
TEST(Decimal4, LeadingParseRoundsAndHoldsAtTheLimits)
{
    EXPECT_EQ(Decimal4::parseLeading(QStringLiteral("1.00005元")).units(), 10001);
    EXPECT_EQ(Decimal4::parseLeading(QStringLiteral("-1.00005")).units(), -10001);
    EXPECT_EQ(Decimal4::parseLeading(QStringLiteral("1e30")).units(), kMaxUnits);
    EXPECT_EQ(Decimal4::parseLeading(QStringLiteral("-1e30")).units(), -kMaxUnits);
}

// The name becomes part of the GoogleTest test name, so it must be unique and made of letters and
// digits only.
struct ArithmeticCase {
    const char* name;
    Decimal4 result;
    Decimal4 expected;
};

void PrintTo(const ArithmeticCase& c, std::ostream* os)
{
    *os << c.name;
}

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, IsExactToFourDecimals)
{
    EXPECT_EQ(GetParam().result.units(), GetParam().expected.units());
}

// 1.2345 times 0.5 is 0.61725, a tie that goes away from zero to 0.6173; 0.3333 squared is
// 0.11108889 and goes down to 0.1111. The largest amount times 1 multiplies 999999999999999 by
// 10000 units, which passes the qint64 range before scaling back, so the product needs a wider
// intermediate.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arithmetic,
    ::testing::Values(
        ArithmeticCase{"TenthThreeTimesLessThreeTenths", strict("0.1") + strict("0.1") + strict("0.1") - strict("0.3"),
                       Decimal4()},
        ArithmeticCase{"TenthTimesThreeLessThreeTenths", strict("0.1").times(strict("3")) - strict("0.3"), Decimal4()},
        ArithmeticCase{"TwoAndAHalfTimesThree", strict("2.5").times(strict("3")), strict("7.5")},
        ArithmeticCase{"NegativeTimesPositive", strict("-2.5").times(strict("3")), strict("-7.5")},
        ArithmeticCase{"NegativeTimesNegative", strict("-2.5").times(strict("-3")), strict("7.5")},
        ArithmeticCase{"NegativeSum", strict("-0.1") - strict("0.2"), strict("-0.3")},
        ArithmeticCase{"ProductRoundsHalfUp", strict("1.2345").times(strict("0.5")), strict("0.6173")},
        ArithmeticCase{"NegativeProductRoundsHalfDown", strict("-1.2345").times(strict("0.5")), strict("-0.6173")},
        ArithmeticCase{"ProductRoundsDownBelowHalf", strict("0.3333").times(strict("0.3333")), strict("0.1111")},
        ArithmeticCase{"LargestAmountTimesOne", strict("99999999999.9999").times(strict("1")),
                       strict("99999999999.9999")},
        ArithmeticCase{"LargestAmountLessATenThousandth", strict("99999999999.9999") - strict("0.0001"),
                       strict("99999999999.9998")},
        ArithmeticCase{"LargestUnitsNegate", -units(kMaxUnits), units(-kMaxUnits)},
        ArithmeticCase{"SumAtTheLimit", units(kMaxUnits - 1) + units(1), units(kMaxUnits)}),
    [](const ::testing::TestParamInfo<ArithmeticCase>& info) { return std::string(info.param.name); });

// A result beyond the range is an overflow, never the nearest limit: it
// stays one through every further step, cannot be stored and has no text.
TEST(Decimal4, OverflowIsAnErrorNotALimit)
{
    // Its square is about 10^22, far above the limit of about 9.2 * 10^14, so both products below
    // overflow.
    const Decimal4 largest = strict("99999999999.9999");
    const struct {
        const char* name;
        Decimal4 result;
    } cases[] = {
        {"Sum", units(kMaxUnits) + units(1)},
        {"Difference", units(-kMaxUnits) - units(5)},
        {"DifferenceOntoTheSmallestUnits", units(-kMaxUnits) - units(1)},
        {"Product", largest.times(largest)},
        {"NegativeProduct", largest.times(-largest)},
        {"SmallestUnits", units(std::numeric_limits<qint64>::min())},
        {"OverflowNegated", -(units(kMaxUnits) + units(1))},
        {"OverflowAbs", (units(-kMaxUnits) - units(1)).abs()},
        {"OverflowPlusLess", (units(kMaxUnits) + units(1)) - units(kMaxUnits)},
        {"OverflowTimesZero", (units(kMaxUnits) + units(1)).times(Decimal4())},
    };
    // The cases include -kMaxUnits less one unit, which lands on the qint64 minimum without
    // wrapping and must still count as overflow. The last four check that negating, abs,
    // subtracting and multiplying by zero do not turn an overflow back into a number.
    for (const auto& c : cases) {
        // All cases share the same assertion lines, so the name is needed to tell which one
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.result.isOverflow());
        EXPECT_FALSE(c.result.isStorable());
        EXPECT_FALSE(c.result.isZero());
        EXPECT_TRUE(c.result.exactText().isEmpty());
        EXPECT_TRUE(c.result.text().isEmpty());
        // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
        EXPECT_TRUE(std::isnan(c.result.toDouble()));
        EXPECT_FALSE(c.result.toDb().isValid());
    }
    // Storable is narrower than representable: one unit above the largest amount gives
    // 100000000000, which cannot be stored but is no overflow.
    EXPECT_FALSE(largest.isOverflow());
    EXPECT_TRUE(largest.isStorable());
    EXPECT_FALSE((largest + units(1)).isStorable());
    EXPECT_FALSE((largest + units(1)).isOverflow());
}

TEST(Decimal4, TextsMatchTheProgramsNumberTexts)
{
    // text() must agree with NumberText on the same number read as a double, so switching a value
    // to Decimal4 does not change what is displayed.
    for (const char* t : {"0", "0.1", "-0.3", "12.5", "7.5", "0.0001", "-1234567.8912", "99999999999.9999",
                          "123456789.1235", "922337203685477.5807"}) {
        const Decimal4 d = strict(t);
        EXPECT_EQ(d.text(), NumberText(QString::fromUtf8(t).toDouble())) << t;
    }
    // text() may round a long number, here up to 100000000000, while exactText() keeps all four
    // decimals and drops only trailing zeros.
    EXPECT_EQ(strict("99999999999.9999").text(), QStringLiteral("100000000000"));
    EXPECT_EQ(strict("99999999999.9999").exactText(), QStringLiteral("99999999999.9999"));
    EXPECT_EQ(strict("-12.5000").exactText(), QStringLiteral("-12.5"));
    EXPECT_EQ(strict("-0.0001").exactText(), QStringLiteral("-0.0001"));
    EXPECT_EQ(strict("1e3").exactText(), QStringLiteral("1000"));
    EXPECT_EQ(strict("-0").exactText(), QStringLiteral("0"));
    EXPECT_EQ(strict("10.0100").exactText(), QStringLiteral("10.01"));
    EXPECT_EQ(strict("-0.05").exactText(), QStringLiteral("-0.05"));
    EXPECT_EQ(units(-kMaxUnits).exactText(), QStringLiteral("-922337203685477.5807"));
    // The database value is a string, so the decimals do not pass through a binary double.
    EXPECT_EQ(strict("-0.0001").toDb(), QVariant(QStringLiteral("-0.0001")));
}

TEST(Decimal4, ReadsDatabaseValues)
{
    struct Case {
        QVariant value;
        std::optional<qint64> units;
    };
    // The first sum leaves about 5.6e-17 and must read as exactly 0. -2.00005 is a tie at -20000.5
    // units and goes to -20001. The largest qlonglong is refused because it is a whole number,
    // which would still have to be multiplied by 10000. The last two rows, an invalid QVariant and
    // a null of type double, must give no value rather than 0.
    const Case cases[] = {
        {QVariant(0.1 + 0.1 + 0.1 - 0.3), 0},  // what SQLite's REAL arithmetic leaves
        {QVariant(0.1 + 0.2), 3000},
        {QVariant(99999999999.9999), 999999999999999},
        {QVariant(-2.00005), -20001},
        {QVariant(1.23454999), 12345},
        {QVariant(qlonglong(12)), 120000},
        {QVariant(-3), -30000},
        {QVariant(QStringLiteral("0.1250")), 1250},  // PostgreSQL numeric text
        {QVariant(QStringLiteral("-99999999999.9999")), -999999999999999},
        {QVariant(QStringLiteral("0.33333333333333333333")), 3333},  // an average with many decimals
        {QVariant(QStringLiteral("NaN")), std::nullopt},
        {QVariant(QStringLiteral("abc")), std::nullopt},
        {QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
        {QVariant(1e300), std::nullopt},
        {QVariant(std::numeric_limits<qlonglong>::max()), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(QMetaType::fromType<double>()), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitsOf(Decimal4::fromDb(c.value)), c.units) << c.value.toString().toStdString();
    }
}

// A stored REAL reads as its shortest text rounded, whether it is the
// double nearest to an amount or one left a little off by binary sums.
TEST(Decimal4, DoublesReadAsTheirShortestTextRounded)
{
    // Each step adds an amount with four decimals, the same moved by half a unit, a fraction with
    // a long tail, the next double above, and a sum with binary noise. k is a qint64 because k *
    // 1234567 reaches about 3.7 * 10^9, beyond a 32-bit int.
    std::vector<double> values;
    for (qint64 k = -3000; k <= 3000; k += 7) {
        const double amount = static_cast<double>(k * 1234567) / 10000;
        values.insert(values.end(), {amount, amount + 0.00005, amount * 3 / 7, std::nextafter(amount, 1e300),
                                     static_cast<double>(k) / 10000 + 0.1 + 0.2});
    }
    values.insert(values.end(), {99999999999.99995, 100000000000.0001, -99999999999.9999, 0.00005, -0.00005,
                                 -0.0, 1e-12, 123456789012.5});
    for (const double d : values) {
        // The shortest text that reads back as the same double is parsed as the reference. The
        // failure message uses 17 digits, enough to identify the double exactly.
        const auto expected = Decimal4::parseStrict(QString::number(d, 'g', QLocale::FloatingPointShortest));
        EXPECT_EQ(unitsOf(Decimal4::fromDb(QVariant(d))), unitsOf(expected))
            << QString::number(d, 'g', 17).toStdString();
    }
}

TEST(Decimal4, ExactParseRefusesWhatNeedsRounding)
{
    // Zeros past the fourth decimal lose nothing and are accepted, but 0.00001 is refused rather
    // than read as 0. The last number has no decimals and fails on range.
    EXPECT_EQ(Decimal4::parseExact(QStringLiteral("0.12500000"))->units(), 1250);
    EXPECT_EQ(Decimal4::parseExact(QStringLiteral("-3"))->units(), -30000);
    EXPECT_FALSE(Decimal4::parseExact(QStringLiteral("0.33333")));
    EXPECT_FALSE(Decimal4::parseExact(QStringLiteral("0.00001")));
    EXPECT_FALSE(Decimal4::parseExact(QStringLiteral("1000000000000000")));
}

TEST(Decimal4, OrdersAndTellsSign)
{
    EXPECT_LT(strict("-0.0001"), Decimal4());
    EXPECT_GT(strict("0.0001"), Decimal4());
    // Both texts give 15000 units, so trailing zeros play no part in equality.
    EXPECT_EQ(strict("1.5"), strict("1.50"));
    EXPECT_TRUE(strict("-0.5").isNegative());
    EXPECT_FALSE(Decimal4().isNegative());
    // The same subtraction in doubles leaves about -2.8e-17.
    EXPECT_TRUE((strict("0.3") - strict("0.1") - strict("0.2")).isZero());
    EXPECT_EQ(strict("-0.5").abs(), strict("0.5"));
}

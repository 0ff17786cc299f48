/*
 * Pins the text helpers to exact results: date patterns, number formatting and reading, width
 * conversion, wide text and thread start. Expected values mostly sit in tables beside their
 * inputs, so a changed rule shows up as one failing row. The amount formatter is instead compared
 * with a printf-style reference over generated values. The tests share no mutable state, only two
 * fixed dates.
 */
#include <QAtomicInt>
#include <QDateTime>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/text/DateFormat.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/text/StartThread.h"
#include "platform/text/Width.h"

namespace {

// Month, day, hour, minute and second are all single digits, so padding shows: "M-d H:m:s" gives
// 3-1 8:5:9 where the doubled letters give 03, 01, 08, 05 and 09.
const QDateTime kMorning(QDate(2026, 3, 1), QTime(8, 5, 9));
// An hour past noon tells HH (21) from hh (09).
const QDateTime kEvening(QDate(2026, 3, 15), QTime(21, 7, 3));

struct DateCase {
    QDateTime date;
    const char* pattern;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DateCase. A failing row then prints its pattern.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.pattern;
}

} // namespace

class DateFormats : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormats, ReplacesPicturesAndCopiesTheRest)
{
    EXPECT_EQ(FormatDateTime(GetParam().date, QString::fromUtf8(GetParam().pattern)), QString::fromUtf8(GetParam().text));
}

// An empty pattern means the full date and time. Midnight is 12 on the 12-hour clock, and a single
// y drops the leading zero of the two-digit year, so 2005 gives 5. Quoted text is copied as it is,
// and a doubled quote yields one quote both inside and outside quoted text.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateFormats,
    ::testing::Values(DateCase{kMorning, "", "2026/03/01 08:05:09"},
                      DateCase{kMorning, "yyyy/MM/dd HH:mm:ss", "2026/03/01 08:05:09"},
                      DateCase{kEvening, "yyMMdd", "260315"},
                      DateCase{kEvening, "yyyyMMdd", "20260315"},
                      DateCase{kEvening, "yyyy-MM-01", "2026-03-01"},
                      DateCase{kEvening, "yyyy-MM-dd 23:59:59", "2026-03-15 23:59:59"},
                      DateCase{kEvening, "yyyy-MM-dd HH:mm:ss", "2026-03-15 21:07:03"},
                      DateCase{kMorning, "y-M-d H:m:s", "26-3-1 8:5:9"},
                      DateCase{QDateTime(QDate(2005, 1, 2), QTime(0, 0)), "y yy h hh", "5 05 12 12"},
                      DateCase{kEvening, "hh:mm tt t", "09:07 下午 下"},
                      DateCase{kMorning, "tt", "上午"},
                      DateCase{kEvening, "MMM MMMM ddd dddd", "3月 三月 周日 星期日"},
                      DateCase{kEvening, "yyyy'年'MM'月' 'dd' '' 'it''s'", "2026年03月 dd ' it's"},
                      DateCase{kEvening, "截至yyyy年", "截至2026年"}));

TEST(DateFormat, WithoutDateTakesTheCurrentTime)
{
    // The second may change between the calls, so the clock is read on both sides and the result
    // has to match one of the two readings.
    const QString before = FormatDateTime(QDateTime::currentDateTime());
    const QString now = FormatDateTime();
    const QString after = FormatDateTime(QDateTime::currentDateTime());
    EXPECT_TRUE(now == before || now == after) << now.toStdString();
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy")), QString::number(QDate::currentDate().year()));
}

TEST(Numbers, TextHasAtMostThirteenSignificantDigits)
{
    // The sum 0.1 + 0.2 is slightly above 0.3 as a double and the excess disappears at 13 digits.
    // 1e15 needs 16 digits and so turns to exponent form, as does 0.00001, while 0.0001 is still
    // written out.
    const std::vector<std::pair<double, const char*>> cases = {
        {12.5, "12.5"},       {100, "100"},         {0.1 + 0.2, "0.3"},     {-3.25, "-3.25"},
        {0, "0"},             {1e15, "1e+15"},      {1234567890123.4, "1234567890123"},
        {0.0001, "0.0001"},   {0.00001, "1e-05"},   {2.0 / 3.0, "0.6666666666667"},
        {99999.99, "99999.99"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NumberText(value), QString::fromLatin1(text)) << value;
}

// Amounts of up to four decimals are written without the general formatter;
// the text must stay the formatter's, including at the edges of that path.
TEST(Numbers, TextOfAmountsIsTheFormattersText)
{
    // Covers both zeros, halves just past the fourth decimal, values on either side of 1e9, and
    // NaN and the infinities, which have no digits at all.
    std::vector<double> values = {0.0,         -0.0,         0.0001,      -0.0001,     0.00005,      0.5,
                                  1,           -1,           10,          0.1 + 0.2,   1.0 / 3.0,    123.4567,
                                  123.45675,   999999999.9999, -999999999.9999, 1e9,   1e9 - 0.00005, 99999999.99995,
                                  4503599627.3704, 12345678.9012, std::nan(""), HUGE_VAL, -HUGE_VAL};
    // The fixed seed repeats the same values on each run of a build, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        // Decimals of every length up to 13 digits, and arbitrary doubles.
        const qint64 units = static_cast<qint64>(random() % 10000000000000ULL) >> (random() % 40);
        // Units are ten-thousandths: 123456 becomes 12.3456, or -12.3456 when i is odd. The random
        // right shift above spreads the values over short and long numbers.
        values.push_back(static_cast<double>(i % 2 ? -units : units) / 10000);
        // Shifting by 11 leaves 53 bits, which a double holds exactly. The power of two then runs
        // from -70 to 9.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70));
    }
    for (const double value : values)
        ASSERT_EQ(NumberText(value), QString::asprintf("%.13g", value)) << value;
}

TEST(Numbers, ReadsTheLeadingDecimalNumber)
{
    // Reading stops at the first character that cannot continue the number. An exponent counts
    // only with digits behind it, so "3e+" is 3 while "2E-2x" is 0.02. "0x1A" ends at the x and
    // leaves 0.
    const std::vector<std::pair<const char*, double>> cases = {
        {"12.5", 12.5},     {"  -3", -3},        {"+4.", 4},         {".5", 0.5},       {"１２.５", 12.5},
        {"１２元", 12},      {"12.5kg", 12.5},    {"1e3", 1000},      {"2E-2x", 0.02},   {"3e", 3},
        {"3e+", 3},         {"1,234", 1},        {"abc", 0},         {"", 0},           {"-", 0},
        {".", 0},           {"－７", -7},        {"　８", 8},        {"0x1A", 0},       {"inf", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(TextToNumber(QString::fromUtf8(text)), value) << text;
}

TEST(Numbers, ReadsTheLeadingInteger)
{
    // The fraction is cut off, not rounded, and a sign must touch its digits. Numbers too large
    // for an int stop at its limits instead of wrapping.
    const std::vector<std::pair<const char*, int>> cases = {
        {"2.5", 2},   {"  -17abc", -17},  {"+8", 8},     {"１０００１", 10001}, {"abc", 0},
        {"", 0},      {"- 5", 0},         {"99999999999", std::numeric_limits<int>::max()},
        {"-99999999999", std::numeric_limits<int>::min()},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TextToInteger(QString::fromUtf8(text)), value) << text;
}

TEST(Numbers, IntVariantHoldsA32BitInteger)
{
    const QVariant v = MakeIntVariant(-42);
    // toInt() would also convert a wider integer or a text, so the stored type is checked
    // separately.
    EXPECT_EQ(v.typeId(), QMetaType::Int);
    EXPECT_EQ(v.toInt(), -42);
}

TEST(Width, HalfWidthAndTrim)
{
    EXPECT_EQ(ToHalfWidth(QStringLiteral("ＡＢｃ１２３！～　仓库")), QStringLiteral("ABc123!~ 仓库"));
    // A tab is not a blank here: trimming from the right removes the spaces after it and stops
    // there, and the space between the characters stays.
    EXPECT_EQ(TrimBlanks(QStringLiteral(" 　仓 库\t　 ")), QStringLiteral("仓 库\t"));
    EXPECT_EQ(TrimBlanks(QStringLiteral("　 ")), QString());
}

TEST(WideText, EndsWithOneZeroCharacter)
{
    EXPECT_EQ(ConvertToWideText(QString()), QByteArray(2, '\0'));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // Each character takes two bytes, low byte first: 仓 is U+4ED3, hence D3 4E.
    EXPECT_EQ(ConvertToWideText(QStringLiteral("A仓")), QByteArray("A\0\xD3\x4E\0\0", 6));
}

TEST(StartThread, RunsTheRoutineWithItsArgument)
{
    QSemaphore done;
    QAtomicInt seen;
    // Without a handle the semaphore is the only sign that the routine ran. Its release and
    // acquire also order the relaxed store before the load below.
    ASSERT_TRUE(StartThread([&](quintptr arg) { seen.storeRelaxed(static_cast<int>(arg)); done.release(); }, 7));
    ASSERT_TRUE(done.tryAcquire(1, 5000));
    EXPECT_EQ(seen.loadRelaxed(), 7);

    std::unique_ptr<QThread> handle;
    ASSERT_TRUE(StartThread([&](quintptr arg) { seen.storeRelaxed(static_cast<int>(arg)); }, 9, &handle));
    ASSERT_TRUE(handle);
    // With a handle the caller owns the thread object. Waiting for it to finish makes the 9
    // visible and keeps the captured locals alive while the routine uses them.
    ASSERT_TRUE(handle->wait(5000));
    EXPECT_EQ(seen.loadRelaxed(), 9);
    EXPECT_FALSE(StartThread({}));
}

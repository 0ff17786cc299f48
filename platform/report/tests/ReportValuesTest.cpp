/*
 * Checks how report values become text and how columns are summed up. Values go into a
 * ReportRecordset by append, setValue and post, ReportSummary reduces a field to one value, and
 * FormatReportValue prints it. Most of the cases guard exactness: decimal amounts must not pick up
 * binary rounding errors, and long numbers must keep their digits. The last tests cover names in
 * braces within texts and the rules for appending records.
 */
#include "platform/report/Report.h"
#include "platform/report/ReportNumberFormat.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(ReportValuesTest, FormatsNumbersDatesAndTexts)
{
    // Values come as texts, numbers, dates or nothing at all. A numeric text is formatted like a
    // number, while "abc" passes unchanged under a number format and an invalid value prints as
    // empty. -0.001 under "0.00" rounds to zero and must lose its sign too.
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    } cases[] = {
        {QStringLiteral("1234.5"), "#,##0.00", "1,234.50"},
        {1234567.891, "#,##0.##", "1,234,567.89"},
        {QStringLiteral("0.5"), "0.##", "0.5"},
        {3, "0.00", "3.00"},
        {QStringLiteral("-0.001"), "0.00", "0.00"},
        {-12.345, "0.0", "-12.3"},
        {QStringLiteral("12"), "¥0.00元", "¥12.00元"},
        {QStringLiteral("abc"), "0.00", "abc"},
        {QStringLiteral("2024-03-05 10:11:12"), "yyyy年MM月dd日", "2024年03月05日"},
        {QDate(2024, 3, 5), "yyyy-MM-dd", "2024-03-05"},
        {2.5, "", "2.5"},
        {QVariant(), "0.00", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatReportValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " / " << c.format;
    }
}

// Print and workbook show a number alike: the formats a spreadsheet
// reads, with their sections, exponents, percents and literal texts.
TEST(ReportValuesTest, NumbersShowAsTheWorkbookShowsThem)
{
    // A comma after the last digit place divides by a thousand: 1234567 becomes 1234.567 and shows
    // as 1,235. "##0.0E+0" keeps the exponent a multiple of three, so 12345 shows as 12.3E+3. The
    // double nearest to 2.675 lies just below it, yet 2.68 is expected, so rounding must go by the
    // decimal digits. In a second section the sign comes from the format's own text.
    struct Case {
        double value;
        const char* format;
        const char* expected;
    } cases[] = {
        {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {1234.5, "#,##0.00;(#,##0.00)", "1,234.50"},
        {0, "#,##0.00;(#,##0.00);\"-\"", "-"},
        {1234.5, "0.0E+00", "1.2E+03"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {-98765, "0.0E+0", "-9.9E+4"},
        {12345, "##0.0E+0", "12.3E+3"},
        {0.125, "0.0%", "12.5%"},
        {12, "0.##", "12"},
        {2.5, "0.??", "2.5 "},
        {1234567, "#,##0,\"千\"", "1,235千"},
        {1e10, "#,##0.00", "10,000,000,000.00"},
        {2.675, "0.00", "2.68"},
        {-0.004, "0.00", "0.00"},
        {-5, "[Red]0.0;[Blue]-0.0", "-5.0"},
        {7, "\"共\"0\"件\"", "共7件"},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(FormatReportValue(c.value, format), QString::fromUtf8(c.expected)) << c.value << " / " << c.format;
        // Both functions are held to the same text, so a change to one of them alone fails here.
        EXPECT_EQ(FormatNumberLikeSheet(c.value, format), QString::fromUtf8(c.expected)) << c.value << " / " << c.format;
    }
}

TEST(ReportValuesTest, SummariesAddMoneyExactlyAndSkipEmptyValues)
{
    ReportRecordset r;
    r.addField(QStringLiteral("金额"));
    // The empty text is left out everywhere. "abc" is counted, which makes the count 4, but has no
    // part in the sum 0.1 + 0.2 + 1.15 = 1.45, nor in the average, which divides by 3.
    for (const char* v : {"0.1", "0.2", "", "1.15", "abc"}) {
        r.append();
        r.setValue(QStringLiteral("金额"), QString::fromUtf8(v));
        r.post();
    }
    // The empty format shows the digits as they are, so an error from adding doubles would be
    // visible.
    EXPECT_EQ(FormatReportValue(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("sum")), {}), QStringLiteral("1.45"));
    EXPECT_EQ(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("count")).toInt(), 4);
    // 0.1 as the smallest value shows that neither the empty text nor "abc" is taken as 0.
    EXPECT_DOUBLE_EQ(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("min")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("max")).toDouble(), 1.15);
    EXPECT_NEAR(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("avg")).toDouble(), 1.45 / 3, 1e-9);
    // An unknown field gives an invalid value, which can be told from a sum of 0.
    EXPECT_FALSE(ReportSummary(r, QStringLiteral("无此字段"), QStringLiteral("sum")).isValid());
}

TEST(ReportValuesTest, SummariesOfDatabaseNumbersAreExact)
{
    // Numbers as the recordsets hand them over: doubles (SQLite REAL, PostgreSQL numeric) and integers.
    ReportRecordset r;
    r.addField(QStringLiteral("数量"));
    r.addField(QStringLiteral("金额"));
    // Added as doubles, 0.1 + 0.1 + 0.1 - 0.3 leaves about 5.6e-17 instead of 0. The amounts add
    // up to 99999999999.9999, fifteen digits that must all survive.
    const QVariant rows[][2] = {{0.1, 99999999999.9998}, {0.1, 0.0001}, {0.1, qlonglong(0)}, {-0.3, 0.0}};
    for (const auto& row : rows) {
        r.append();
        r.setValue(QStringLiteral("数量"), row[0]);
        r.setValue(QStringLiteral("金额"), row[1]);
        r.post();
    }
    // Compared exactly on purpose: a tolerance would hide the very error this looks for.
    EXPECT_EQ(ReportSummary(r, QStringLiteral("数量"), QStringLiteral("sum")).toDouble(), 0.0);
    EXPECT_EQ(FormatReportValue(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("sum")), QStringLiteral("0.0000")),
              QStringLiteral("99999999999.9999"));
}

// Totals of lines whose amounts pass the 64-bit fixed-point range, as
// products of stored quantities and prices do: printed to the cent, and a
// total past what can be held at all is told as such.
TEST(ReportValuesTest, SumsPastTheFixedPointRangeStayExactOrSaySoNeverNan)
{
    struct Case {
        const char* what;
        QVariantList values;
        const char* printed;  // under "0.00"
    };
    // With four decimals a signed 64-bit number ends at 922337203685477.5807. In the first case
    // each amount fits below that and only their sum, 999999999999900, does not. For -1e18 and
    // 1000000000000000000.05 the remainder 0.05 is expected, which doubles would lose, as
    // neighbouring doubles lie over 100 apart there.
    const Case cases[] = {
        {"two products of 5000 × 99999999999.99", {499999999999950.0, QStringLiteral("499999999999950.00")},
         "999999999999900.00"},
        {"one amount past 922337203685477", {1234567890123456.0}, "1234567890123456.00"},
        {"seventeen digits from texts", {QStringLiteral("109861974542020.00"), QStringLiteral("0.86")},
         "109861974542020.86"},
        {"a numeric text of twenty digits and the cents", {QStringLiteral("12345678901234567890.1234"), 0.01},
         "12345678901234567890.13"},
        {"negative and positive past the range", {-1e18, QStringLiteral("1000000000000000000.05")}, "0.05"},
        {"a double with an exponent", {1e20, 1.5}, "100000000000000000001.50"},
        {"past every sum", {1e300}, "超出范围"},
        {"past every sum in a text", {QStringLiteral("1e40")}, "超出范围"},
    };
    for (const Case& k : cases) {
        // Names the case in the message when a check below fails.
        SCOPED_TRACE(k.what);
        ReportRecordset r;
        r.addField(QStringLiteral("金额"));
        for (const QVariant& v : k.values) {
            r.append();
            r.setValue(QStringLiteral("金额"), v);
            r.post();
        }
        const QVariant sum = ReportSummary(r, QStringLiteral("金额"), QStringLiteral("sum"));
        EXPECT_EQ(FormatReportValue(sum, QStringLiteral("0.00")), QString::fromUtf8(k.printed));
        EXPECT_FALSE(FormatReportValue(sum, {}).contains(QStringLiteral("nan")));
        // A workbook holds as a number only what a double shows whole.
        const std::optional<double> number = ReportFormattedNumber(sum, QStringLiteral("0.00"));
        // No number is a valid answer for a long sum and is not checked further. If there is one,
        // it must print the same as the exact sum.
        if (number) {
            EXPECT_EQ(FormatNumberLikeSheet(*number, QStringLiteral("0.00")), QString::fromUtf8(k.printed));
        }
    }
    // A sum of fifteen significant digits stays a number, one of more does not.
    ReportRecordset r;
    r.addField(QStringLiteral("金额"));
    r.append();
    // Fifteen significant digits at most. The 0.05 added below makes it 999999999999900.05, which
    // has seventeen.
    r.setValue(0, 999999999999900.0);
    r.post();
    EXPECT_TRUE(ReportFormattedNumber(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("sum")), QStringLiteral("0.00")));
    r.append();
    r.setValue(0, 0.05);
    r.post();
    EXPECT_FALSE(ReportFormattedNumber(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("sum")), QStringLiteral("0.00")));
    EXPECT_EQ(FormatReportValue(ReportSummary(r, QStringLiteral("金额"), QStringLiteral("sum")), QStringLiteral("#,##0.00")),
              QStringLiteral("999,999,999,999,900.05"));
}

// A decimal text of more digits than a double keeps is shown digit for
// digit under every kind of number format but exponents.
TEST(ReportValuesTest, LongDecimalsShowEveryDigitUnderNumberFormats)
{
    // Rounding works on the decimal digits: .865 goes up to .87, and 99999999999999999.5 carries
    // through every nine into one more digit. Percent moves the point first, so
    // 12345678901234.5678 becomes 1234567890123456.78 and then .8.
    struct Case {
        const char* value;
        const char* format;
        const char* expected;
    } cases[] = {
        {"109861974542020.86", "0.00", "109861974542020.86"},
        {"109861974542020.865", "0.00", "109861974542020.87"},
        {"-109861974542020.86", "#,##0.00;(#,##0.00)", "(109,861,974,542,020.86)"},
        {"1234567890123456", "0", "1234567890123456"},
        {"1234567890123456", "#,##0,\"千\"", "1,234,567,890,123千"},
        {"12345678901234.5678", "0.0%", "1234567890123456.8%"},
        {"99999999999999999.5", "0", "100000000000000000"},
        {"1234567890123456", "0.0E+00", "1.2E+15"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatReportValue(QString::fromUtf8(c.value), QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value << " / " << c.format;
    }
}

TEST(ReportValuesTest, ExpandsNamesInBracesAndKeepsTheRest)
{
    // No value means the name is unknown, and its braces then stay in the text as they were.
    const auto lookup = [](const QString& name) -> std::optional<QString> {
        if (name == QStringLiteral("参数1"))
            return QStringLiteral("销售退货单");
        return std::nullopt;
    };
    EXPECT_EQ(ExpandReportText(QStringLiteral("单据:{参数1}"), lookup), QStringLiteral("单据:销售退货单"));
    // Doubled braces stand for single ones, so the name between them is not looked up.
    EXPECT_EQ(ExpandReportText(QStringLiteral("{{参数1}} {未知}"), lookup), QStringLiteral("{参数1} {未知}"));
    EXPECT_EQ(ExpandReportText(QStringLiteral("未闭合{参数1"), lookup), QStringLiteral("未闭合{参数1"));
}

TEST(ReportValuesTest, RecordsAppendedWithoutPostAreKeptByTheNextAppend)
{
    ReportRecordset r;
    r.addField(QStringLiteral("a"));
    r.append();
    // No post follows this value; the append below has to keep the record.
    r.setValue(QStringLiteral("A"), 1);  // field names ignore ASCII case
    r.append();
    r.setValue(QStringLiteral("a"), 2);
    // A field that does not exist is refused, and the record being filled stays usable for the
    // post.
    EXPECT_FALSE(r.setValue(QStringLiteral("b"), 3));
    r.post();
    ASSERT_EQ(r.recordCount(), 2);
    // The record comes first and the field second, both counted from 0.
    EXPECT_EQ(r.value(1, 0).toInt(), 2);
    // A field added late keeps the records already there, which have no valid value in it.
    r.addField(QStringLiteral("b"));
    EXPECT_EQ(r.recordCount(), 2);
    EXPECT_FALSE(r.value(0, 1).isValid());
}

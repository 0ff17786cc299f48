/*
 * Checks that money arithmetic gives the same four-decimal results in C++ and in SQL. A table of
 * cases is bound into a money table row by row, the database computes a * b + c, and a Recordset
 * walks the rows in step with the same case array, comparing each with the expected amount. The
 * fixture creates that table before a test body runs, and the tests share its connection. Further
 * tests cover sums, comparisons and values that are not amounts.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"
#include "platform/text/Decimal4.h"

namespace {

// The text must parse as an amount, because value() is taken without checking for failure first.
Decimal4 d(const char* text)
{
    return Decimal4::parseStrict(QString::fromUtf8(text)).value();
}

// a × b + c, computed once in C++ and once by the database into a money column.
struct MoneyCase {
    const char* name;
    const char* a;
    const char* b;
    const char* c;
    const char* expected;
};

// Where c is not zero, the product already fits four decimals, so rounding before or after the
// addition gives the same result. The rounding cases leave c at 0: 1.2345 × 0.5 = 0.61725, a tie
// that becomes 0.6173, and 1.5 × 0.3333 = 0.49995, which carries up to 0.5.
const MoneyCase kCases[] = {
    {"TenthTimesThreeLessThreeTenths", "0.1", "3", "-0.3", "0"},
    {"TwoAndAHalfTimesThree", "2.5", "3", "0", "7.5"},
    {"LargestAmount", "99999999999.9999", "1", "0", "99999999999.9999"},
    {"LargestAmountReachedByAddition", "99999999999.9998", "1", "0.0001", "99999999999.9999"},
    {"NegativeTimesPositive", "-2.5", "3", "0", "-7.5"},
    {"NegativeSum", "-0.1", "1", "-0.2", "-0.3"},
    {"ProductRoundsHalfAwayFromZero", "1.2345", "0.5", "0", "0.6173"},
    {"NegativeProductRoundsHalfAwayFromZero", "-1.2345", "0.5", "0", "-0.6173"},
    {"ProductRoundsDownBelowHalf", "0.3333", "0.3333", "0", "0.1111"},
    {"BatchOfOneAndAHalfAtAThird", "1.5", "0.3333", "0", "0.5"},
    {"NegativeBatchAtAThird", "-1.5", "0.3333", "0", "-0.5"},
    {"FourteenDigitPriceTimesATenThousandth", "1234567890.1234", "0.0001", "0", "123456.789"},
    {"ThirdsLessTheirSum", "0.3333", "3", "-0.9999", "0"},
};

} // namespace

class MoneyTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(conn.dialect().ddl(QStringLiteral(
            "CREATE TABLE 金额表 (编号 INTEGER, a {MONEY}, b {MONEY}, c {MONEY}, 结果 {MONEY})"))))
            << conn.errorText().toStdString();
    }
};

TEST_P(MoneyTest, CaseTableIsExactInCodeAndInTheDatabase)
{
    int row = 0;
    for (const MoneyCase& m : kCases) {
        // Numbers follow the array order from 1, so ORDER BY 编号 later returns rows in the order of
        // kCases.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 (编号, a, b, c) VALUES (?, ?, ?, ?)"),
                                 {++row, d(m.a).toDb(), d(m.b).toDb(), d(m.c).toDb()}))
            << conn.errorText().toStdString();
    }
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 金额表 SET 结果 = ") + conn.dialect().money(QStringLiteral("a * b + c"))));

    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT a, 结果 FROM 金额表 ORDER BY 编号")));
    // Must hold before the loop, which advances one row per case without testing for the end.
    ASSERT_EQ(rs.recordCount(), std::size(kCases));
    for (const MoneyCase& m : kCases) {
        SCOPED_TRACE(m.name);
        const Decimal4 expected = d(m.expected);
        EXPECT_EQ(d(m.a).times(d(m.b)) + d(m.c), expected);
        EXPECT_EQ(rs.decimal(QStringLiteral("a")), d(m.a));
        EXPECT_EQ(rs.decimal(QStringLiteral("结果")), expected);
        // Grids show the same text on both backends.
        EXPECT_EQ(rs.text(QStringLiteral("结果")), expected.text());
        rs.moveNext();
    }
}

TEST_P(MoneyTest, ArithmeticShownWithoutAColumnIsRoundedAsAColumnHoldsIt)
{
    int row = 0;
    for (const MoneyCase& m : kCases) {
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 (编号, a, b, c) VALUES (?, ?, ?, ?)"),
                                 {++row, d(m.a).toDb(), d(m.b).toDb(), d(m.c).toDb()}))
            << conn.errorText().toStdString();
    }
    // Read straight from the statement, as lists and counts read it: no
    // column rounds it on the way.
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT ") + conn.dialect().money(QStringLiteral("a * b + c")) +
                        QStringLiteral(" FROM 金额表 ORDER BY 编号")))
        << conn.errorText().toStdString();
    for (const MoneyCase& m : kCases) {
        SCOPED_TRACE(m.name);
        const Decimal4 expected = d(m.expected);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.decimal(0), expected);
        EXPECT_EQ(rs.text(0), expected.text());
        // What a count hands back is read strictly, with no more than four decimals.
        EXPECT_EQ(Decimal4::parseExact(rs.field(0).toString()), expected) << rs.field(0).toString().toStdString();
        rs.moveNext();
    }
}

TEST_P(MoneyTest, SumsAndComparisonsInSqlSeeExactAmounts)
{
    // These rows leave 编号 null, so the filter on 编号 = 1 below finds only the row holding the sum.
    for (const char* amount : {"0.1", "0.1", "0.1", "-0.3"})
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 (a) VALUES (?)"), {d(amount).toDb()}));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 (编号, c) SELECT 1, ") +
                             conn.dialect().money(QStringLiteral("SUM(a)")) + QStringLiteral(" FROM 金额表")));
    Recordset rs(&conn);
    // The test for zero is made in SQL: binary floating point would leave a tiny remainder from
    // 0.1 + 0.1 + 0.1 - 0.3, and no row would match.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT c FROM 金额表 WHERE 编号 = 1 AND c = 0")));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.decimal(0), Decimal4());
    // A bound amount is compared as a number, not as text.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 金额表 WHERE a > ?"), {d("-0.25").toDb()}));
    EXPECT_EQ(rs.field(0).toInt(), 3);
}

TEST_P(MoneyTest, NullAndTextAreNoAmount)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 (编号) VALUES (1)")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT a, '12.5' AS 文字, 'abc' AS 名称, 7 AS 整数 FROM 金额表")));
    // Null gives an empty result rather than zero, as do unreadable text and an unknown column
    // name below.
    EXPECT_FALSE(rs.decimal(QStringLiteral("a")));
    EXPECT_EQ(rs.decimal(QStringLiteral("文字")), d("12.5"));
    EXPECT_FALSE(rs.decimal(QStringLiteral("名称")));
    EXPECT_EQ(rs.decimal(QStringLiteral("整数")), d("7"));
    EXPECT_FALSE(rs.decimal(QStringLiteral("没有这一列")));
}

SK_INSTANTIATE_BACKENDS(MoneyTest);

#include <QStringList>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/testing/TestDatabase.h"

namespace {

constexpr int kRows = 300;
constexpr int kFirst = 10;

// A result of 300 rows of which only the first are read at open.
class PartlyReadResultTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 批次 (编号 INTEGER NOT NULL PRIMARY KEY, 名称 VARCHAR(20), "
                                                "数量 NUMERIC(18, 4))")))
            << conn.errorText().toStdString();
        Transaction tx(conn);
        for (int i = 1; i <= kRows; ++i)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 VALUES (?, ?, ?)"),
                                     {i, QStringLiteral("批%1").arg(i), i * 0.25}));
        ASSERT_TRUE(tx.commit());
    }

    bool openPartly(Recordset& rs)
    {
        return rs.openPartly(QStringLiteral("SELECT 编号, 名称, 数量 FROM 批次 WHERE 编号 > ? ORDER BY 编号"), {0}, kFirst);
    }

    // Every row as "编号/名称/数量", read through the recordset's own walk.
    static QStringList rows(Recordset& rs)
    {
        QStringList all;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            all << rs.text(0) + u'/' + rs.text(1) + u'/' + rs.text(2);
        return all;
    }

    static QStringList original()
    {
        QStringList all;
        for (int i = 1; i <= kRows; ++i)
            all << QStringLiteral("%1/批%1/%2").arg(i).arg(QString::number(i * 0.25));
        return all;
    }
};

} // namespace

// Whatever the program does next on the same connection, the result is the
// one of the moment it was opened, complete, and the program's own work is
// done and kept.
TEST_P(PartlyReadResultTest, ResultStaysTheOneOfItsMomentWhateverTheConnectionDoesNext)
{
    const std::vector<std::pair<const char*, std::function<void()>>> next = {
        {"nothing", [] {}},
        {"a write",
         [this] { ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 批次 WHERE 编号 > 5"))) << conn.errorText().toStdString(); }},
        {"a committed transaction",
         [this] {
             Transaction tx(conn);
             ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 批次 SET 名称 = 'x', 数量 = 0")));
             ASSERT_TRUE(tx.commit()) << conn.errorText().toStdString();
         }},
        {"another result",
         [this] {
             Recordset other(&conn);
             ASSERT_TRUE(other.open(QStringLiteral("SELECT COUNT(*) FROM 批次")));
             EXPECT_EQ(other.text(0), QString::number(kRows));
         }},
    };
    for (const auto& [what, then] : next) {
        SCOPED_TRACE(what);
        Recordset rs(&conn);
        ASSERT_TRUE(openPartly(rs)) << conn.errorText().toStdString();
        EXPECT_EQ(rs.fetchedCount(), kFirst);
        EXPECT_FALSE(rs.isComplete());
        then();
        EXPECT_EQ(rows(rs), original());
        EXPECT_EQ(rs.recordCount(), kRows);
        EXPECT_TRUE(rs.fetchError().isEmpty());
        // Put the rows back for the next case; this also proves the connection works on.
        Transaction tx(conn);
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 批次")));
        for (int i = 1; i <= kRows; ++i)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 VALUES (?, ?, ?)"),
                                     {i, QStringLiteral("批%1").arg(i), i * 0.25}));
        ASSERT_TRUE(tx.commit()) << conn.errorText().toStdString();
    }
    // What the connection committed is there for other clients too.
    Connection other;
    ASSERT_TRUE(openAnother(other));
    EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT COUNT(*) FROM 批次")), QStringList{QString::number(kRows)});
}

TEST_P(PartlyReadResultTest, ResultLetGoEarlyLeavesTheConnectionFree)
{
    {
        Recordset rs(&conn);
        ASSERT_TRUE(openPartly(rs));
        EXPECT_EQ(rs.fetchMore(50), 50);
        EXPECT_EQ(rs.fetchedCount(), kFirst + 50);
    }
    Recordset reopened(&conn);
    ASSERT_TRUE(openPartly(reopened));
    reopened.close();
    // No transaction of the read is left open: this one commits for everybody.
    {
        Transaction tx(conn);
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 批次 WHERE 编号 > 100")));
        ASSERT_TRUE(tx.commit()) << conn.errorText().toStdString();
    }
    Connection other;
    ASSERT_TRUE(openAnother(other));
    EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT COUNT(*) FROM 批次")), QStringList{QStringLiteral("100")});
}

TEST_P(PartlyReadResultTest, MovedOrCopiedResultIsStillWhole)
{
    Recordset first(&conn);
    ASSERT_TRUE(openPartly(first));
    Recordset moved(std::move(first));
    EXPECT_FALSE(moved.isComplete());
    // The connection reads on into the object that now holds the result.
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 批次")));
    EXPECT_TRUE(moved.isComplete());
    EXPECT_EQ(rows(moved), original());

    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 VALUES (1, 'a', 1), (2, 'b', 2)")));
    Recordset partly(&conn);
    ASSERT_TRUE(partly.openPartly(QStringLiteral("SELECT 名称 FROM 批次 ORDER BY 编号"), {}, 1));
    const Recordset copy(partly);
    EXPECT_EQ(copy.recordCount(), 2);
    EXPECT_EQ(copy.valueText(1, 0), QStringLiteral("b"));
}

TEST_P(PartlyReadResultTest, InsideATransactionTheWholeResultIsReadAtOnce)
{
    Transaction tx(conn);
    Recordset rs(&conn);
    ASSERT_TRUE(openPartly(rs));
    EXPECT_TRUE(rs.isComplete());
    EXPECT_EQ(rs.fetchedCount(), kRows);
    EXPECT_TRUE(tx.commit());
}

// A statement that fails at a later row leaves no result, as one that fails
// at once, and says why; the connection works on.
TEST_P(PartlyReadResultTest, FailureAtALaterRowLeavesNoResult)
{
    const QString failsAt200 = GetParam() == Backend::SQLite
                                   ? QStringLiteral("SELECT CASE WHEN 编号 < 200 THEN 编号 ELSE abs(-9223372036854775807 - 1) END "
                                                    "FROM 批次 ORDER BY 编号")
                                   : QStringLiteral("SELECT 100 / (200 - 编号) FROM 批次 ORDER BY 编号");
    Recordset rs(&conn);
    ASSERT_TRUE(rs.openPartly(failsAt200, {}, kFirst)) << conn.errorText().toStdString();
    EXPECT_EQ(rs.fetchedCount(), kFirst);
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_FALSE(rs.fetchError().isEmpty());
    EXPECT_TRUE(rs.eof());
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 批次 WHERE 编号 > 1"))) << conn.errorText().toStdString();
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 批次")), QStringList{QStringLiteral("1")});
}

// A list reads its result partly, a report reads it whole: every kind of
// value, and no value, reads the same either way.
TEST_P(PartlyReadResultTest, EveryKindOfValueReadsTheSamePartlyAsWhole)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 样值 (序 INTEGER NOT NULL, 名称 VARCHAR(20), 说明 TEXT, 代号 CHAR(4), "
                                            "数量 NUMERIC(18, 4), 件数 INTEGER, 小数 SMALLINT, 大数 BIGINT, 日期 DATE)")))
        << conn.errorText().toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO 样值 VALUES (1, '库存物品', '一行\n又一行', 'AB', 12.3456, -2147483648, -32768, 9223372036854775807, "
        "'2026-02-28'), (2, '', '', '', -12345678901234.5678, 0, 0, -9223372036854775807, '2026-12-31'), "
        "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), (4, 'x''y%', 'ü€😀', 'Z', -0.0001, 2147483647, 32767, 0, "
        "'2000-01-01')")))
        << conn.errorText().toStdString();
    const QString sql = QStringLiteral("SELECT * FROM 样值 WHERE 序 > ? ORDER BY 序");
    Recordset whole(&conn);
    ASSERT_TRUE(whole.open(sql, {0})) << conn.errorText().toStdString();
    Recordset partly(&conn);
    ASSERT_TRUE(partly.openPartly(sql, {0}, 2)) << conn.errorText().toStdString();
    ASSERT_EQ(partly.fieldCount(), whole.fieldCount());
    ASSERT_EQ(partly.recordCount(), 4);
    ASSERT_EQ(whole.recordCount(), 4);
    EXPECT_EQ(whole.valueText(0, 1), QStringLiteral("库存物品"));
    EXPECT_EQ(whole.valueText(3, 2), QStringLiteral("ü€😀"));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < whole.fieldCount(); ++column) {
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(row).arg(whole.fieldName(column)).toStdString());
            const QVariant expected = whole.value(row, column);
            const QVariant got = partly.value(row, column);
            EXPECT_EQ(got.typeId(), expected.typeId());
            EXPECT_EQ(got.isNull(), expected.isNull());
            EXPECT_EQ(got, expected);
            EXPECT_EQ(partly.valueText(row, column), whole.valueText(row, column));
            EXPECT_EQ(partly.decimalValue(row, column), whole.decimalValue(row, column));
        }
    }
}

// A result many times what one request of a list reads, read on in uneven
// steps: every row arrives once, in its place, with the values it has read
// whole (numbers of few and of many digits, texts, no value); and let go in
// the middle it leaves the connection free.
TEST_P(PartlyReadResultTest, ResultOfManyRequestsReadsTheSamePartlyAsWhole)
{
    const QString sql = QStringLiteral(
        "SELECT a.编号 * 1000 + b.编号 AS 序, b.名称, b.数量, b.数量 / 7 AS 七分, a.编号 * 0.1 + b.数量 AS 和, "
        "CASE WHEN b.编号 % 3 = 0 THEN NULL ELSE a.名称 END AS 空 FROM 批次 a, 批次 b WHERE a.编号 <= ? "
        "ORDER BY a.编号, b.编号");
    const int rows = 70 * kRows;
    Recordset whole(&conn);
    ASSERT_TRUE(whole.open(sql, {70})) << conn.errorText().toStdString();
    ASSERT_EQ(whole.recordCount(), rows);
    Recordset partly(&conn);
    ASSERT_TRUE(partly.openPartly(sql, {70}, kFirst)) << conn.errorText().toStdString();
    while (partly.fetchMore(777) > 0) {
    }
    ASSERT_TRUE(partly.isComplete());
    ASSERT_EQ(partly.recordCount(), rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < whole.fieldCount(); ++column) {
            const QVariant expected = whole.value(row, column);
            const QVariant got = partly.value(row, column);
            ASSERT_TRUE(got.typeId() == expected.typeId() && got == expected && got.isNull() == expected.isNull())
                << "row " << row << ", column " << column << ": " << got.toString().toStdString() << " beside "
                << expected.toString().toStdString();
            ASSERT_EQ(partly.valueText(row, column), whole.valueText(row, column));
        }
    }
    {
        Recordset early(&conn);
        ASSERT_TRUE(early.openPartly(sql, {70}, kFirst));
        EXPECT_EQ(early.fetchMore(rows / 2), rows / 2);
    }
    Transaction tx(conn);
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 批次 WHERE 编号 > 100")));
    ASSERT_TRUE(tx.commit()) << conn.errorText().toStdString();
    Connection other;
    ASSERT_TRUE(openAnother(other));
    EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT COUNT(*) FROM 批次")), QStringList{QStringLiteral("100")});
}

SK_INSTANTIATE_BACKENDS(PartlyReadResultTest);

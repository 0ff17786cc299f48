/*
 * Tests functions written in C++ and called from SQL on an SQLite connection. Two functions are
 * registered while the program's globals are initialised, before a test opens a connection. One
 * describes the arguments it receives and the other answers in a requested type, so the queries
 * can check the conversion in both directions by comparing plain strings.
 */
#include "platform/db/SqliteFunctions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

namespace {

// Tells what it was given: the kind of each argument and its value as the
// function reads it, joined, or NULL for a first argument that is NULL.
QVariant describeArgs(const SqliteFunctionArgs& args)
{
    // An empty QVariant is returned here so that a test can see it become an SQL NULL. A NULL in a
    // later position is described as "null" instead.
    if (args.kind(0) == SqliteFunctionArgs::Null)
        return {};
    QStringList parts;
    for (int i = 0; i < args.count(); ++i) {
        switch (args.kind(i)) {
        case SqliteFunctionArgs::Integer:
            parts << QStringLiteral("i%1").arg(args.integer(i));
            break;
        case SqliteFunctionArgs::Real:
            parts << QStringLiteral("r%1").arg(args.real(i));
            break;
        case SqliteFunctionArgs::Text:
            parts << QStringLiteral("t") + args.text(i);
            break;
        case SqliteFunctionArgs::Blob:
            // The size is counted in bytes, so X'0102' is described as b2.
            parts << QStringLiteral("b%1").arg(args.utf8(i).size());
            break;
        case SqliteFunctionArgs::Null:
            parts << QStringLiteral("null");
            break;
        }
    }
    return parts.join(u',');
}

// Answers in the type its argument names.
QVariant typedResult(const SqliteFunctionArgs& args)
{
    const QString wanted = args.text(0);
    if (wanted == QStringLiteral("整数"))
        return qint64(7);
    if (wanted == QStringLiteral("小数"))
        return 2.5;
    if (wanted == QStringLiteral("字节"))
        return QByteArray("\x01\x02", 2);
    if (wanted == QStringLiteral("空"))
        return {};
    return QStringLiteral("文字");
}

// The initialiser runs before main, and SetUp asserts the result because nothing can be asserted
// at this point. If the first registration fails, the second is not tried.
const bool g_added = AddSqliteFunction("f_DescribeArgs", 3, describeArgs) && AddSqliteFunction("f_Typed", 1, typedResult);

class SqliteFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_added);
        ASSERT_TRUE(dir.isValid());
        target.sqliteFile = dir.filePath(QStringLiteral("functions.db"));
        target.createIfMissing = true;
        ASSERT_TRUE(conn.open(target)) << conn.errorText().toStdString();
    }

    // The order matters: members are destroyed in reverse, so conn closes the file before dir
    // removes the directory.
    QTemporaryDir dir;
    DatabaseTarget target;
    Connection conn;
};

TEST_F(SqliteFunctionsTest, ArgumentsArriveWithTheirKinds)
{
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT f_DescribeArgs(12, 1.5, '螺丝')")),
              QStringList{QStringLiteral("i12,r1.5,t螺丝")});
    // An empty text keeps the kind Text and gives a bare "t", distinct from the NULL beside it.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT f_DescribeArgs('', NULL, X'0102')")),
              QStringList{QStringLiteral("t,null,b2")});
    // COALESCE turns the NULL result into a visible word, so it can be told from an empty text.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT COALESCE(f_DescribeArgs(NULL, 1, 2), 'NULL')")),
              QStringList{QStringLiteral("NULL")});
    // The same digits are bound once as a string and once as a qint64. They must arrive as t-3 and
    // i-3, which shows that binding keeps the type and does not guess from the content.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT f_DescribeArgs(?, ?, ?)"),
                          {QStringLiteral("-3"), qint64(-3), QStringLiteral("一")}),
              QStringList{QStringLiteral("t-3,i-3,t一")});
}

TEST_F(SqliteFunctionsTest, ResultsKeepTheirTypes)
{
    struct Case {
        const char* wanted;
        const char* type;
    };
    const Case cases[] = {
        {"整数", "integer"}, {"小数", "real"}, {"字节", "blob"}, {"空", "null"}, {"文字", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // typeof is evaluated inside SQLite, so it reports the type the result has there, before
        // it is read back into Qt.
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT typeof(f_Typed(?))"), {QString::fromUtf8(c.wanted)}),
                  QStringList{QString::fromUtf8(c.type)});
    }
    // The || operator turns the integer 7 into text, which shows that function results work as
    // operands like other values.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT f_Typed('文字') || f_Typed('整数')")),
              QStringList{QStringLiteral("文字7")});
}

// Every connection opened later has the functions, and a wrong argument
// count is the database's error, not a call.
TEST_F(SqliteFunctionsTest, EveryConnectionHasThemWithTheirArgumentCount)
{
    Connection second;
    ASSERT_TRUE(second.open(target)) << second.errorText().toStdString();
    // The result 2.5 takes part in arithmetic as a number: 2.5 * 2 is 5.
    EXPECT_EQ(QueryColumn(second, QStringLiteral("SELECT f_Typed('小数') * 2")), QStringList{QStringLiteral("5")});
    Recordset rs(&second);
    // The function was registered for one argument, so a call with two does not match and the
    // query does not open.
    EXPECT_FALSE(rs.open(QStringLiteral("SELECT f_Typed(1, 2)")));
}

} // namespace

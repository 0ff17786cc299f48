#include "schema/ColumnLengths.h"

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"
#include "schema/Schema.h"

namespace {

struct LengthCase {
    const char* table;
    const char* column;
    std::optional<int> length;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.table << '.' << c.column;
}

} // namespace

class DeclaredLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DeclaredLengths, AreTheSchemasAfterItsLaterSteps)
{
    EXPECT_EQ(DeclaredLength(QString::fromUtf8(GetParam().table), QString::fromUtf8(GetParam().column)),
              GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, DeclaredLengths,
    ::testing::Values(LengthCase{"商品信息", "名称", 200}, LengthCase{"商品信息", "编号", 50},
                      // Made TEXT by a later step.
                      LengthCase{"库房明细", "摘要", std::nullopt}, LengthCase{"库单信息", "流程", std::nullopt},
                      // Rebuilt on SQLite, altered on PostgreSQL: the same length either way.
                      LengthCase{"库存信息", "发票号", 50},
                      // No length to keep: numbers, unknown columns and tables.
                      LengthCase{"库房明细", "数量", std::nullopt}, LengthCase{"商品信息", "无此列", std::nullopt},
                      LengthCase{"无此表", "名称", std::nullopt}));

// PostgreSQL enforces the lengths: what it holds after every step is what
// the boxes are capped to.
class ColumnLengthsTest : public BackendTest {};

TEST_P(ColumnLengthsTest, MatchWhatTheServerEnforces)
{
    if (onSqlite())
        GTEST_SKIP() << "SQLite keeps text of any length; the lengths are PostgreSQL's";
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral(
        "SELECT c.table_name, c.column_name, c.character_maximum_length FROM information_schema.columns c "
        "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
        "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE' "
        "AND c.character_maximum_length IS NOT NULL AND c.table_name <> '架构版本'")));
    int checked = 0;
    for (; !rs.eof(); rs.moveNext(), ++checked)
        EXPECT_EQ(DeclaredLength(rs.text(0), rs.text(1)), rs.field(2).toInt())
            << rs.text(0).toStdString() << '.' << rs.text(1).toStdString();
    EXPECT_GT(checked, 100);
}

SK_INSTANTIATE_BACKENDS(ColumnLengthsTest);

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

// A text is too long exactly where the server refuses it: characters, not
// bytes nor UTF-16 units, count; the field is named in the refusal.
TEST_P(ColumnLengthsTest, TooLongIsWhatTheServerRefuses)
{
    const QString face = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        QString text;
        bool tooLong;
    };
    const Case cases[] = {
        {"at the length", QString(50, u'甲'), false},
        {"one more", QString(51, u'甲'), true},
        {"a character of two UTF-16 units counts once", QString(49, u'甲') + face, false},
        {"and still counts", QString(50, u'甲') + face, true},
        {"empty", QString(), false},
    };
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    for (const Case& c : cases) {
        const std::optional<QString> refusal =
            TooLongText(QStringLiteral("单位信息"), {{QStringLiteral("编号"), QStringLiteral("1")},
                                                     {QStringLiteral("名称"), c.text, QStringLiteral("单位名称")}});
        EXPECT_EQ(refusal.has_value(), c.tooLong) << c.name;
        if (refusal) {
            EXPECT_EQ(*refusal, QStringLiteral("单位名称超出长度(最多50个字符)")) << c.name;
        }
        if (onPostgres()) {
            const bool stored =
                conn.execute(QStringLiteral("INSERT INTO 单位信息 (编号, 名称) VALUES ('1', ?)"), {c.text});
            EXPECT_EQ(stored, !c.tooLong) << c.name << ": " << conn.errorText().toStdString();
            conn.execute(QStringLiteral("DELETE FROM 单位信息"));
        }
    }
    EXPECT_EQ(TooLongText(QStringLiteral("单位信息"), {{QStringLiteral("无此列"), QString(999, u'x')}}), std::nullopt);
    // A NUL is refused by its field wherever it stands, in a column of no
    // declared length too, before any later text's length.
    const QString nul = QStringLiteral("甲") + QChar(0);
    EXPECT_EQ(TooLongText(QStringLiteral("单位信息"), {{QStringLiteral("名称"), nul, QStringLiteral("单位名称")}}),
              QStringLiteral("单位名称中含有空字符(NUL),不能保存"));
    EXPECT_EQ(TooLongText(QStringLiteral("商品信息"), {{QStringLiteral("备注"), nul},
                                                     {QStringLiteral("名称"), QString(999, u'x')}}),
              QStringLiteral("备注中含有空字符(NUL),不能保存"));
    EXPECT_EQ(TooLongText(QStringLiteral("商品信息"), {{QStringLiteral("备注"), QString(99999, u'x')}}), std::nullopt);
}

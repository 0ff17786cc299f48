/*
 * Brings up the whole schema and checks what the view 库存状况 yields for hand-made stock rows. SetUp
 * leaves conn at the newest steps, so the test adds only master data and stock, then reads the
 * view twice: once for the joined names and amounts, once to count the rows per goods number.
 */
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"
#include "platform/text/Decimal4.h"

class MovementsSchemaTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it is tested here
        // before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    }
    bool exec(const QString& sql) { return conn.execute(sql); }
};

// Every stock record is a row, an empty one and one whose goods item is gone
// included; the goods data and the names come from their tables.
TEST_P(MovementsSchemaTest, StockStatusHasOneRowPerStockRecord)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('1', '本公司')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '总仓')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('10', '办公用品', 0, '0')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位) "
                                    "VALUES ('1001', '复印纸', 'fyz', 1, '10', 'A4', '包')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES "
                                    "('1', '01', '1001', 'P1', 3, 2.5), ('1', '01', '1001', '', 0, 2), "
                                    "('1', '01', '9999', '', 1, 1)")));
    Recordset rs(&conn);
    // The filter leaves out 9999, which has no goods row and so no name; the empty batch sorts
    // before P1.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 公司名称, 仓库编号, 仓库名称, 上级, 分类名称, 物品编号, 物品名称, 简称, "
                                       "规格, 单位, 发票号, 数量, 平均单价, 金额 FROM 库存状况 "
                                       "WHERE 物品名称 IS NOT NULL ORDER BY 发票号")));
    QStringList shown;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 0; i < 11; ++i)
            row << rs.text(i);
        // The numbers are compared as decimal text: 3 at 2.5 gives 7.5. A missing value would also
        // show as 0.
        for (int i = 11; i < 14; ++i)
            row << rs.decimal(i).value_or(Decimal4()).text();
        shown << row.join(u'|');
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("本公司|01|总仓|10|办公用品|1001|复印纸|fyz|A4|包||0|2|0"),
                                  QStringLiteral("本公司|01|总仓|10|办公用品|1001|复印纸|fyz|A4|包|P1|3|2.5|7.5")}));
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 物品编号 FROM 库存状况 ORDER BY 物品编号")),
              QStringList({QStringLiteral("1001"), QStringLiteral("1001"), QStringLiteral("9999")}));
}

SK_INSTANTIATE_BACKENDS(MovementsSchemaTest);

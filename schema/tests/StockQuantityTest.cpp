/*
 * Checks that a quantity changed by arithmetic inside SQL stays exact. One stock row starts at
 * zero, takes four updates through the dialect's money expression, and is then read back as a
 * decimal, as text and through conditions the database evaluates.
 */
#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"
#include "platform/text/Decimal4.h"
#include "schema/Schema.h"

class StockQuantityTest : public BackendTest {};

// Stock that went in three times by 0.1 and out once by 0.3 is gone on both
// backends, both when read and when the database itself compares it.
TEST_P(StockQuantityTest, QuantityChangedBySqlArithmeticReadsBackExactly)
{
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    // The quantity starts as an explicit zero, because NULL plus an amount would stay NULL.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                                            "VALUES ('1', '2', '13000010', '', ?, ?)"),
                             {Decimal4().toDb(), Decimal4::parseStrict(QStringLiteral("2.5"))->toDb()}));
    // In plain binary floating point, 0.1 three times less 0.3 leaves about 5.6e-17 instead of
    // zero.
    const QString change = QStringLiteral("UPDATE 库存信息 SET 数量 = ") + conn.dialect().money(QStringLiteral("数量 + ?")) +
                           QStringLiteral(" WHERE 商品编号 = '13000010'");
    for (const char* amount : {"0.1", "0.1", "0.1", "-0.3"})
        ASSERT_TRUE(conn.execute(change, {Decimal4::parseStrict(QString::fromLatin1(amount))->toDb()}))
            << conn.errorText().toStdString();

    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 数量, 数量 * 单价 AS 金额 FROM 库存信息")));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.decimal(QStringLiteral("数量")), Decimal4());
    EXPECT_EQ(rs.text(QStringLiteral("数量")), QStringLiteral("0"));
    EXPECT_EQ(rs.decimal(QStringLiteral("金额")), Decimal4());
    // Even a remainder too small to show would match here and count the goods as in stock.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 库存信息 WHERE 数量 > 0")));
    EXPECT_EQ(rs.field(0).toInt(), 0);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 库存信息 WHERE 数量 = 0")));
    EXPECT_EQ(rs.field(0).toInt(), 1);
}

SK_INSTANTIATE_BACKENDS(StockQuantityTest);

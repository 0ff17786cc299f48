// Stock movements beyond receipts and issues. Requisitions keep their own
// tables: they have no warehouse, no flow and never touch stock.
#include "schema/Schema.h"

SchemaPart MovementsSchema()
{
    return {QStringLiteral("movements"),
            {
                {1,
                 {
                     QStringLiteral("CREATE TABLE 申领单据 (编号 VARCHAR(50) NOT NULL PRIMARY KEY, 经手人 VARCHAR(50), "
                                    "申请人 VARCHAR(50), 操作时间 {DATETIME}, 用户时间 DATE, 单据类型 INTEGER, "
                                    "备注 TEXT, 状态 INTEGER)"),
                     QStringLiteral("CREATE TABLE 申领明细 (ID {IDENTITY}, 单据编号 VARCHAR(50) NOT NULL, "
                                    "商品编号 VARCHAR(50), 数量 {MONEY}, 单价 {MONEY}, 摘要 TEXT, 状态 INTEGER, "
                                    "单据类型 INTEGER, 操作日期 {DATETIME}, 发票号 VARCHAR(50))"),
                     QStringLiteral("CREATE INDEX 申领明细_单据 ON 申领明细 (单据编号)"),
                 }},
            }};
}

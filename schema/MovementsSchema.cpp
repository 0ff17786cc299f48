// Stock movements beyond receipts and issues. Requisitions keep their own
// tables: they have no warehouse, no flow and never touch stock. The
// stocktaking window keeps its temporary counts here; the stock status
// view serves the stock status window and the stocktaking loads.
#include "schema/Schema.h"

namespace {

// One row per stock record, zero quantities included, with the goods item's
// data; the windows add the warehouse view right. Stock of a deleted goods
// item keeps its row and its code.
QString stockStatusView(const QString& amount)
{
    return QStringLiteral("CREATE VIEW 库存状况 AS SELECT 库存信息.ID AS ID, 库存信息.公司编号 AS 公司编号, "
                          "公司信息.名称 AS 公司名称, 库存信息.仓库编号 AS 仓库编号, 仓库信息.名称 AS 仓库名称, "
                          "商品信息.上级 AS 上级, 分类.名称 AS 分类名称, 库存信息.商品编号 AS 物品编号, "
                          "商品信息.名称 AS 物品名称, 商品信息.简称 AS 简称, 商品信息.规格 AS 规格, "
                          "商品信息.单位 AS 单位, 库存信息.数量 AS 数量, 库存信息.单价 AS 平均单价, "
                          "COALESCE(库存信息.发票号, '') AS 发票号, %1 AS 金额, "
                          "商品信息.上限 AS 上限, 商品信息.下限 AS 下限 "
                          "FROM 库存信息 LEFT JOIN 商品信息 ON 商品信息.编号 = 库存信息.商品编号 "
                          "LEFT JOIN 商品信息 分类 ON 分类.编号 = 商品信息.上级 "
                          "LEFT JOIN 仓库信息 ON 仓库信息.编号 = 库存信息.仓库编号 "
                          "LEFT JOIN 公司信息 ON 公司信息.编号 = 库存信息.公司编号")
        .arg(amount);
}

} // namespace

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
                {2,
                 {
                     QStringLiteral("CREATE TABLE 临时盘点单据 (ID {IDENTITY}, 编号 VARCHAR(50) NOT NULL UNIQUE, "
                                    "公司编号 VARCHAR(50), 仓库编号 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 临时盘点明细 (ID {IDENTITY}, 编号 VARCHAR(50) NOT NULL, "
                                    "物品编号 VARCHAR(50), 物品名称 VARCHAR(200), 规格 VARCHAR(200), 单位 VARCHAR(50), "
                                    "数量 {MONEY}, 平均单价 {MONEY}, 成本 {MONEY}, 发票号 VARCHAR(50), 盘点数量 {MONEY}, "
                                    "摘要 TEXT)"),
                     QStringLiteral("CREATE INDEX 临时盘点明细_编号 ON 临时盘点明细 (编号)"),
                     // The stock status list and the stocktaking loads read one warehouse's batches.
                     QStringLiteral("CREATE INDEX 库存信息_仓库商品批次 ON 库存信息 (仓库编号, 商品编号, 发票号)"),
                 },
                 {stockStatusView(QStringLiteral("库存信息.数量 * 库存信息.单价"))},
                 {stockStatusView(QStringLiteral("ROUND(库存信息.数量 * 库存信息.单价, 4)"))}},
                // The amount as a money column holds it on PostgreSQL too
                // (1.5 × 0.3333 showed 0.49995 there, 0.5 here).
                {3,
                 {},
                 {QStringLiteral("DROP VIEW 库存状况"),
                  stockStatusView(QStringLiteral("ROUND(库存信息.数量 * 库存信息.单价, 4)"))}},
            }};
}

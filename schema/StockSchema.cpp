// Stock receipt and issue documents: document headers and lines, stock on
// hand per batch, and the names of the document types.
#include "schema/Schema.h"

SchemaPart StockSchema()
{
    return {QStringLiteral("stock"),
            {
                {1,
                 {
                     // 用户时间 is the document date ("yyyy-MM-dd"); 操作时间 the server time of the save.
                     QStringLiteral("CREATE TABLE 库单信息 (编号 VARCHAR(50) NOT NULL PRIMARY KEY, 经手人 VARCHAR(50), "
                                    "审核人 VARCHAR(50), 仓库编号 VARCHAR(50), 收货仓编号 VARCHAR(50), 申请人 VARCHAR(50), "
                                    "供应商编号 VARCHAR(50), 备注 TEXT, 操作时间 {DATETIME}, 用户时间 DATE, "
                                    "现付金额 {MONEY}, 记账 {MONEY}, 发票号 VARCHAR(50), 单据类型 INTEGER, 状态 INTEGER, "
                                    "流程 VARCHAR(50), 流程类型 VARCHAR(50), 方式 VARCHAR(50), 原单号 VARCHAR(50), "
                                    "生产日期 DATE)"),
                     QStringLiteral("CREATE INDEX 库单信息_用户时间 ON 库单信息 (用户时间)"),
                     QStringLiteral("CREATE INDEX 库单信息_类型状态 ON 库单信息 (单据类型, 状态)"),
                     // 数量 is signed: positive into 仓库编号, negative out of it.
                     QStringLiteral("CREATE TABLE 库房明细 (ID {IDENTITY}, 店面编号 VARCHAR(50), 仓库编号 VARCHAR(50), "
                                    "单据编号 VARCHAR(50) NOT NULL, 商品编号 VARCHAR(50), 数量 {MONEY}, 单价 {MONEY}, "
                                    "摘要 VARCHAR(200), 状态 INTEGER, 单据类型 INTEGER, 操作日期 {DATETIME}, "
                                    "发票号 VARCHAR(50))"),
                     QStringLiteral("CREATE INDEX 库房明细_单据 ON 库房明细 (单据编号)"),
                     QStringLiteral("CREATE INDEX 库房明细_商品 ON 库房明细 (商品编号)"),
                     // One row per batch (发票号) of a goods item in a warehouse of a company.
                     QStringLiteral("CREATE TABLE 库存信息 (ID {IDENTITY}, 公司编号 VARCHAR(50), 仓库编号 VARCHAR(50), "
                                    "商品编号 VARCHAR(50), 发票号 VARCHAR(50), 数量 {MONEY}, 单价 {MONEY})"),
                     QStringLiteral("CREATE INDEX 库存信息_商品 ON 库存信息 (商品编号, 仓库编号)"),
                     QStringLiteral("CREATE INDEX 库存信息_仓库 ON 库存信息 (仓库编号)"),
                     QStringLiteral("CREATE TABLE 单据类型 (编号 INTEGER NOT NULL PRIMARY KEY, 名称 VARCHAR(50))"),
                     QStringLiteral("INSERT INTO 单据类型 (编号, 名称) VALUES (1, '其它入库单'), (2, '其它出库单'), "
                                    "(3, '装拆单'), (4, '申领单'), (5, '调拨单'), (6, '盘点单'), (7, '采购入库单'), "
                                    "(8, '销售退货单'), (9, '销售出库单'), (10, '采购退货单'), (11, '生产入库单'), "
                                    "(12, '生产领料单'), (13, '领货单'), (14, '报损单')"),
                 }},
                {2,
                 {
                     // An empty batch is one batch: NULL and '' would otherwise be two rows of it.
                     QStringLiteral("UPDATE 库存信息 SET 公司编号 = '' WHERE 公司编号 IS NULL"),
                     QStringLiteral("UPDATE 库存信息 SET 发票号 = '' WHERE 发票号 IS NULL"),
                     QStringLiteral("CREATE INDEX 库单信息_经手人 ON 库单信息 (经手人)"),
                     QStringLiteral("CREATE INDEX 库单信息_状态时间 ON 库单信息 (状态, 用户时间)"),
                 },
                 // A token of several approvers outgrows 50 characters; line remarks take the goods' 备注.
                 {
                     QStringLiteral("ALTER TABLE 库单信息 ALTER COLUMN 流程 TYPE TEXT"),
                     QStringLiteral("ALTER TABLE 库房明细 ALTER COLUMN 摘要 TYPE TEXT"),
                     QStringLiteral("ALTER TABLE 库存信息 ALTER COLUMN 公司编号 SET DEFAULT '', "
                                    "ALTER COLUMN 公司编号 SET NOT NULL, ALTER COLUMN 发票号 SET DEFAULT '', "
                                    "ALTER COLUMN 发票号 SET NOT NULL"),
                     QStringLiteral("CREATE UNIQUE INDEX 库存信息_批次 ON 库存信息 (公司编号, 仓库编号, 商品编号, 发票号)"),
                 },
                 // SQLite keeps any length in a VARCHAR column but cannot add NOT NULL
                 // to one: the stock table is rebuilt with its rows.
                 {
                     QStringLiteral("CREATE TABLE 库存信息_新 (ID {IDENTITY}, 公司编号 VARCHAR(50) NOT NULL DEFAULT '', "
                                    "仓库编号 VARCHAR(50), 商品编号 VARCHAR(50), 发票号 VARCHAR(50) NOT NULL DEFAULT '', "
                                    "数量 {MONEY}, 单价 {MONEY})"),
                     QStringLiteral("INSERT INTO 库存信息_新 (ID, 公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                                    "SELECT ID, 公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价 FROM 库存信息"),
                     QStringLiteral("DROP TABLE 库存信息"),
                     QStringLiteral("ALTER TABLE 库存信息_新 RENAME TO 库存信息"),
                     QStringLiteral("CREATE INDEX 库存信息_商品 ON 库存信息 (商品编号, 仓库编号)"),
                     QStringLiteral("CREATE INDEX 库存信息_仓库 ON 库存信息 (仓库编号)"),
                     QStringLiteral("CREATE UNIQUE INDEX 库存信息_批次 ON 库存信息 (公司编号, 仓库编号, 商品编号, 发票号)"),
                 }},
                // Summaries over every effective line read the lines a document
                // holds from the index alone: SQLite otherwise fetches each of a
                // million rows from the table. The wider index also finds the
                // lines of one document, so it takes the place of the old one
                // and a saved line still updates one index for both. PostgreSQL
                // hashes the whole table faster than it would walk an index.
                {3,
                 {},
                 {},
                 {
                     QStringLiteral("CREATE INDEX 库房明细_单据商品 ON 库房明细 (单据编号, 仓库编号, 商品编号, 数量, 单价)"),
                     QStringLiteral("DROP INDEX 库房明细_单据"),
                 }},
            }};
}

// Master data: the organisation, the goods catalogue, partners, warehouses
// and the dictionaries.
#include "schema/Schema.h"

SchemaPart MasterDataSchema()
{
    return {QStringLiteral("masterdata"),
            {
                {1,
                 {
                     QStringLiteral("CREATE TABLE 公司信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(100))"),
                     QStringLiteral("CREATE TABLE 部门信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(100), "
                                    "上级 VARCHAR(20))"),
                     QStringLiteral("CREATE INDEX 部门信息_上级 ON 部门信息 (上级)"),
                 }},
                // The goods catalogue: goods, categories and packages.
                {2,
                 {
                     // 级别: 0 category, 1 goods item, 2 package. 上级 holds digits or NULL only.
                     QStringLiteral("CREATE TABLE 商品信息 (ID {IDENTITY}, 编号 VARCHAR(50) NOT NULL UNIQUE, 名称 VARCHAR(200), "
                                    "简称 VARCHAR(200), 级别 SMALLINT NOT NULL, 上级 VARCHAR(50), 规格 VARCHAR(200), "
                                    "单位 VARCHAR(50), 单价 {MONEY}, 产地 VARCHAR(200), 隐藏 SMALLINT, 备注 TEXT, "
                                    "上限 {MONEY}, 下限 {MONEY})"),
                     QStringLiteral("CREATE INDEX 商品信息_上级 ON 商品信息 (上级)"),
                     QStringLiteral("CREATE INDEX 商品信息_名称 ON 商品信息 (名称)"),
                     QStringLiteral("CREATE TABLE 包裹信息 (ID {IDENTITY}, 包裹编号 VARCHAR(50) NOT NULL, "
                                    "物品编号 VARCHAR(50) NOT NULL, 数量 {MONEY}, 摘要 VARCHAR(200))"),
                     QStringLiteral("CREATE INDEX 包裹信息_包裹 ON 包裹信息 (包裹编号)"),
                 }},
                // Partners and their groups, warehouses, the dictionaries.
                {3,
                 {
                     // 级别 0 a partner group, 1 a partner; 上级 the group ("0" top level, "-1" none).
                     QStringLiteral("CREATE TABLE 供应商信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, "
                                    "名称 VARCHAR(100), 简称 VARCHAR(100), 电话 VARCHAR(50), 手机 VARCHAR(50), "
                                    "传真 VARCHAR(50), 联系人 VARCHAR(50), 银行帐号 VARCHAR(100), 开户银行 VARCHAR(100), "
                                    "税号 VARCHAR(50), 代码证 VARCHAR(50), 地址 VARCHAR(200), 备注 TEXT, "
                                    "上级 VARCHAR(20), 级别 SMALLINT NOT NULL DEFAULT 1)"),
                     QStringLiteral("CREATE INDEX 供应商信息_上级 ON 供应商信息 (上级, 级别)"),
                     // 上级 the company the warehouse belongs to.
                     QStringLiteral("CREATE TABLE 仓库信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, "
                                    "名称 VARCHAR(100), 上级 VARCHAR(20))"),
                     QStringLiteral("CREATE INDEX 仓库信息_上级 ON 仓库信息 (上级)"),
                     // 类型 1 inbound, 0 outbound; 预置 1 for the methods the system ships, which
                     // the basic-data window neither renames nor deletes.
                     QStringLiteral("CREATE TABLE 操作方式 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, "
                                    "名称 VARCHAR(100), 类型 SMALLINT NOT NULL DEFAULT 0, 预置 SMALLINT NOT NULL DEFAULT 0)"),
                     // Goods and employees store unit and job title by name, so these names
                     // are no wider than the columns that hold them.
                     QStringLiteral("CREATE TABLE 单位信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 职务信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 籍贯信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 学历信息 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 资产类别 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(100))"),
                     QStringLiteral("CREATE TABLE 使用情况 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(100))"),
                     QStringLiteral("CREATE TABLE 资产来源 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(100))"),
                 }},
            }};
}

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
                {2, {}},
                // Partners and their groups, warehouses, the dictionaries.
                {3, {}},
            }};
}

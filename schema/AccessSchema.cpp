// Users, permissions and approval: the employees (who are the users) and
// their view rights.
#include "schema/Schema.h"

SchemaPart AccessSchema()
{
    return {QStringLiteral("access"),
            {
                {1,
                 {
                     // 密码 holds a salted hash, wider than the bare digests of old.
                     QStringLiteral(
                         "CREATE TABLE 员工信息 (编号 VARCHAR(20) NOT NULL PRIMARY KEY, 名称 VARCHAR(50), 密码 VARCHAR(200), "
                         "允许登录 INTEGER, 权限 TEXT, 商品权限 TEXT, 可搜隐藏商品 INTEGER, 上级 VARCHAR(20), 部门 VARCHAR(20), "
                         "店面编号 VARCHAR(20), 职位 VARCHAR(50), 离职 SMALLINT, 级别 INTEGER, 工号 VARCHAR(20), 性别 SMALLINT, "
                         "生日 DATE, 身份证 VARCHAR(30), 电话 VARCHAR(50), 住址 VARCHAR(200), 籍贯 VARCHAR(50), 经验 TEXT, "
                         "简介 TEXT, 基本工资 {MONEY}, 福利 {MONEY}, 补助 {MONEY}, 英文名 VARCHAR(50), 卡号 VARCHAR(50), "
                         "相片 {BLOB})"),
                     QStringLiteral("CREATE INDEX 员工信息_名称 ON 员工信息 (名称)"),
                     QStringLiteral("CREATE INDEX 员工信息_上级 ON 员工信息 (上级)"),
                     QStringLiteral("CREATE TABLE 仓库查看权限 (ID {IDENTITY}, 仓库编号 VARCHAR(20), 员工编号 VARCHAR(20))"),
                     QStringLiteral("CREATE INDEX 仓库查看权限_员工 ON 仓库查看权限 (员工编号, 仓库编号)"),
                     QStringLiteral("CREATE TABLE 资产查看权限 (ID {IDENTITY}, 部门编号 VARCHAR(20), 员工编号 VARCHAR(20))"),
                     QStringLiteral("CREATE INDEX 资产查看权限_员工 ON 资产查看权限 (员工编号, 部门编号)"),
                 }},
            }};
}

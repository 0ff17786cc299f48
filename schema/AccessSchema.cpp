// Users, permissions and approval: the employees (who are the users) and
// their view rights.
#include "schema/Schema.h"

#include "platform/text/PinyinInitials.h"

namespace {

// f_GetPy(name): the pinyin initials of a name, the same as TextInitials
// gives (SQLite gets the C++ function itself on every connection). The
// table of initials by code point is built into the function as a constant,
// which PostgreSQL folds once per session; a lookup is one get_byte.
QString getPyFunction()
{
    const InitialsByCodePoint& index = InitialsIndex();
    const auto first = static_cast<qint64>(index.firstCodePoint);
    const qint64 last = first + index.letters.size() - 1;
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION f_GetPy(name text) RETURNS text "
               "LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $body$\n"
               "DECLARE\n"
               "  result text := '';\n"
               "  ch text;\n"
               "  code integer;\n"
               "  letter integer;\n"
               "BEGIN\n"
               "  FOREACH ch IN ARRAY string_to_array(btrim(name, ' ' || chr(12288)), NULL) LOOP\n"
               "    code := ascii(ch);\n"
               "    IF code BETWEEN 65281 AND 65374 THEN\n"  // full-width ASCII forms
               "      result := result || chr(code - 65248);\n"
               "    ELSIF code = 12288 THEN\n"
               "      result := result || ' ';\n"
               "    ELSIF code BETWEEN %1 AND %2 THEN\n"
               "      letter := get_byte(decode('%3', 'hex'), code - %1);\n"
               "      result := result || CASE WHEN letter = 0 THEN ch ELSE chr(letter) END;\n"
               "    ELSE\n"
               "      result := result || ch;\n"
               "    END IF;\n"
               "  END LOOP;\n"
               "  RETURN result;\n"
               "END\n"
               "$body$")
        .arg(first)
        .arg(last)
        .arg(QString::fromLatin1(index.letters.toHex()));
}

} // namespace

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
                {2, {}, {getPyFunction()}},
                // Names are login names and staff numbers are unique too: the
                // employee saves refuse duplicates, and these settle the race
                // of two administrators. A database that already holds two
                // employees of one name or number stops here, the duplicate
                // named in the error, until one of them is renamed.
                {3,
                 {
                     QStringLiteral("CREATE UNIQUE INDEX 员工信息_名称不可重复 ON 员工信息 (名称)"),
                     QStringLiteral("CREATE UNIQUE INDEX 员工信息_工号不可重复 ON 员工信息 (工号)"),
                 }},
                // One row per warehouse grant: two administrators granting at
                // once each deleted and inserted, leaving the grant twice. The
                // copies already there go first, the oldest row stays.
                {4,
                 {
                     QStringLiteral("DELETE FROM 仓库查看权限 WHERE ID NOT IN "
                                    "(SELECT MIN(ID) FROM 仓库查看权限 GROUP BY 员工编号, 仓库编号)"),
                     QStringLiteral("DROP INDEX 仓库查看权限_员工"),
                     QStringLiteral("CREATE UNIQUE INDEX 仓库查看权限_员工 ON 仓库查看权限 (员工编号, 仓库编号)"),
                 }},
            }};
}

/*
 * Reads one employee with a single joined query and copies the row into gCurrentUser. If the query
 * fails or finds nobody, gCurrentUser keeps its earlier content.
 */
#include "core/CurrentUser.h"

#include "core/Globals.h"
#include "platform/db/Recordset.h"

namespace {

// 上级 is looked up among departments and companies alike, and COALESCE prefers the department. The
// left joins keep an employee for whom neither matches.
const char* const kSelectCurrentUser =
    "SELECT 员工信息.编号, 员工信息.名称, 公司.名称 AS 公司名称, 员工信息.店面编号 AS 公司编号, "
    "COALESCE(部门信息.编号, 公司信息.编号) AS 部门编号, COALESCE(部门信息.名称, 公司信息.名称) AS 部门名称, "
    "员工信息.职位, 员工信息.权限 "
    "FROM 员工信息 LEFT JOIN 公司信息 公司 ON 公司.编号 = 员工信息.店面编号 "
    "LEFT JOIN 部门信息 ON 员工信息.上级 = 部门信息.编号 "
    "LEFT JOIN 公司信息 ON 员工信息.上级 = 公司信息.编号 "
    "WHERE 员工信息.编号 = ?";

} // namespace

void LoadCurrentUser(Connection& connection, const QString& employeeCode)
{
    gSqlText = QString::fromUtf8(kSelectCurrentUser);
    Recordset rs(&connection);
    if (!rs.open(gSqlText, {employeeCode}) || rs.eof())
        return;
    gCurrentUser.用户 = {rs.text(QStringLiteral("编号")), rs.text(QStringLiteral("名称"))};
    gCurrentUser.公司 = {rs.text(QStringLiteral("公司编号")), rs.text(QStringLiteral("公司名称"))};
    gCurrentUser.部门 = {rs.text(QStringLiteral("部门编号")), rs.text(QStringLiteral("部门名称"))};
    gCurrentUser.职位 = rs.text(QStringLiteral("职位"));
    gCurrentUser.权限 = rs.text(QStringLiteral("权限"));
}

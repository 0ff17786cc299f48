/*
 * Stores the rows of a grant grid in one transaction and builds the employee SELECT for such
 * grids. Both save functions hand saveGrants a callback that writes one row; saveGrants opens the
 * transaction, writes the log row, runs the callback on the rows that carry a code and commits.
 * Warehouse grants are rows of a table, category grants entries in a comma list on the employee,
 * so only the callbacks differ.
 */
#include "modules/common/Grants.h"

#include <functional>

#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace {

const char* const kDeleteWarehouseGrant = "DELETE FROM 仓库查看权限 WHERE 员工编号 = ? AND 仓库编号 = ?";
// The parameter order is the reverse of the DELETE's: warehouse first, then employee. The conflict
// clause needs a unique key over the two columns.
const char* const kInsertWarehouseGrant = "INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES (?, ?) "
    "ON CONFLICT (员工编号, 仓库编号) DO NOTHING";

// The stored list with a comma at both ends, the category taken out, the
// doubled comma left behind removed (a removal) or kept single (an
// addition, which then appends the category). NULL stays NULL on removal.
const char* const kRemoveCategory =
    "UPDATE 员工信息 SET 商品权限 = REPLACE(REPLACE(CASE WHEN SUBSTR(商品权限, 1, 1) = ',' THEN 商品权限 "
    "ELSE ',' || 商品权限 END || ',', CAST(? AS VARCHAR(60)), ','), ',,', '') WHERE 编号 = ?";
// Adding 2 to ",1,2,3" gives ",1,3," and then ",1,3,2", so a category already held moves to the
// end and is not doubled. A NULL list becomes just "2", without a leading comma; the CASE supplies
// that at the next change.
const char* const kAddCategory =
    "UPDATE 员工信息 SET 商品权限 = COALESCE(REPLACE(REPLACE(CASE WHEN SUBSTR(商品权限, 1, 1) = ',' THEN 商品权限 "
    "ELSE ',' || 商品权限 END || ',', CAST(? AS VARCHAR(60)), ','), ',,', ','), '') || CAST(? AS VARCHAR(50)) "
    "WHERE 编号 = ?";

bool saveGrants(Connection& connection, const UserRecord& user, const QString& event,
                const std::vector<GrantRow>& rows, const std::function<bool(const GrantRow&)>& write)
{
    Transaction tx(connection);
    if (tx.failed())
        return false;
    WriteSystemLog(connection, user, event);
    for (const GrantRow& row : rows) {
        if (!row.code.isEmpty() && !write(row))
            return false;  // rolled back as the transaction goes
    }
    return tx.commit();
}

} // namespace

bool SaveWarehouseGrants(Connection& connection, const UserRecord& user, const CodeName& warehouse,
                         const std::vector<GrantRow>& rows)
{
    return saveGrants(connection, user, QStringLiteral("设置仓库权限：") + warehouse.名称, rows,
                      [&](const GrantRow& row) {
                          // Deleting first serves both cases: a removed row is finished here, a
                          // kept one is inserted afresh.
                          if (!connection.execute(QString::fromUtf8(kDeleteWarehouseGrant), {row.code, warehouse.编号}))
                              return false;
                          return row.removed
                              || connection.execute(QString::fromUtf8(kInsertWarehouseGrant), {warehouse.编号, row.code});
                      });
}

bool SaveCategoryGrants(Connection& connection, const UserRecord& user, const CodeName& category,
                        const std::vector<GrantRow>& rows)
{
    // The commas on both sides make the match whole codes only: ",1," is not found in ",11,12,".
    const QString token = QStringLiteral(",") + category.编号 + QStringLiteral(",");
    return saveGrants(connection, user, QStringLiteral("设置商品分类授权：") + category.名称, rows,
                      [&](const GrantRow& row) {
                          if (row.removed)
                              return connection.execute(QString::fromUtf8(kRemoveCategory), {token, row.code});
                          return connection.execute(QString::fromUtf8(kAddCategory), {token, category.编号, row.code});
                      });
}

QString GrantEmployeeColumns(const Connection& connection)
{
    const QString age = connection.dialect().yearsSince(QStringLiteral("员工信息.生日"));
    // The superior's code is looked up among departments and companies, and a department wins if
    // both match. The text ends after the joins, so a caller can append its own WHERE.
    return QStringLiteral("SELECT 员工信息.编号, 员工信息.工号, 员工信息.名称, 员工信息.性别, ") + age
        + QStringLiteral(" AS 年龄, 员工信息.身份证, 员工信息.电话, 员工信息.职位, "
                         "COALESCE(部门信息.编号, 公司信息.编号) AS 部门编号, COALESCE(部门信息.名称, 公司信息.名称) AS 部门名称 "
                         "FROM 员工信息 LEFT OUTER JOIN 公司信息 ON 员工信息.上级 = 公司信息.编号 "
                         "LEFT OUTER JOIN 部门信息 ON 员工信息.上级 = 部门信息.编号");
}

#include "attach/DemoData.h"

#include "access/InitialAdministrator.h"
#include "access/Passwords.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

namespace {

const char* const kInsertCompany = "INSERT INTO 公司信息 (编号, 名称) VALUES (?, ?)";
const char* const kInsertDepartment = "INSERT INTO 部门信息 (编号, 名称, 上级) VALUES (?, ?, ?)";
const char* const kPlaceEmployee = "UPDATE 员工信息 SET 上级 = ?, 部门 = ?, 店面编号 = ? WHERE 编号 = ?";
const char* const kInsertEmployee =
    "INSERT INTO 员工信息 (编号, 工号, 名称, 职位, 级别, 允许登录, 可搜隐藏商品, 离职, 权限, 密码, 上级, 部门, 店面编号, 性别) "
    "VALUES (?, ?, ?, ?, 1, 1, 0, 0, ?, ?, ?, ?, ?, ?)";

struct DemoEmployee {
    const char* code;
    const char* name;
    const char* title;
    const char* rights;
    int sex;
};

const DemoEmployee kEmployees[] = {
    {"1000002", "张三", "仓库管理员", "27$28$32$33$34$36$37$38$52$53$54$55$56$57$58$59", 1},
    {"1000003", "李四", "采购员", "27$34$37$52$55", 0},
};

bool run(Connection& c)
{
    const QString company = QStringLiteral("20001");
    const QString department = QStringLiteral("30001");
    if (!c.execute(QString::fromUtf8(kInsertCompany), {company, QStringLiteral("总公司")})
        || !c.execute(QString::fromUtf8(kInsertDepartment), {department, QStringLiteral("仓储部"), company})
        || !EnsureInitialAdministrator(c)
        || !c.execute(QString::fromUtf8(kPlaceEmployee), {department, department, company, QStringLiteral("1000001")}))
        return false;
    const QString password = StoredPasswordForDigest(PasswordDigest(DefaultPassword()));
    for (const DemoEmployee& e : kEmployees) {
        const QString code = QString::fromUtf8(e.code);
        if (!c.execute(QString::fromUtf8(kInsertEmployee),
                       {code, code, QString::fromUtf8(e.name), QString::fromUtf8(e.title), QString::fromUtf8(e.rights),
                        password, department, department, company, e.sex}))
            return false;
    }
    return true;
}

} // namespace

bool CreateDemoData(Connection& connection)
{
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT COUNT(*) FROM 公司信息")))
        return false;
    if (rs.field(0).toInt() > 0)
        return true;
    Transaction tx(connection);
    if (tx.failed() || !run(connection))
        return false;  // rolled back as the transaction goes
    return tx.commit();
}

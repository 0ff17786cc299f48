/*
 * Gives an empty employee table its first account, so that a new database has somebody who can log
 * in. It looks for one row and inserts only when there is none.
 */
#include "access/InitialAdministrator.h"

#include "access/Passwords.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

const char* const kAdministratorRights =
    "1$2$3$4$5$6$7$8$9$10$11$12$13$24$14$15$16$17$18$19$20$21$22$23$25$47$26$93$94$95$91$27$28$90$92$29$52$53$54$55$"
    "30$56$57$58$59$31$32$33$48$49$34$35$36$37$38$39$40$41$42$80$81$82$83$84$85$86$43$44$45$50$51$87$88$96";

namespace {

const char* const kInsertAdministrator =
    "INSERT INTO 员工信息 (编号, 工号, 名称, 职位, 级别, 允许登录, 可搜隐藏商品, 离职, 权限, 密码) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

} // namespace

bool EnsureInitialAdministrator(Connection& connection)
{
    Recordset rs(&connection);
    // A failed query returns false here, so an unreadable table is not mistaken for an empty one.
    if (!rs.open(QStringLiteral("SELECT 编号 FROM 员工信息") + connection.dialect().limit(1)))
        return false;
    // Any row is enough, even an employee who may not log in.
    if (!rs.eof())
        return true;
    const QString code = QStringLiteral("1000001");
    const QString name = QStringLiteral("管理员");
    return connection.execute(QString::fromUtf8(kInsertAdministrator),
                              {code, code, name, name, 1, 1, 1, 0, QString::fromUtf8(kAdministratorRights),
                               StoredPassword(InitialAdministratorPassword())});
}

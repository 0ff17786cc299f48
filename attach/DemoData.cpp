/*
 * Seeds a database with demo records, or returns true at once if it already holds a company. The
 * steps share one DemoCompany, in which earlier steps leave the codes that later ones look up, and
 * one transaction encloses them.
 */
#include "attach/DemoData.h"

#include "access/InitialAdministrator.h"
#include "attach/DemoAssets.h"
#include "attach/DemoCompany.h"
#include "core/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

namespace {

bool build(DemoCompany& demo)
{
    // The order matters: documents look up the goods, prices, users and warehouses recorded before
    // them, and the first false stops the chain.
    return CreateDemoMasterData(demo) && CreateDemoGoods(demo) && CreateDemoAccess(demo) && CreateDemoDocuments(demo)
           && CreateDemoAssets(demo.connection);
}

} // namespace

bool CreateDemoData(Connection& connection, QString* error)
{
    auto failed = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("创建演示数据失败: ") + why;
        return false;
    };
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT COUNT(*) FROM 公司信息")))
        return failed(connection.errorText());
    if (rs.field(0).toInt() > 0)
        return true;
    rs.close();

    DemoActor actor;
    DemoCompany demo(connection, QDate::currentDate());
    // The saves nest their own transactions as savepoints of this one, so a
    // failure anywhere leaves the database as the demo found it.
    Transaction tx(connection);
    if (tx.failed())
        return failed(connection.errorText());
    if (!EnsureInitialAdministrator(connection))
        return failed(connection.errorText());
    if (!build(demo)) {
        tx.rollback();
        // A step's own message wins; the connection's text serves when none was recorded.
        return failed(demo.error.isEmpty() ? connection.errorText() : demo.error);
    }
    if (!tx.commit())
        return failed(connection.errorText());
    return true;
}

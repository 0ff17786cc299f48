/*
 * Writes audit rows through a single INSERT; the shorter overloads fill in gCurrentUser and
 * gConnection and end in the three-argument one.
 */
#include "shell/core/SystemLog.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBoxService.h"
#include "shell/core/Globals.h"

// On failure the error text is copied at once, because later statements on the connection may
// replace it before the delayed warning appears.
bool WriteSystemLog(Connection& connection, const UserRecord& user, const QString& event)
{
    // The time is spliced in as an SQL expression for the database to evaluate; the other values
    // are bound.
    const QString sql = QStringLiteral("INSERT INTO 系统日志 (公司, 部门, 操作员, 操作事件, 时间) VALUES (?, ?, ?, ?, ")
        + connection.dialect().now() + QStringLiteral(")");
    if (ExecuteTolerated(connection, sql, {user.公司.名称, user.部门.名称, user.用户.名称, event}))
        return true;
    // Never shown while the caller's transaction (and SQLite's write lock) is held.
    connection.afterTransaction(
        [error = connection.errorText()] { MessageBoxService::show(error, MessageBoxService::Warning); });
    return false;
}

bool WriteSystemLog(Connection& connection, const QString& event)
{
    return WriteSystemLog(connection, gCurrentUser, event);
}

bool WriteSystemLog(const QString& event)
{
    return WriteSystemLog(gConnection, gCurrentUser, event);
}

#include "core/SystemLog.h"

#include "core/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBoxService.h"

bool WriteSystemLog(Connection& connection, const UserRecord& user, const QString& event)
{
    const QString sql = QStringLiteral("INSERT INTO 系统日志 (公司, 部门, 操作员, 操作事件, 时间) VALUES (?, ?, ?, ?, ")
        + connection.dialect().now() + QStringLiteral(")");
    // The log keeps empty names and an empty event as empty text, not NULL.
    if (ExecuteTolerated(connection, sql,
                         {TextKeepingEmpty(user.公司.名称), TextKeepingEmpty(user.部门.名称),
                          TextKeepingEmpty(user.用户.名称), TextKeepingEmpty(event)}))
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

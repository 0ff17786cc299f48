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
    // Never shown while the caller's transaction (and SQLite's write lock) is
    // held. The user learns which row is missing; another client holding the
    // database past the wait is said as such, not in the engine's words.
    const QString why = connection.failedTransiently()
        ? QStringLiteral("其他用户长时间占用数据库，此条日志没有写入。")
        : connection.errorText();
    connection.afterTransaction([text = QStringLiteral("系统日志未能写入：%1\r\n%2").arg(event, why)] {
        MessageBoxService::show(text, MessageBoxService::Warning);
    });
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

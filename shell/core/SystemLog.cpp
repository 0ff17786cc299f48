#include "shell/core/SystemLog.h"

#include "platform/ui/MessageBoxService.h"
#include "shell/core/Globals.h"

void WriteSystemLog(Connection& connection, const UserRecord& user, const QString& event)
{
    const QString sql = QStringLiteral("INSERT INTO 系统日志 (公司, 部门, 操作员, 操作事件, 时间) VALUES (?, ?, ?, ?, ")
        + connection.dialect().now() + QStringLiteral(")");
    if (!connection.execute(sql, {user.公司.名称, user.部门.名称, user.用户.名称, event}))
        MessageBoxService::show(connection.errorText(), MessageBoxService::Warning);
}

void WriteSystemLog(Connection& connection, const QString& event)
{
    WriteSystemLog(connection, gCurrentUser, event);
}

void WriteSystemLog(const QString& event)
{
    WriteSystemLog(gConnection, gCurrentUser, event);
}

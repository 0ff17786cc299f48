// A module that records what it was lent: the address of the connection it
// sees, the user's name and the target, written on the lent connection.
#include <QString>

#include "modules/common/ModuleEntry.h"
#include "platform/db/Connection.h"

void RunModuleWindow()
{
    gModuleConnection->execute(QStringLiteral("INSERT INTO 探针 (连接地址, 用户, 目标) VALUES (?, ?, ?)"),
                               {QString::number(reinterpret_cast<quintptr>(gModuleConnection)),
                                gModuleUser->用户.名称, gModuleTarget->名称});
    WriteModuleLog(QStringLiteral("设置仓库权限：") + gModuleTarget->名称);
}

#include "core/RightCheck.h"

#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"

bool RightsTextHolds(const QString& rights, const QString& rightCode)
{
    if (rightCode.isEmpty())
        return false;
    for (const QStringView piece : QStringView(rights).split(u'$'))
        if (piece == rightCode)
            return true;
    return false;
}

bool CheckRight(Connection& connection, const CodeName& user, const QString& rightCode)
{
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT 权限 FROM 员工信息 WHERE 编号 = ?"), {user.编号}) || rs.eof())
        return false;
    return RightsTextHolds(rs.text(QStringLiteral("权限")), rightCode);
}

bool CheckRight(const CodeName& user, const QString& rightCode)
{
    return CheckRight(gConnection, user, rightCode);
}

bool RequireRight(const QString& rightCode)
{
    if (CheckRight(gCurrentUser.用户, rightCode))
        return true;
    MessageBoxService::show(kRightRefusedText, MessageBoxService::Information);
    return false;
}

#include "access/RightsSetters.h"

#include "core/RightCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

// Every employee who may log in and whose rights may hold the right to set
// rights; the pieces are then compared whole.
const char* const kRightsSetters = "SELECT 编号, 权限 FROM 员工信息 WHERE 权限 LIKE ? AND 允许登录 = ?";

} // namespace

WriteResult KeepARightsSetter(Connection& connection, const QString& employee, bool staysSetter,
                              const QString& refusal)
{
    // A change that keeps him a setter takes nobody's place: nothing to lock.
    if (staysSetter)
        return WriteResult::done();
    Recordset setters(&connection);
    if (!setters.open(QString::fromUtf8(kRightsSetters) + connection.dialect().forUpdate(),
                      {QStringLiteral("%") + kSetRightsRight + QStringLiteral("%"), 1}))
        return WriteResult::failed(connection.errorText());
    bool isSetter = false;
    bool otherSetter = false;
    for (; !setters.eof(); setters.moveNext()) {
        if (!RightsTextHolds(setters.text(1), kSetRightsRight))
            continue;
        (setters.text(0) == employee ? isSetter : otherSetter) = true;
    }
    if (isSetter && !otherSetter)
        return WriteResult::refused(refusal);
    return WriteResult::done();
}

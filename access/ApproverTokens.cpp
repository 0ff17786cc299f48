#include "access/ApproverTokens.h"

#include "core/Records.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

namespace {

QString element(const QString& value, char16_t kind)
{
    return u'{' + value + kind + u'}';
}

// The department as 员工信息 stores it: empty for none. A "#" element counts
// where the document's department is this, both empty included, as the
// approval procedure counts it.
QString storedDepartment(const Approver& approver)
{
    return approver.department == kNoDepartment ? QString() : approver.department;
}

} // namespace

Approver MakeApprover(const QString& code, const QString& department, const QString& jobTitle)
{
    return {code, department.isEmpty() ? kNoDepartment : department, jobTitle.isEmpty() ? kNoJobTitle : jobTitle};
}

Approver ApproverOf(const UserRecord& user)
{
    return MakeApprover(user.用户.编号, user.部门.编号, user.职位);
}

bool TokenNamesUser(const QString& token, const QString& userCode, const QString& department,
                    const QString& jobTitle, bool inDocumentDepartment)
{
    return TokenNamesUser(token, MakeApprover(userCode, department, jobTitle), inDocumentDepartment);
}

bool TokenNamesUser(const QString& token, const Approver& approver, bool inDocumentDepartment)
{
    // QString searches whole UTF-16 units, and every element starts with an
    // ASCII brace, so a match never begins inside a character.
    if (!approver.code.isEmpty() && token.contains(element(approver.code, u'$')))
        return true;
    if (token.contains(element(approver.department, u'$')))
        return true;
    if (token.contains(element(approver.jobTitle, u'$')))
        return true;
    return inDocumentDepartment && token.contains(element(approver.jobTitle, u'#'));
}

SqlCondition TokenNamesUserCondition(const Dialect& dialect, const Approver& approver, const QString& tokenColumn,
                                     const QString& departmentColumn)
{
    const QString has = dialect.position(tokenColumn, QStringLiteral("?")) + QStringLiteral(" > 0");
    SqlCondition condition;
    condition.sql = QStringLiteral("(%1 OR %1 OR %1 OR (%1 AND COALESCE(%2, '') = ?))").arg(has, departmentColumn);
    condition.params = {element(approver.code, u'$'), element(approver.department, u'$'),
                        element(approver.jobTitle, u'$'), element(approver.jobTitle, u'#'),
                        TextKeepingEmpty(storedDepartment(approver))};
    return condition;
}

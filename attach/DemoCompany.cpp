#include "attach/DemoCompany.h"

#include "core/Globals.h"

bool DemoCompany::fail(const QString& what, const QString& why)
{
    if (error.isEmpty())
        error = why.isEmpty() ? what : what + QStringLiteral(": ") + why;
    return false;
}

bool DemoCompany::check(const WriteResult& result, const QString& what)
{
    if (result.ok())
        return true;
    return fail(what, result.message.isEmpty() ? connection.errorText() : result.message);
}

QString DemoCompany::code(const QHash<QString, QString>& table, const QString& name)
{
    const auto it = table.constFind(name);
    if (it != table.constEnd())
        return *it;
    fail(QStringLiteral("演示数据中没有“%1”").arg(name), {});
    return {};
}

const UserRecord& DemoCompany::user(const QString& name)
{
    static const UserRecord nobody;
    const auto it = users.constFind(name);
    if (it != users.constEnd())
        return *it;
    fail(QStringLiteral("演示数据中没有员工“%1”").arg(name), {});
    return nobody;
}

DemoActor::DemoActor()
    : m_saved(gCurrentUser)
{
}

DemoActor::~DemoActor()
{
    gCurrentUser = m_saved;
}

void DemoActor::actAs(const UserRecord& user)
{
    gCurrentUser = user;
}

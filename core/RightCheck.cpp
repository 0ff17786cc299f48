/*
 * Decides from the employee's row in the database whether a user may open something or still store
 * something. RequireRight and CheckRight serve the moment of the click. Writes go through
 * InTransactionAs or MayStillAct, which both rest on ActingUserRefusal and its three outcomes: not
 * answered, refused, allowed. The right a window was opened with comes from one static text that
 * OpeningRightScope sets and restores.
 */
#include "core/RightCheck.h"

#include "core/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"

bool RightsTextHolds(const QString& rights, const QString& rightCode)
{
    if (rightCode.isEmpty())
        return false;
    // Whole pieces are compared, so "1$100" holds "1" and "100" but not "10".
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

namespace {

QString& openingRight()
{
    static QString right;
    return right;
}

} // namespace

std::optional<QString> ActingUserRefusal(Connection& connection, const ActingUser& user)
{
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT 允许登录, 权限 FROM 员工信息 WHERE 编号 = ?") + connection.dialect().forShare(),
                 {user.employee}))
        return std::nullopt;
    // A missing row is treated like a withdrawn log-in, and so is an empty value in the column,
    // which reads as 0.
    if (rs.eof() || rs.field(0).toInt() != 1)
        return kLoginWithdrawnText;
    if (!user.right.isEmpty() && !RightsTextHolds(rs.text(1), user.right))
        return kRightRefusedText;
    return QString();
}

bool MayStillAct(Connection& connection, const std::optional<ActingUser>& user)
{
    if (!user)
        return true;
    const std::optional<QString> refusal = ActingUserRefusal(connection, *user);
    // When the check could not run, the connection's error text is left alone, as it already tells
    // the reason.
    if (refusal && !refusal->isEmpty())
        connection.setError(*refusal);
    return refusal && refusal->isEmpty();
}

std::optional<WriteResult> ActingUserStop(Connection& connection, const std::optional<ActingUser>& acting,
                                          const QString& prefix)
{
    if (!acting)
        return std::nullopt;
    const std::optional<QString> refusal = ActingUserRefusal(connection, *acting);
    // A check that could not run is a failure with the database's reason, kept apart from a
    // refusal.
    if (!refusal)
        return WriteResult::failed(prefix + connection.errorText());
    if (!refusal->isEmpty())
        return WriteResult::refused(prefix + *refusal);
    return std::nullopt;
}

bool IsActingUserRefusal(const QString& text)
{
    // The whole text must match, so a refusal that was given a prefix is not recognised.
    return text == kLoginWithdrawnText || text == kRightRefusedText;
}

WriteResult InTransactionAs(Connection& connection, const std::optional<ActingUser>& acting,
                            const std::function<WriteResult()>& body, const QString& failurePrefix)
{
    return InTransaction(
        connection,
        [&]() -> WriteResult {
            // Runs inside the transaction, so that the lock on the user's row covers everything
            // the body writes.
            if (std::optional<WriteResult> stop = ActingUserStop(connection, acting))
                return *stop;
            return body();
        },
        failurePrefix);
}

QString ActingUserCheckSql(const Dialect& dialect, const ActingUser& user)
{
    // No matching row makes the count 0, and the division by zero fails the statement on a server.
    // The row lock sits in the subquery because PostgreSQL does not allow it beside an aggregate.
    QString sql = QStringLiteral("SELECT 1 / COUNT(*) FROM (SELECT 1 FROM 员工信息 WHERE 编号 = ? AND 允许登录 = 1");
    if (!user.right.isEmpty())
        sql += QStringLiteral(" AND ")
            + dialect.position(QStringLiteral("'$' || COALESCE(权限, '') || '$'"), QStringLiteral("?"))
            + QStringLiteral(" > 0");
    return sql + dialect.forShare() + QStringLiteral(") AS u");
}

QVariantList ActingUserCheckValues(const ActingUser& user)
{
    // The values follow the order of the placeholders in ActingUserCheckSql. The second is added
    // under the same condition as there, and the two must change together.
    QVariantList values{user.employee};
    if (!user.right.isEmpty())
        values << QStringLiteral("$") + user.right + QStringLiteral("$");
    return values;
}

QString OpeningRight()
{
    return openingRight();
}

OpeningRightScope::OpeningRightScope(const QString& right)
    : m_previous(openingRight())
{
    // The previous right is kept and put back, so scopes may nest as long as the inner one ends
    // first.
    openingRight() = right;
}

OpeningRightScope::~OpeningRightScope()
{
    openingRight() = m_previous;
}

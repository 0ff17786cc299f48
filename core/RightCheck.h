#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

#include "core/Records.h"
#include "core/WriteResult.h"

class Connection;
class Dialect;

// The one refusal text of the whole program.
inline const QString kRightRefusedText = QStringLiteral("权限不足,如工作需要,请联系管理员进行分配！");

// Does the user hold the right code? The rights are read afresh on every
// call, so a change made by an administrator counts at the user's next click.
// A missing row, empty rights or a failed query hold no right.
bool CheckRight(const CodeName& user, const QString& rightCode);
bool CheckRight(Connection& connection, const CodeName& user, const QString& rightCode);

// Whether a "$"-joined rights text holds the code as one whole piece.
bool RightsTextHolds(const QString& rights, const QString& rightCode);

// CheckRight for the logged-in user; on refusal shows the refusal text.
bool RequireRight(const QString& rightCode);

// Who writes, and the right his window was opened with (empty: none was
// asked). A window open since before an administrator took the log-in or
// the right away must not store anything more.
struct ActingUser {
    QString employee;
    QString right;
};

inline const QString kLoginWithdrawnText = QStringLiteral("您的账号已不允许登录系统,如工作需要,请联系管理员！");

// Inside the write's transaction: why the user may not act any more (he may
// not log in, or lacks the right), empty when he may; nullopt when the check
// cannot run. On a server his row stays locked against a change of rights
// until the transaction ends.
std::optional<QString> ActingUserRefusal(Connection& connection, const ActingUser& user);

// ActingUserRefusal for a write without a refusal of its own: true when
// there is no user to check or he may act; else false, with the refusal (or
// why the check could not run) as the connection's error text.
bool MayStillAct(Connection& connection, const std::optional<ActingUser>& user);

// First inside a save's transaction: refused with `prefix` and the
// refusal when the user may no longer act (ActingUserRefusal: his log-in or
// the right taken away since the window opened), failed when that cannot be
// asked; nothing when he may, or when there is no user to check.
std::optional<WriteResult> ActingUserStop(Connection& connection, const std::optional<ActingUser>& acting,
                                          const QString& prefix = {});

// InTransaction with ActingUserStop first within the same transaction: the
// write of a user who may no longer act stores nothing.
WriteResult InTransactionAs(Connection& connection, const std::optional<ActingUser>& acting,
                            const std::function<WriteResult()>& body, const QString& failurePrefix = {});

// Whether a write's message is one of ActingUserRefusal's reasons.
bool IsActingUserRefusal(const QString& text);

// The same check as one statement that fails when the user may not act, for
// a write sent with its COMMIT in one round trip (servers only); the reason
// is then ActingUserRefusal's, asked after the rollback.
QString ActingUserCheckSql(const Dialect& dialect, const ActingUser& user);
QVariantList ActingUserCheckValues(const ActingUser& user);

// The right of the menu command being run; a window opened by the command
// keeps it as the right it was opened with.
QString OpeningRight();
// Sets OpeningRight() while a command's action runs.
class OpeningRightScope {
public:
    explicit OpeningRightScope(const QString& right);
    ~OpeningRightScope();
    OpeningRightScope(const OpeningRightScope&) = delete;
    OpeningRightScope& operator=(const OpeningRightScope&) = delete;

private:
    QString m_previous;
};

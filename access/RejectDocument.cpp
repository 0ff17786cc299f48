/*
 * Asks for confirmation, runs the reject procedure and shows its outcome. With an acting user, the
 * procedure runs in a transaction opened here, after a check that he may still act; without one it
 * is called directly. Both ways yield the same result codes, which choose the message and go back
 * to the caller.
 */
#include "access/RejectDocument.h"

#include "access/ApprovalFlows.h"
#include "access/DocumentOutcome.h"
#include "core/Globals.h"
#include "core/WriteResult.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBoxService.h"

namespace {

const QString kRejectFailedText = QStringLiteral("单据拒批出错！请联系管理员");

// The procedure in a transaction of its own that first asks whether the
// user may still act; the refusal, when he may not, in `refusal`.
int rejectAsActing(Connection& connection, const QString& docNo, const Approver& approver, const ActingUser& acting,
                   QString& refusal)
{
    Transaction tx(connection);
    if (tx.failed() || !MayStillAct(connection, acting)) {
        // The text is read before the rollback, which is another database operation and could
        // replace it.
        refusal = connection.errorText();
        tx.rollback();
        return REJECT_ERROR;
    }
    const int result = CallRejectProcedure(connection, docNo, approver);
    // Whatever the procedure did is undone for any code but REJECT_DONE, while the code itself is
    // kept for the message.
    if (result != REJECT_DONE) {
        tx.rollback();
        return result;
    }
    // A failed commit turns the procedure's success into an error, so the user is not told of a
    // rejection that was not stored.
    return tx.commit() ? result : REJECT_ERROR;
}

} // namespace

int RejectDocument(const QString& docNo)
{
    return RejectDocument(gConnection, gCurrentUser, docNo, ActingUser{gCurrentUser.用户.编号, {}});
}

int RejectDocument(Connection& connection, const UserRecord& user, const QString& docNo,
                   const std::optional<ActingUser>& acting)
{
    if (!MessageBoxService::ask(QStringLiteral("拒批后单据将被作废，是否继续？")))
        return 0;
    QString refusal;
    const int result = acting ? rejectAsActing(connection, docNo, ApproverOf(user), *acting, refusal)
                              : CallRejectProcedure(connection, docNo, ApproverOf(user));
    switch (result) {
    case REJECT_ERROR:
        // refusal is filled only when the transaction could not start or the user may not act. An
        // empty one means the procedure or the commit failed.
        MessageBoxService::show(refusal.isEmpty() ? MessageAfterCommit(connection, docNo, kRejectFailedText)
                                                  : WithReason(kRejectFailedText, refusal));
        break;
    case REJECT_ALREADY_DONE:
        MessageBoxService::show(QStringLiteral("该单据已被处理，无需再审！"));
        break;
    case REJECT_DONE:
        MessageBoxService::show(MessageAfterCommit(connection, docNo, QStringLiteral("拒批成功，单据已作废！")));
        break;
    // Any other code shows nothing and is left to the caller.
    default:
        break;
    }
    return result;
}

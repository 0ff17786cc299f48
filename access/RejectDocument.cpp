#include "access/RejectDocument.h"

#include "access/ApprovalFlows.h"
#include "access/DocumentOutcome.h"
#include "core/Globals.h"
#include "platform/ui/MessageBoxService.h"

int RejectDocument(const QString& docNo)
{
    return RejectDocument(gConnection, gCurrentUser, docNo);
}

int RejectDocument(Connection& connection, const UserRecord& user, const QString& docNo)
{
    if (!MessageBoxService::ask(QStringLiteral("拒批后单据将被作废，是否继续？")))
        return 0;
    const int result = CallRejectProcedure(connection, docNo, ApproverOf(user));
    switch (result) {
    case REJECT_ERROR:
        MessageBoxService::show(MessageAfterCommit(connection, docNo, QStringLiteral("单据拒批出错！请联系管理员")));
        break;
    case REJECT_ALREADY_DONE:
        MessageBoxService::show(QStringLiteral("该单据已被处理，无需再审！"));
        break;
    case REJECT_DONE:
        MessageBoxService::show(MessageAfterCommit(connection, docNo, QStringLiteral("拒批成功，单据已作废！")));
        break;
    default:
        break;
    }
    return result;
}

/*
 * Carries out one approval of a movement document and turns the result into a log entry and a
 * message for the user. ApproveAndPost does the approval and the posting; the code here chooses
 * texts by document type and decides when the log is written. When a posting fails, the stored
 * lines are read again to name the goods and batch concerned. Only a recorded step or a final
 * approval sets done.
 */
#include "movements/MovementApproval.h"

#include "core/SystemLog.h"
#include "movements/MovementPostingTexts.h"
#include "platform/db/Recordset.h"
#include "platform/text/Width.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/LineValues.h"
#include "stock/StockPosting.h"

namespace {

// The order by ID gives the rows the sequence in which posting.index is counted. The LEFT JOIN
// keeps a line whose goods record is missing; dropping it would shift the lines after it and name
// the wrong goods.
const char* const kStoredLine =
    "SELECT 库房明细.数量, 商品信息.名称, 库房明细.发票号 FROM 库房明细 LEFT JOIN 商品信息 "
    "ON 商品信息.编号 = 库房明细.商品编号 WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID";

QString logEventPrefix(int type)
{
    switch (type) {
    case DOC_TYPE_TRANSFER:
        return QStringLiteral("审核调拨单:");
    case DOC_TYPE_PICKUP:
        return QStringLiteral("审核领货单:");
    default:
        return QStringLiteral("审核装拆单据:");
    }
}

QString approvalErrorText(int type)
{
    switch (type) {
    case DOC_TYPE_TRANSFER:
    case DOC_TYPE_PICKUP:  // the pickup shares the transfer's approval
        return QStringLiteral("调拨单审核出错！请联系管理员");
    default:
        return QStringLiteral("入库单审核出错！请联系管理员");
    }
}

// The text for the stored line at `position` that could not be posted.
QString postingFailedText(Connection& c, int type, const QString& docNo, const PostingResult& posting)
{
    Recordset rs(&c);
    // A negative index points to no particular line, so the general error text is used, as it is
    // when the lines cannot be read or run out before the index.
    if (posting.index < 0 || !rs.open(QString::fromUtf8(kStoredLine), {docNo}))
        return approvalErrorText(type);
    // The index counts from 0: index 2 moves forward twice and stops at the third line.
    for (int i = 0; i < posting.index && !rs.eof(); ++i)
        rs.moveNext();
    if (rs.eof())
        return approvalErrorText(type);
    // The sign gives the direction: negative goes out, anything else comes in. An empty quantity
    // counts as 0 and so as incoming.
    const bool in = !rs.decimal(0).value_or(Decimal4()).isNegative();
    const QString name = TrimBlanks(rs.text(1));
    const QString batch = rs.text(2);
    // Assembly and pickup have their own wording for an incoming line that failed for a reason
    // other than short stock. An incoming transfer line, each outgoing line and each shortage get
    // the shared text below.
    if (in && posting.code != STOCK_SHORT) {
        if (type == DOC_TYPE_ASSEMBLY)
            return QStringLiteral("更新商品库存信息出错:'") + name;
        if (type == DOC_TYPE_PICKUP)
            return QStringLiteral("更新物品库存信息出错:") + name;
    }
    return StockPostingFailureText(posting.code, name, batch);
}

} // namespace

MovementOutcome ApproveMovementDocument(Connection& connection, int type, const QString& docNo,
                                        const Approver& approver, const std::optional<ActingUser>& acting)
{
    const QString event = logEventPrefix(type) + docNo;
    // The transfer's step log commits with the step; every other log row
    // follows the commit.
    BeforeCommitCallback logStep;
    // For other types the callback stays empty. For a transfer it writes only on StepDone, so the
    // final approval is logged once, in the switch below. Capturing event by reference is sound
    // because it outlives the call to ApproveAndPost.
    if (type == DOC_TYPE_TRANSFER)
        logStep = [&event](Connection& c, ApproveOutcome outcome) {
            if (outcome == ApproveOutcome::StepDone)
                WriteSystemLog(c, event);
        };
    const ApproveResult r = ApproveAndPost(connection, type, docNo, approver, {}, logStep, acting);
    MovementOutcome outcome;
    switch (r.outcome) {
    case ApproveOutcome::StepDone:
        if (type != DOC_TYPE_TRANSFER)
            WriteSystemLog(connection, event);
        outcome.done = true;
        outcome.message = QStringLiteral("审核完毕");
        break;
    case ApproveOutcome::Final:
        WriteSystemLog(connection, event);
        outcome.done = true;
        outcome.effective = true;
        outcome.message = QStringLiteral("更新库存信息成功！");
        break;
    // done stays false here and in the cases below, so the window is not told to close.
    case ApproveOutcome::AlreadyDone:
        outcome.message = QStringLiteral("该单据已被审核，无需再审！");
        break;
    case ApproveOutcome::PostingFailed:
        outcome.message = postingFailedText(connection, type, docNo, r.posting);
        break;
    case ApproveOutcome::NotAllowed:
        outcome.message = WithReason(approvalErrorText(type), r.error);
        break;
    default:
        outcome.message = approvalErrorText(type);
        break;
    }
    // A lost COMMIT answer: what became of the approval, and never "failed"
    // for one that may be stored.
    outcome.message = MessageWithStoredText(outcome.message, r);
    return outcome;
}

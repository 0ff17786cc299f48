#include "stock/DocumentSave.h"

#include <QSqlError>
#include <QSqlQuery>

#include "access/ApprovalFlows.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "shell/core/DbHelpers.h"
#include "stock/DocumentTypes.h"

namespace {

// A deadlock or a busy database costs one more attempt of the whole
// transaction, never a message; after this many the failure is reported.
constexpr int kAttempts = 5;

const char* const kInsertHeader =
    "INSERT INTO 库单信息 (编号, 经手人, 审核人, 仓库编号, 收货仓编号, 申请人, 供应商编号, 备注, 操作时间, 用户时间, "
    "现付金额, 记账, 发票号, 单据类型, 状态, 流程, 流程类型, 方式, 原单号, 生产日期) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertLine =
    "INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 摘要, 状态, 单据类型, 操作日期, 发票号) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)";
const char* const kInsertProgress = "INSERT INTO 审批进度 (单据编号, 步骤) VALUES (?, ?)";

std::function<void(int)>& lineHook()
{
    static std::function<void(int)> hook;
    return hook;
}

bool retryable(const QString& error)
{
    return error.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || error.contains(QLatin1String("could not serialize"), Qt::CaseInsensitive)
        || error.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || error.contains(QStringLiteral("死锁"));
}

QString errorOf(const QSqlQuery& query)
{
    QString text = query.lastError().databaseText().trimmed();
    return text.isEmpty() ? query.lastError().text().trimmed() : text;
}

struct Attempt {
    SaveResult result;
    bool retry = false;
};

Attempt failed(Connection& c, Transaction& tx, SaveStage stage, int line = -1, int code = 0)
{
    Attempt a;
    a.result.stage = stage;
    a.result.lineIndex = line;
    a.result.code = code;
    a.result.error = c.errorText();
    tx.rollback();
    a.retry = retryable(a.result.error);
    return a;
}

Attempt saveOnce(Connection& c, const StockDocumentHeader& h, const std::vector<StockDocumentLine>& lines,
                 const FlowStart& start, const QString& flowId, const QString& serverTime)
{
    Transaction tx(c);
    if (tx.failed())
        return failed(c, tx, SaveStage::Header);
    const bool waiting = start.needsApproval();
    const QVariantList header{h.编号,
                              h.经手人,
                              h.审核人,
                              h.仓库编号,
                              h.收货仓编号,
                              h.申请人,
                              h.供应商编号,
                              h.备注,
                              serverTime,
                              h.用户时间,
                              h.现付金额.toDb(),
                              h.记账.toDb(),
                              h.发票号,
                              h.单据类型,
                              waiting ? DOC_STATUS_PENDING : DOC_STATUS_EFFECTIVE,
                              waiting ? start.token : QString(),
                              waiting ? flowId : QString(),
                              h.方式,
                              h.原单号,
                              h.生产日期};
    if (!c.execute(QString::fromUtf8(kInsertHeader), header))
        return failed(c, tx, SaveStage::Header);

    // One prepared statement for every line of a document of thousands.
    QSqlQuery insert(c.database());
    if (!insert.prepare(QString::fromUtf8(kInsertLine))) {
        c.setError(errorOf(insert));
        return failed(c, tx, SaveStage::Line, 0);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockDocumentLine& line = lines[i];
        const QVariantList values{line.店面编号,
                                  line.仓库编号,
                                  h.编号,
                                  line.商品编号,
                                  line.数量.toDb(),
                                  line.单价 ? line.单价->toDb() : QVariant(),
                                  line.摘要,
                                  h.单据类型,
                                  serverTime,
                                  line.发票号};
        for (qsizetype v = 0; v < values.size(); ++v)
            insert.bindValue(static_cast<int>(v), BindableValue(values[v]));
        if (!insert.exec()) {
            c.setError(errorOf(insert));
            return failed(c, tx, SaveStage::Line, static_cast<int>(i));
        }
        if (lineHook())
            lineHook()(static_cast<int>(i) + 1);
    }
    insert.finish();

    if (waiting) {
        if (!c.execute(QString::fromUtf8(kInsertProgress), {h.编号, start.step}))
            return failed(c, tx, SaveStage::Header);
    } else {
        const PostingResult posted = PostDocument(c, h.编号);
        if (!posted.ok())
            return failed(c, tx, SaveStage::Posting, posted.index, posted.code);
    }
    if (!tx.commit())
        return failed(c, tx, SaveStage::Commit);
    Attempt done;
    done.result.effective = !waiting;
    return done;
}

} // namespace

void SetStockSaveLineHook(std::function<void(int)> hook)
{
    lineHook() = std::move(hook);
}

SaveResult SaveStockDocument(Connection& connection, const StockDocumentHeader& header,
                             const std::vector<StockDocumentLine>& lines, const StockSaveRules& rules)
{
    Connection& c = connection;
    auto lookupFailed = [&c] {
        SaveResult r;
        r.stage = SaveStage::Lookup;
        r.error = c.errorText();
        return r;
    };
    // The flow is looked up before the transaction; a lookup that cannot run
    // stops the save instead of saving the document without approval.
    FlowStart start{kNoApprovalNeeded, 0};
    QString flowId;
    if (rules.mayNeedApproval) {
        const QString department =
            rules.initiator.department == kNoDepartment ? QString() : rules.initiator.department;
        const std::optional<QString> bound = FindBoundFlow(c, rules.flowKey, department);
        if (!bound)
            return lookupFailed();
        const std::optional<FlowStart> found = FindFlowApprover(c, *bound, rules.initiator);
        if (!found)
            return lookupFailed();
        start = *found;
        flowId = *bound;
    }
    const QString serverTime = header.操作时间.isEmpty() ? GetServerTime(c) : header.操作时间;
    if (serverTime.isEmpty())
        return lookupFailed();

    Attempt attempt;
    for (int n = 0; n < kAttempts; ++n) {
        attempt = saveOnce(c, header, lines, start, flowId, serverTime);
        if (!attempt.retry)
            break;
    }
    return attempt.result;
}

ApproveResult ApproveAndPost(Connection& connection, int docType, const QString& docNo, const Approver& approver,
                             const ResaveCallback& resave, const BeforeCommitCallback& beforeCommit)
{
    Connection& c = connection;
    ApproveResult result;
    for (int n = 0; n < kAttempts; ++n) {
        result = ApproveResult();
        Transaction tx(c);
        // Ends the attempt without storing anything; true when it is worth another.
        auto stop = [&c, &tx, &result](ApproveOutcome outcome) {
            result.outcome = outcome;
            if (result.error.isEmpty())
                result.error = c.errorText();
            tx.rollback();
            return retryable(result.error);
        };
        if (tx.failed()) {
            if (stop(ApproveOutcome::Error))
                continue;
            return result;
        }
        if (resave && !resave(c)) {
            if (stop(ApproveOutcome::ResaveFailed))
                continue;
            return result;
        }
        result.approveCode = ApproveDocument(c, docType, docNo, approver);
        ApproveOutcome outcome = ApproveOutcome::Error;
        switch (result.approveCode) {
        case APPROVE_STEP_DONE:
            outcome = ApproveOutcome::StepDone;
            break;
        case APPROVE_FINAL:
            result.posting = PostDocument(c, docNo);
            outcome = result.posting.ok() ? ApproveOutcome::Final : ApproveOutcome::PostingFailed;
            break;
        case APPROVE_ALREADY_DONE:
            outcome = ApproveOutcome::AlreadyDone;
            break;
        default:
            break;  // an unknown code is an error: nothing of it is kept
        }
        if (outcome != ApproveOutcome::StepDone && outcome != ApproveOutcome::Final) {
            if (stop(outcome))
                continue;
            return result;
        }
        if (beforeCommit)
            beforeCommit(c, outcome);
        if (!tx.commit()) {
            if (stop(ApproveOutcome::CommitFailed))
                continue;
            return result;
        }
        result.outcome = outcome;
        return result;
    }
    return result;
}

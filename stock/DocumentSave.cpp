#include "stock/DocumentSave.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <type_traits>

#include "access/ApprovalFlows.h"
#include "access/DocumentOutcome.h"
#include "core/DbHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowsValue.h"
#include "platform/db/StatementBatch.h"
#include "platform/db/Transaction.h"
#include "schema/ColumnLengths.h"
#include "stock/DocumentLines.h"
#include "stock/DocumentTypes.h"
#include "stock/GoodsOfLines.h"
#include "stock/LineValues.h"

namespace {

const char* const kInsertHeader =
    "INSERT INTO 库单信息 (编号, 经手人, 审核人, 仓库编号, 收货仓编号, 申请人, 供应商编号, 备注, 操作时间, 用户时间, "
    "现付金额, 记账, 发票号, 单据类型, 状态, 流程, 流程类型, 方式, 原单号, 生产日期) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, %1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Lines go in a few statements of this many rows each.
constexpr size_t kLinesPerStatement = 250;
const char* const kInsertProgress = "INSERT INTO 审批进度 (单据编号, 步骤) VALUES (?, ?)";
// A write whose COMMIT lost its answer: the data layer has asked the server
// what became of it; the user is also told what the document now is.
template <class Result>
Result withLostAnswer(Connection& c, const QString& docNo, Result result)
{
    if (c.lastCommitAnswer() == Connection::CommitAnswer::Given && c.silenceNote().isEmpty())
        return result;
    if (c.outcomeUnknown()) {
        result.error = c.errorText();
        if constexpr (std::is_same_v<Result, SaveResult>)
            result.stage = SaveStage::OutcomeUnknown;
        else
            result.outcome = ApproveOutcome::OutcomeUnknown;
    }
    result.stored = LostCommitNote(c, docNo);
    return result;
}
// Goods deleted before the save could lock them: their lines would be left
// without goods. SQLite asks within its writing transaction (HoldGoodsOfLines);
// PostgreSQL asks once the locks are held, and the question fails (so that
// the COMMIT sent with it rolls everything back) when any is gone.
const char* const kFailOnMissingGoods =
    "SELECT 1 / (CASE WHEN COUNT(*) = 0 THEN 1 ELSE 0 END) FROM unnest(CAST(? AS TEXT[])) AS g "
    "WHERE NOT EXISTS (SELECT 1 FROM 商品信息 WHERE 商品信息.编号 = g OFFSET 0)";
// (OFFSET 0 keeps each code a look-up in the goods' index: as a join the
// server may hash every goods item instead, on every save.)

std::function<void(int)>& lineHook()
{
    static std::function<void(int)> hook;
    return hook;
}

struct Attempt {
    SaveResult result;
    bool retry = false;
    bool readBalances = false;  // the posting failed unread: post again reading the balances, to name line and code
    bool flowChanged = false;   // the remembered flow lookup no longer holds: look up afresh
};

Attempt failed(Connection& c, Transaction& tx, SaveStage stage, int line = -1, int code = 0)
{
    Attempt a;
    a.result.stage = stage;
    a.result.lineIndex = line;
    a.result.code = code;
    a.result.error = c.errorText();
    // A deadlock or a busy database costs one more attempt of the whole
    // transaction, never a message.
    a.retry = c.failedTransiently();
    a.result.storage = c.failedOnStorage();
    tx.rollback();
    return a;
}

Attempt notAllowed(Connection& c, Transaction& tx, const QString& reason)
{
    Attempt a = failed(c, tx, SaveStage::NotAllowed);
    a.retry = false;
    a.result.reason = reason;
    return a;
}

// How a save writes its lines: a few statements of many rows, or, to name
// the line the database refuses, one statement per line.
enum class LineWrites { Batched, OneByOne };
// How a save on a server posts: without reading the balances first, or
// reading and checking them before writing.
enum class PostingWay { Unread, Read };

// The text of a value or, on PostgreSQL where the save has no time of its
// own, the server's clock, which stands still within the transaction.
QString timeMarker(const Connection& c, const QString& serverTime)
{
    return serverTime.isEmpty() ? c.dialect().now() : QStringLiteral("?");
}

// The postings of the lines just written: what the database now holds for
// them, posted without reading them back.
std::vector<StockPosting> postingsOf(const StockDocumentHeader& h, const std::vector<StockDocumentLine>& lines,
                                     std::vector<int>& positions)
{
    std::vector<StockPosting> postings;
    postings.reserve(lines.size());
    positions.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockDocumentLine& l = lines[i];
        std::optional<StockPosting> p = LinePosting(h.单据类型, l.店面编号, l.仓库编号, l.商品编号, l.数量,
                                                    l.单价.value_or(Decimal4()),
                                                    l.发票号.isEmpty() ? QVariant() : QVariant(l.发票号));
        if (!p)
            continue;
        postings.push_back(std::move(*p));
        positions.push_back(static_cast<int>(i));
    }
    return postings;
}

// `positions` maps the postings to the lines they came from.
Attempt postingFailed(Connection& c, Transaction& tx, const PostingResult& posted, const std::vector<int>& positions)
{
    Attempt a = failed(c, tx, SaveStage::Posting,
                       posted.index >= 0 ? positions[static_cast<size_t>(posted.index)] : -1, posted.code);
    a.result.reason = posted.reason;
    return a;
}

// The save's texts as bound, header and lines: one that cannot be stored is
// refused before anything is written.
std::optional<SaveResult> refusedTexts(const StockDocumentHeader& h, const std::vector<StockDocumentLine>& lines)
{
    SaveResult r;
    r.reason = TooLongText(QStringLiteral("库单信息"), {{QStringLiteral("编号"), h.编号},
                                                      {QStringLiteral("经手人"), h.经手人},
                                                      {QStringLiteral("审核人"), h.审核人},
                                                      {QStringLiteral("仓库编号"), h.仓库编号},
                                                      {QStringLiteral("收货仓编号"), h.收货仓编号},
                                                      {QStringLiteral("申请人"), h.申请人},
                                                      {QStringLiteral("供应商编号"), h.供应商编号},
                                                      {QStringLiteral("备注"), h.备注},
                                                      {QStringLiteral("发票号"), h.发票号},
                                                      {QStringLiteral("方式"), h.方式},
                                                      {QStringLiteral("原单号"), h.原单号},
                                                      {QStringLiteral("生产日期"), h.生产日期}})
                   .value_or(QString());
    if (!r.reason.isEmpty()) {
        r.stage = SaveStage::Header;
        return r;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockDocumentLine& l = lines[i];
        r.reason = LineTextsFault(l);
        if (!r.reason.isEmpty()) {
            r.stage = SaveStage::Line;
            r.lineIndex = static_cast<int>(i);
            return r;
        }
    }
    return std::nullopt;
}

Attempt saved(bool waiting)
{
    Attempt done;
    done.result.effective = !waiting;
    return done;
}

QVariantList headerValues(const StockDocumentHeader& h, const FlowStart& start, const QString& flowId,
                          const QString& serverTime)
{
    const bool waiting = start.needsApproval();
    auto text = [&h](const QString& value) {
        return h.keepsEmptyTexts ? TextKeepingEmpty(value) : QVariant(value);
    };
    QVariantList header{h.编号, h.经手人, text(h.审核人), h.仓库编号, h.收货仓编号, h.申请人, h.供应商编号, text(h.备注)};
    if (!serverTime.isEmpty())
        header << serverTime;
    header << h.用户时间 << h.现付金额.toDb() << h.记账.toDb() << h.发票号 << h.单据类型
           << (waiting ? DOC_STATUS_PENDING : DOC_STATUS_EFFECTIVE) << (waiting ? start.token : QString())
           << (waiting ? flowId : QString()) << h.方式 << h.原单号 << h.生产日期;
    return header;
}

// The test hook sees the lines written so far: after every statement of
// many lines, and every kLinesPerStatement lines when they go one by one
// (every line when a refused one is looked for).
void reportWritten(const QueuedLines::Part& part, size_t total, LineWrites writes)
{
    const size_t written = part.from + part.count;
    if (lineHook() && (part.count > 1 || writes == LineWrites::OneByOne || written % kLinesPerStatement == 0
                       || written == total))
        lineHook()(static_cast<int>(written));
}

// The bound flow and where the document starts in it, looked up on the
// save's connection.
using FlowLookup = std::function<std::optional<BoundFlowStart>()>;

// Where every statement runs at once, as on the embedded database under its
// writing transaction: each step is checked as it is taken.
Attempt saveOnceInOrder(Connection& c, const StockDocumentHeader& h, const std::vector<StockDocumentLine>& lines,
                        FlowStart start, QString flowId, const QString& serverTime,
                        const std::optional<ActingUser>& acting, const FlowLookup& lookUpWithin)
{
    Transaction tx(c);
    if (tx.failed())
        return failed(c, tx, SaveStage::Header);
    if (acting) {
        const std::optional<QString> refusal = ActingUserRefusal(c, *acting);
        if (!refusal)
            return failed(c, tx, SaveStage::Header);
        if (!refusal->isEmpty())
            return notAllowed(c, tx, *refusal);
    }
    // Read within the writing transaction, which keeps flow writes out
    // until the document is stored: read before it, a flow saved meanwhile
    // would leave the document waiting at a step that is gone.
    if (lookUpWithin) {
        const std::optional<BoundFlowStart> found = lookUpWithin();
        if (!found)
            return failed(c, tx, SaveStage::Lookup);
        start = found->start;
        flowId = found->flowId;
    }
    const bool waiting = start.needsApproval();
    const std::optional<int> goodsGone = HoldGoodsOfLines(c, lines);
    if (!goodsGone)
        return failed(c, tx, SaveStage::Header);
    if (*goodsGone >= 0) {
        Attempt a = failed(c, tx, SaveStage::Line, *goodsGone);
        a.result.reason = kGoodsDeletedText;
        return a;
    }
    if (!c.execute(QString::fromUtf8(kInsertHeader).arg(timeMarker(c, serverTime)),
                   headerValues(h, start, flowId, serverTime)))
        return failed(c, tx, SaveStage::Header);
    StatementBatch batch(c);
    const QueuedLines written = QueueDocumentLines(c, batch, {h.编号, h.单据类型, serverTime}, lines, 1);
    if (const std::optional<int> refused = written.refusedLine(batch))
        return failed(c, tx, SaveStage::Line, *refused);
    for (const QueuedLines::Part& part : written.parts)
        reportWritten(part, lines.size(), LineWrites::Batched);
    if (waiting) {
        if (!c.execute(QString::fromUtf8(kInsertProgress), {h.编号, start.step}))
            return failed(c, tx, SaveStage::Header);
    } else {
        std::vector<int> positions;
        const PostingResult posted = PostWithinTransaction(c, postingsOf(h, lines, positions));
        if (!posted.ok())
            return postingFailed(c, tx, posted, positions);
    }
    if (!tx.commit())
        return failed(c, tx, SaveStage::Commit);
    return saved(waiting);
}

// On a server every statement costs a round trip. Usually the save makes
// one: BEGIN, header, lines, the posting and COMMIT together, the posting
// without reading the balances first. Where that posting fails (or cannot
// be used) the balances are read and checked: BEGIN, header, lines and the
// posting's locks together; then, once the locked balances are checked,
// the stock writes together with COMMIT. What failed first is looked up in
// the order the statements were sent.
Attempt saveOncePipelined(Connection& c, const StockDocumentHeader& h, const std::vector<StockDocumentLine>& lines,
                          const FlowStart& start, const QString& flowId, const QString& serverTime, LineWrites writes,
                          PostingWay way, const RememberedFlowStart* remembered, const std::optional<ActingUser>& acting)
{
    StatementBatch p(c);
    Transaction tx(c, p);
    if (tx.failed())
        return failed(c, tx, SaveStage::Header);
    const int actingCheckAt =
        acting ? p.add(ActingUserCheckSql(c.dialect(), *acting), ActingUserCheckValues(*acting)) : -1;
    // The key held first, so that no flow write commits between the check
    // and this document's commit.
    if (remembered)
        p.add(FlowKeyHoldStatement(), {remembered->key});
    const int flowCheckAt = remembered ? p.add(remembered->check, remembered->checkValues) : -1;
    const bool waiting = start.needsApproval();
    std::vector<int> positions;
    std::vector<StockPosting> postings;
    if (!waiting)
        postings = postingsOf(h, lines, positions);
    // Waiting lines need their goods as much as posted ones.
    const std::set<QString> goods = GoodsOfLines(lines);
    const QueuedPosting goodsLocks = QueueGoodsLocks(c, goods, p);
    int goodsCheckAt = -1;
    if (goodsLocks.queued()) {
        ListValue codes;
        for (const QString& code : goods)
            codes.append(code);
        goodsCheckAt = p.add(QString::fromUtf8(kFailOnMissingGoods), {codes.value()});
    }
    const int headerAt = p.add(QString::fromUtf8(kInsertHeader).arg(timeMarker(c, serverTime)),
                               headerValues(h, start, flowId, serverTime));
    const QueuedLines lineStatements = QueueDocumentLines(c, p, {h.编号, h.单据类型, serverTime}, lines,
                                                          writes == LineWrites::Batched ? kLinesPerStatement : 1);
    int progressAt = -1;
    PostingResult posted;
    QueuedPosting unread;
    if (waiting) {
        progressAt = p.add(QString::fromUtf8(kInsertProgress), {h.编号, start.step});
    } else {
        // The hook is to see the lines written before the commit, which a
        // save in one round trip cannot show.
        if (way == PostingWay::Unread && !lineHook())
            unread = QueuePostingUnread(c, postings, p);
        if (!unread.queued())
            posted = PostWithinTransaction(c, postings, p);
    }
    // Within a caller's transaction a failure must come to light before the
    // commit, where it would fail the caller's transaction too.
    if ((lineHook() || c.transactionDepth() > 1) && p.firstPending() <= headerAt)
        p.run();  // a failure is named below
    // Header and lines went either before the commit or with it.
    auto writtenFailure = [&]() -> std::optional<Attempt> {
        if (actingCheckAt >= 0 && !p.succeeded(actingCheckAt)) {
            Attempt a = failed(c, tx, SaveStage::Header);
            if (!a.retry)
                if (const std::optional<QString> refusal = ActingUserRefusal(c, *acting);
                    refusal && !refusal->isEmpty()) {
                    a.result.stage = SaveStage::NotAllowed;
                    a.result.reason = *refusal;
                }
            return a;
        }
        if (flowCheckAt >= 0 && !p.succeeded(flowCheckAt)) {
            Attempt a = failed(c, tx, SaveStage::Lookup);
            a.flowChanged = !a.retry;
            return a;
        }
        if (goodsLocks.contains(p.failedAt()))
            return failed(c, tx, SaveStage::Posting, -1, STOCK_FAILED);
        if (goodsCheckAt >= 0 && !p.succeeded(goodsCheckAt)) {
            Attempt a = failed(c, tx, SaveStage::Line);
            if (!a.retry)
                a.result.lineIndex = LineWithoutGoods(c, lines);
            if (a.result.lineIndex >= 0)
                a.result.reason = kGoodsDeletedText;
            return a;
        }
        if (!p.succeeded(headerAt))
            return failed(c, tx, SaveStage::Header);
        if (const std::optional<int> refused = lineStatements.refusedLine(p))
            return failed(c, tx, SaveStage::Line, *refused);
        for (const QueuedLines::Part& part : lineStatements.parts) {
            if (!p.succeeded(part.position))
                return failed(c, tx, SaveStage::Line);
            reportWritten(part, lines.size(), writes);
        }
        if (waiting && !p.succeeded(progressAt))
            return failed(c, tx, SaveStage::Header);
        return std::nullopt;
    };
    const bool writtenBeforeCommit = p.firstPending() > headerAt;
    if (writtenBeforeCommit) {
        if (std::optional<Attempt> f = writtenFailure())
            return *f;
        if (!posted.ok())
            return postingFailed(c, tx, posted, positions);
    }
    const int writesFrom = p.firstPending();
    const int writesEnd = p.size();
    if (!tx.commit(p)) {
        // The COMMIT went out: whatever else failed, nothing is sent again.
        if (c.lastCommitAnswer() != Connection::CommitAnswer::Given)
            return failed(c, tx, SaveStage::Commit);
        const int at = p.failedAt();
        if (!writtenBeforeCommit)
            if (std::optional<Attempt> f = writtenFailure())
                return *f;
        if (unread.contains(at)) {
            Attempt a = failed(c, tx, SaveStage::Posting, -1, STOCK_FAILED);
            a.readBalances = !a.retry;
            return a;
        }
        if (at >= writesFrom && at < writesEnd)
            return failed(c, tx, SaveStage::Posting, -1, STOCK_FAILED);
        return failed(c, tx, SaveStage::Commit);
    }
    return saved(waiting);
}

Attempt saveOnce(Connection& c, const StockDocumentHeader& h, const std::vector<StockDocumentLine>& lines,
                 const FlowStart& start, const QString& flowId, const QString& serverTime, LineWrites writes,
                 PostingWay way, const RememberedFlowStart* remembered, const std::optional<ActingUser>& acting,
                 const FlowLookup& lookUpWithin)
{
    if (!c.dialect().costsRoundTrips())
        return saveOnceInOrder(c, h, lines, start, flowId, serverTime, acting, lookUpWithin);
    return saveOncePipelined(c, h, lines, start, flowId, serverTime, writes, way, remembered, acting);
}

} // namespace

namespace {

QString withStoredText(const QString& message, bool unknown, const QString& stored)
{
    // The note then holds the connection's explanation already.
    if (unknown)
        return stored;
    return stored.isEmpty() ? message : message + u'\n' + stored;
}

} // namespace

QString MessageWithStoredText(const QString& message, const SaveResult& result)
{
    const QString text = withStoredText(message, result.stage == SaveStage::OutcomeUnknown, result.stored);
    return WithReason(result.storage ? text + u'\n' + result.error : text, result.reason);
}

QString MessageWithStoredText(const QString& message, const ApproveResult& result)
{
    return withStoredText(message, result.outcome == ApproveOutcome::OutcomeUnknown, result.stored);
}

void SetStockSaveLineHook(std::function<void(int)> hook)
{
    lineHook() = std::move(hook);
}

SaveResult SaveStockDocument(Connection& connection, const StockDocumentHeader& header,
                             const std::vector<StockDocumentLine>& lines, const StockSaveRules& rules,
                             const std::optional<ActingUser>& acting)
{
    Connection& c = connection;
    // The last guard of the stored range: the saves name the reason first.
    if (!header.现付金额.isStorable() || !header.记账.isStorable()) {
        SaveResult r;
        r.stage = SaveStage::Header;
        return r;
    }
    if (std::optional<SaveResult> refused = refusedTexts(header, lines))
        return *refused;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsOutOfRange(CheckLineValues(lines[i].数量, lines[i].单价))) {
            SaveResult r;
            r.stage = SaveStage::Line;
            r.lineIndex = static_cast<int>(i);
            return r;
        }
    }
    auto lookupFailed = [&c] {
        SaveResult r;
        r.stage = SaveStage::Lookup;
        r.error = c.errorText();
        return r;
    };
    // The flow is looked up before the transaction; a lookup that cannot run
    // stops the save instead of saving the document without approval. On a
    // server the connection's last answer is taken instead and checked
    // within the save's transaction, which spares every save a round trip.
    // Such a guess that fails is simply tried again the sure way, which a
    // save within a caller's transaction cannot do: the failure would fail
    // the caller's transaction too. So there it looks up and posts reading
    // the balances first.
    const bool guessing = c.transactionDepth() == 0;
    FlowStart start{kNoApprovalNeeded, 0};
    QString flowId;
    std::optional<RememberedFlowStart> remembered;
    const QString department =
        rules.initiator.department == kNoDepartment ? QString() : rules.initiator.department;
    auto lookUp = [&]() {
        const std::optional<BoundFlowStart> found = FindBoundFlowStart(c, rules.flowKey, department, rules.initiator);
        if (!found)
            return false;
        start = found->start;
        flowId = found->flowId;
        return true;
    };
    // A flow written meanwhile must not leave the document waiting at a
    // step that is gone: the lookup holds within the save's transaction,
    // behind the key a flow write holds alone. Within a caller's
    // transaction the key is held and then the flow read; on a server the
    // remembered answer (or the one just looked up) is checked behind the
    // key; on the embedded database the flow is read within the writing
    // transaction.
    const bool onServer = c.dialect().costsRoundTrips();
    FlowLookup lookUpWithin;
    auto remember = [&]() {
        remembered = RememberedBoundFlowStart(c, rules.flowKey, department, rules.initiator);
        if (!remembered) {
            c.setError(QStringLiteral("审批流程查询结果无法识别"));
            return false;
        }
        start = remembered->found.start;
        flowId = remembered->found.flowId;
        return true;
    };
    if (rules.mayNeedApproval) {
        if (!guessing) {
            if (!HoldFlowKeyForDocument(c, rules.flowKey) || !lookUp())
                return lookupFailed();
        } else if (onServer) {
            if (!RememberedBoundFlowStart(c, rules.flowKey, department, rules.initiator) && !lookUp())
                return lookupFailed();
            if (!remember())
                return lookupFailed();
        } else {
            lookUpWithin = [&]() { return FindBoundFlowStart(c, rules.flowKey, department, rules.initiator); };
        }
    }
    // A server's clock stands still within a transaction: the save reads it
    // there rather than paying a round trip for it first.
    QString serverTime = header.操作时间;
    if (serverTime.isEmpty() && !c.dialect().costsRoundTrips()) {
        serverTime = GetServerTime(c);
        if (serverTime.isEmpty())
            return lookupFailed();
    }

    Attempt attempt;
    LineWrites writes = LineWrites::Batched;
    PostingWay way = guessing ? PostingWay::Unread : PostingWay::Read;
    for (int retries = 0; retries < kAttempts;) {
        attempt = saveOnce(c, header, lines, start, flowId, serverTime, writes, way,
                           remembered ? &*remembered : nullptr, acting, lookUpWithin);
        if (attempt.flowChanged && remembered) {
            // Flows written again and again cost attempts, never a loop.
            if (++retries >= kAttempts)
                break;
            if (!lookUp() || !remember())
                return lookupFailed();
            continue;
        }
        // A refused batch of lines is written again line by line, to name the line.
        if (!attempt.retry && attempt.result.stage == SaveStage::Line && attempt.result.lineIndex < 0
            && writes == LineWrites::Batched) {
            writes = LineWrites::OneByOne;
            continue;
        }
        if (attempt.readBalances && way == PostingWay::Unread) {
            way = PostingWay::Read;
            continue;
        }
        if (!attempt.retry)
            break;
        ++retries;
    }
    return withLostAnswer(c, header.编号, attempt.result);
}

ApproveResult ApproveAndPost(Connection& connection, int docType, const QString& docNo, const Approver& approver,
                             const ResaveCallback& resave, const BeforeCommitCallback& beforeCommit,
                             const std::optional<ActingUser>& acting)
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
            const bool again = c.failedTransiently();
            tx.rollback();
            // A server that stopped answering is told as the reason.
            result.stored = c.silenceNote();
            return again;
        };
        if (tx.failed()) {
            if (stop(ApproveOutcome::Error))
                continue;
            return result;
        }
        if (acting) {
            const std::optional<QString> refusal = ActingUserRefusal(c, *acting);
            if (!refusal || !refusal->isEmpty()) {
                if (refusal)
                    result.error = *refusal;
                if (stop(refusal ? ApproveOutcome::NotAllowed : ApproveOutcome::Error))
                    continue;
                return result;
            }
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
            result.posting = PostDocumentWithinTransaction(c, docNo);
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
            return withLostAnswer(c, docNo, result);
        }
        result.outcome = outcome;
        return withLostAnswer(c, docNo, result);
    }
    return result;
}

/*
 * Decides where a document starts in its approval flow and then moves it from step to step. A save
 * looks up the flow bound to its department and key, and startOf picks the first step to wait for.
 * Approving and rejecting go through named procedures whose bodies lock the header, match the
 * approver against the stored token, find the current step and write the outcome. 库单信息.流程 holds
 * the waiting token and 审批进度 the step's ID, so the two must change together. The procedure bodies
 * make several writes without opening a transaction, so the caller must hold one and undo it on
 * failure.
 */
#include "access/ApprovalFlows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/WriterLocks.h"

namespace {

const char* const kBoundFlow = "SELECT 流程类型 FROM 流程绑定 WHERE 部门编号 = ? AND 单据类型 = ? ORDER BY ID";
const char* const kFlowSteps = "SELECT ID, 审批员编号 FROM 流程控制 WHERE 新流程类型 = ? ORDER BY ID";
// The bound flow ("0" for none) with its steps, one row per step (or one
// row with no step).
const char* const kBoundFlowSteps =
    "SELECT b.流程, c.ID, c.审批员编号 FROM (SELECT COALESCE(NULLIF((SELECT 流程类型 FROM 流程绑定 "
    "WHERE 部门编号 = ? AND 单据类型 = ? ORDER BY ID%1), ''), '0') AS 流程) b "
    "LEFT JOIN 流程控制 c ON c.新流程类型 = b.流程 ORDER BY c.ID";
const char* const kLockDocument = "SELECT 状态, 流程, 流程类型, 经手人 FROM 库单信息 WHERE 编号 = ?";
const char* const kEmployee = "SELECT 上级, 职位 FROM 员工信息 WHERE 编号 = ?";
const char* const kProgress = "SELECT 步骤 FROM 审批进度 WHERE 单据编号 = ?";
const char* const kStepOfToken =
    "SELECT ID FROM 流程控制 WHERE 新流程类型 = ? AND 审批员编号 = ? ORDER BY ID";
// Steps follow each other by ascending ID, so "later" means a greater ID within the same flow.
const char* const kLaterSteps =
    "SELECT ID, 审批员编号 FROM 流程控制 WHERE 新流程类型 = ? AND ID > ? ORDER BY ID";
const char* const kRecord =
    "INSERT INTO 审批记录 (单据编号, 步骤, 员工编号, 结果, 时间) VALUES (?, ?, ?, ?, %1)";
const char* const kSetApprover = "UPDATE 库单信息 SET 审核人 = ? WHERE 编号 = ?";
const char* const kSetToken = "UPDATE 库单信息 SET 流程 = ? WHERE 编号 = ?";
const char* const kSetState = "UPDATE 库单信息 SET 状态 = ? WHERE 编号 = ?";
const char* const kDropProgress = "DELETE FROM 审批进度 WHERE 单据编号 = ?";
const char* const kAddProgress = "INSERT INTO 审批进度 (单据编号, 步骤) VALUES (?, ?)";
const char* const kDocumentToken = "SELECT 流程 FROM 库单信息 WHERE 编号 = ?";

// These results and states are stored in 审批记录.结果 and 库单信息.状态; changing a number would change the
// meaning of rows already written.
constexpr int kApproved = 1;
constexpr int kRejected = 2;
constexpr int kStatePending = 0;
constexpr int kStateEffective = 1;
constexpr int kStateRejected = 2;

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

// The document as the approval procedures see it, read under its row lock.
struct WaitingDocument {
    QString token;
    QString flowId;
    Approver initiator;
};

// Locks the header and checks that it waits for this approver. nullopt with
// `refused` false: the database failed; with `refused` true: not waiting or
// not named.
std::optional<WaitingDocument> lockForApprover(Connection& c, const QString& docNo, const Approver& approver,
                                               bool* refused)
{
    *refused = false;
    Recordset header(&c);
    // Where the dialect has a row lock, a second approver waits here until the first one's
    // transaction ends, so the two cannot both act on the same step.
    if (!header.open(sql(kLockDocument) + c.dialect().forUpdate(), {docNo}))
        return std::nullopt;
    // The null test is needed because a null state converts to 0, which equals kStatePending and
    // would pass as waiting. A missing document is refused in the same way.
    if (header.eof() || header.field(0).isNull() || header.field(0).toInt() != kStatePending) {
        *refused = true;
        return std::nullopt;
    }
    WaitingDocument doc;
    doc.token = header.text(1);
    doc.flowId = header.text(2);
    const QString initiatorCode = header.text(3);
    Recordset employee(&c);
    if (!employee.open(sql(kEmployee), {initiatorCode}))
        return std::nullopt;
    // The initiator's department and job title come from his present employee record, not from the
    // document, so a transfer while the document waits changes which steps name him.
    doc.initiator = MakeApprover(initiatorCode, employee.text(0), employee.text(1));
    // A "#" element counts for approvers of the initiator's own department as
    // stored, none included: the desk lists the document to them the same way.
    const QString approverDepartment = approver.department == kNoDepartment ? QString() : approver.department;
    const bool sameDepartment = employee.text(0) == approverDepartment;
    if (!TokenNamesUser(doc.token, approver, sameDepartment)) {
        *refused = true;
        return std::nullopt;
    }
    return doc;
}

// The step the document waits for: its progress row, else (documents saved
// before progress was kept) the first step carrying its token; 0 when the
// flow has no such step any more.
std::optional<int> currentStep(Connection& c, const QString& docNo, const WaitingDocument& doc)
{
    Recordset rs(&c);
    if (!rs.open(sql(kProgress), {docNo}))
        return std::nullopt;
    if (!rs.eof())
        return rs.field(0).toInt();
    if (!rs.open(sql(kStepOfToken), {doc.flowId, doc.token}))
        return std::nullopt;
    return rs.eof() ? 0 : rs.field(0).toInt();
}

// Step 0 is recorded as it is when the flow no longer has a matching step.
bool record(Connection& c, const QString& docNo, int step, const QString& userCode, int result)
{
    return c.execute(sql(kRecord).arg(c.dialect().now()), {docNo, step, userCode, result});
}

} // namespace

// If a department has several bindings for the key, the one with the lowest ID counts. A binding
// whose flow is empty reads as "0", the same as no binding; only a failed query gives nullopt.
std::optional<QString> FindBoundFlow(Connection& connection, int key, const QString& department)
{
    Recordset rs(&connection);
    if (!rs.open(sql(kBoundFlow), {department, key}))
        return std::nullopt;
    const QString flow = rs.eof() ? QString() : rs.text(0);
    return flow.isEmpty() ? QStringLiteral("0") : flow;
}

namespace {

struct FlowStep {
    int id = 0;
    QString token;
};

// The initiator as final approver needs nobody. Otherwise he skips the
// steps that name him and the document waits for the first that does not.
FlowStart startOf(const std::vector<FlowStep>& steps, const Approver& initiator)
{
    // Passing true treats the document as belonging to the initiator's department, so "#" elements
    // match on his job title alone. Example for initiator 12: with steps 3 "{12$}", 5 "{20$}" and
    // 8 "{31$}" the document waits at step 5 with token "{20$}". If step 8 held "{12$}" instead,
    // the last step would name him and no approval would be needed, although step 5 names somebody
    // else.
    const FlowStart noApproval{kNoApprovalNeeded, 0};
    if (steps.empty() || TokenNamesUser(steps.back().token, initiator, true))
        return noApproval;
    for (const FlowStep& step : steps) {
        if (!TokenNamesUser(step.token, initiator, true))
            return FlowStart{step.token, step.id};
    }
    return noApproval;
}

} // namespace

// A flow without steps is not an error: it gives "admin" with step 0, so the document needs no
// approval.
std::optional<FlowStart> FindFlowApprover(Connection& connection, const QString& flowId, const Approver& initiator)
{
    Recordset rs(&connection);
    if (!rs.open(sql(kFlowSteps), {flowId}))
        return std::nullopt;
    std::vector<FlowStep> steps;
    for (; !rs.eof(); rs.moveNext())
        steps.push_back({rs.field(0).toInt(), rs.text(1)});
    return startOf(steps, initiator);
}

namespace {

// On a server the lookup answers as one text (a JSON array of [flow,
// step ID, step token] rows), which a save remembers and has the server
// compare within its transaction: one text for the whole answer makes the
// comparison exact.
const char* const kBoundFlowAnswer =
    "SELECT CAST(json_agg(json_build_array(x.流程, x.ID, x.审批员编号) ORDER BY x.ID) AS TEXT) FROM (%1) x";
// Fails (dividing by zero) when the lookup would now answer otherwise.
const char* const kBoundFlowCheck = "SELECT 1 / (CASE WHEN (%1) = ? THEN 1 ELSE 0 END)";

// The inner statement receives its row limit before it is placed in the outer one. Two
// placeholders remain, department first and then key, and the values must be bound in that order.
QString answerStatement(const Connection& connection)
{
    return sql(kBoundFlowAnswer).arg(sql(kBoundFlowSteps).arg(connection.dialect().limit(1)));
}

QString rememberedKey(int key, const QString& department)
{
    // The department goes in last, so a percent sign in its code is not taken for a marker by a
    // further arg call.
    return QStringLiteral("bound flow %1 %2").arg(key).arg(department);
}

// Each row repeats the flow, so the last one read sets the same flowId as the first. A row with a
// null step ID carries the flow alone: [["0",null,null]] gives flow "0" with no steps, hence
// "admin" and step 0. Text that is not a JSON array gives nullopt, including the empty text left
// when the query returned no row.
std::optional<BoundFlowStart> startFromAnswer(const QString& answer, const Approver& initiator)
{
    QJsonParseError error;
    const QJsonDocument rows = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !rows.isArray())
        return std::nullopt;
    BoundFlowStart found{QStringLiteral("0"), {}};
    std::vector<FlowStep> steps;
    for (const QJsonValue& value : rows.array()) {
        const QJsonArray row = value.toArray();
        found.flowId = row.at(0).toString();
        if (!row.at(1).isNull())
            steps.push_back({row.at(1).toInt(), row.at(2).toString()});
    }
    found.start = startOf(steps, initiator);
    return found;
}

} // namespace

std::optional<BoundFlowStart> FindBoundFlowStart(Connection& connection, int key, const QString& department,
                                                 const Approver& initiator)
{
    // FindBoundFlow and FindFlowApprover in one statement: a save asks both
    // every time, and on a server every statement is a round trip (and,
    // planned anew each time, cost more than the save's own writes).
    if (connection.dialect().costsRoundTrips()) {
        Statement lookup(connection, answerStatement(connection));
        QString answer;
        if (!lookup.run({department, key}, [&answer](const StatementRow& row) { answer = row.text(0); }))
            return std::nullopt;
        std::optional<BoundFlowStart> found = startFromAnswer(answer, initiator);
        if (!found) {
            // The query itself succeeded, so the connection has no error of its own for this case;
            // without this text the caller would have nothing to report.
            connection.setError(QStringLiteral("审批流程查询结果无法识别"));
            return std::nullopt;
        }
        // The raw answer is kept, not the computed start. It does not depend on the initiator, so
        // it serves a later save by another employee, and the check compares exactly this text. It
        // is kept only once it has parsed.
        connection.answers().keep(rememberedKey(key, department), answer);
        return found;
    }
    // The same lookup read row by row. Nothing is remembered on this path, so each save reads the
    // flow afresh.
    BoundFlowStart found{QStringLiteral("0"), {}};
    std::vector<FlowStep> steps;
    Recordset rs(&connection);
    if (!rs.open(sql(kBoundFlowSteps).arg(connection.dialect().limit(1)), {department, key}))
        return std::nullopt;
    for (; !rs.eof(); rs.moveNext()) {
        found.flowId = rs.text(0);
        if (!rs.field(1).isNull())
            steps.push_back({rs.field(1).toInt(), rs.text(2)});
    }
    found.start = startOf(steps, initiator);
    return found;
}

std::optional<RememberedFlowStart> RememberedBoundFlowStart(Connection& connection, int key,
                                                            const QString& department, const Approver& initiator)
{
    const std::optional<QString> answer = connection.answers().find(rememberedKey(key, department));
    if (!answer)
        return std::nullopt;
    // The start is computed again for the present initiator, because the remembered answer may
    // come from a save by someone else.
    std::optional<BoundFlowStart> found = startFromAnswer(*answer, initiator);
    if (!found)
        return std::nullopt;
    // The check repeats the lookup inside the comparison, so its values are the lookup's two
    // followed by the remembered text. A null comparison also takes the ELSE branch and fails.
    return RememberedFlowStart{*found, key, sql(kBoundFlowCheck).arg(answerStatement(connection)),
                               {department, key, *answer}};
}

namespace {

// Shared and exclusive holds must use this same number; with different ones, saves and flow writes
// would no longer exclude each other.
constexpr int kFlowKeyLockSpace = 1303;

} // namespace

bool HoldFlowKeyForDocument(Connection& connection, int key)
{
    return LockKeySharedUntilCommit(connection, kFlowKeyLockSpace, key);
}

QString FlowKeyHoldStatement()
{
    return SharedKeyLockStatement(kFlowKeyLockSpace);
}

bool HoldFlowKeysForDesign(Connection& connection, QList<int> keys)
{
    // A fixed order keeps two flow writes from deadlocking: if one took 3 then 7 and the other 7
    // then 3, each could wait for the other. Duplicates are dropped, so {7, 3, 7} locks 3 and then
    // 7. On failure the keys already locked are not released here; they stay held until the
    // transaction ends.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int key : keys)
        if (!LockKeyUntilCommit(connection, kFlowKeyLockSpace, key))
            return false;
    return true;
}

// Records the approval, then looks for the next step that does not name the initiator. Example: a
// flow has steps 5, 6 and 7, and step 6 names the initiator. Approving at 5 moves the document to
// 7 and gives APPROVE_STEP_DONE; approving at 7 finds no later step, makes it effective and gives
// APPROVE_FINAL. A failed statement gives nullopt, possibly after earlier writes.
std::optional<int> ApproveDocumentProcedure(Connection& connection, int /*docType*/, const QString& docNo,
                                            const QString& userCode, const QString& department,
                                            const QString& jobTitle)
{
    Connection& c = connection;
    const Approver approver = MakeApprover(userCode, department, jobTitle);
    bool refused = false;
    const std::optional<WaitingDocument> doc = lockForApprover(c, docNo, approver, &refused);
    if (!doc)
        return refused ? std::optional<int>(APPROVE_ALREADY_DONE) : std::nullopt;
    const std::optional<int> step = currentStep(c, docNo, *doc);
    if (!step)
        return std::nullopt;
    if (!record(c, docNo, *step, userCode, kApproved) || !c.execute(sql(kSetApprover), {userCode, docNo}))
        return std::nullopt;

    // A flow deleted while the document waited has no later step: the
    // approval of the approver it names is final.
    Recordset later(&c);
    if (*step > 0) {
        if (!later.open(sql(kLaterSteps), {doc->flowId, *step}))
            return std::nullopt;
        for (; !later.eof(); later.moveNext()) {
            const QString token = later.text(1);
            if (TokenNamesUser(token, doc->initiator, true))
                continue;  // the initiator does not approve his own document
            // The old progress row is deleted before the new one is added, so the document keeps a
            // single row; currentStep reads just the first it finds.
            if (!c.execute(sql(kSetToken), {token, docNo}) || !c.execute(sql(kDropProgress), {docNo})
                || !c.execute(sql(kAddProgress), {docNo, later.field(0).toInt()}))
                return std::nullopt;
            return APPROVE_STEP_DONE;
        }
    }
    if (!c.execute(sql(kSetState), {kStateEffective, docNo}) || !c.execute(sql(kDropProgress), {docNo}))
        return std::nullopt;
    return APPROVE_FINAL;
}

// One rejection ends the document at whatever step it waits, with no look at later steps. Unlike
// approval, it leaves 审核人 untouched.
std::optional<int> RejectDocumentProcedure(Connection& connection, const QString& docNo, const QString& userCode,
                                           const QString& department, const QString& jobTitle)
{
    Connection& c = connection;
    bool refused = false;
    const std::optional<WaitingDocument> doc =
        lockForApprover(c, docNo, MakeApprover(userCode, department, jobTitle), &refused);
    if (!doc)
        return refused ? std::optional<int>(REJECT_ALREADY_DONE) : std::nullopt;
    const std::optional<int> step = currentStep(c, docNo, *doc);
    if (!step || !record(c, docNo, *step, userCode, kRejected)
        || !c.execute(sql(kSetState), {kStateRejected, docNo}) || !c.execute(sql(kDropProgress), {docNo}))
        return std::nullopt;
    return REJECT_DONE;
}

// The procedure and parameter names must equal those passed by ApproveDocument and
// CallRejectProcedure, and their order follows the parameters of the bodies after the connection.
void RegisterAccessProcedures()
{
    RegisterProcedure(QStringLiteral("单据审批"), {"@单据类型", "@单据编号", "@员工编号", "@部门编号", "@职位名称"},
                      &ApproveDocumentProcedure);
    RegisterProcedure(QStringLiteral("单据拒批"), {"@单据编号", "@员工编号", "@部门编号", "@职位名称"},
                      &RejectDocumentProcedure);
}

int ApproveDocument(Connection& connection, int docType, const QString& docNo, const Approver& approver)
{
    const std::optional<int> result = CallProcedure(connection, QStringLiteral("单据审批"),
                                                    {{QStringLiteral("@单据类型"), docType},
                                                     {QStringLiteral("@单据编号"), docNo},
                                                     {QStringLiteral("@员工编号"), approver.code},
                                                     {QStringLiteral("@部门编号"), approver.department},
                                                     {QStringLiteral("@职位名称"), approver.jobTitle}});
    return result.value_or(APPROVE_ERROR);
}

int CallRejectProcedure(Connection& connection, const QString& docNo, const Approver& approver)
{
    const std::optional<int> result = CallProcedure(connection, QStringLiteral("单据拒批"),
                                                    {{QStringLiteral("@单据编号"), docNo},
                                                     {QStringLiteral("@员工编号"), approver.code},
                                                     {QStringLiteral("@部门编号"), approver.department},
                                                     {QStringLiteral("@职位名称"), approver.jobTitle}});
    return result.value_or(REJECT_ERROR);
}

bool DocumentFlowHasToken(Connection& connection, const QString& docNo, const QString& token)
{
    Recordset rs(&connection);
    if (!rs.open(sql(kDocumentToken), {docNo}) || rs.eof())
        return false;
    // The empty test comes first because contains finds an empty string in every text, which would
    // report the flag as present.
    return !token.isEmpty() && rs.text(0).contains(token);
}

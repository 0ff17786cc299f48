/*
 * Stores approval flows as ordered step rows in 流程控制 and guards them against changes while
 * documents wait in them. Two kinds of chain share that table: one per document type, keyed by
 * 流程类型, and one per designed flow, keyed by 新流程类型 and bound to departments and a document type in
 * 流程绑定. Saving replaces a chain whole: check for waiting documents, begin a transaction, lock,
 * check again, delete, insert. Deleting flows takes the same binding lock first. The later
 * functions read the approver tokens from the employee's side and find waiting documents that
 * nobody can approve.
 */
#include "access/FlowDesign.h"

#include <QDate>
#include <QMap>
#include <QSet>

#include <algorithm>

#include "access/ApprovalFlows.h"
#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriterLocks.h"
#include "schema/ColumnLengths.h"

namespace {

// A document with 状态 = 0 is still waiting. The two counts differ in the column: 单据类型 for a
// document type's chain, 流程类型 for a designed flow.
const char* const kWaitingOfType = "SELECT COUNT(*) FROM 库单信息 WHERE 单据类型 = ? AND 状态 = 0";
const char* const kWaitingOfFlow = "SELECT COUNT(*) FROM 库单信息 WHERE 流程类型 = ? AND 状态 = 0";
const char* const kDeleteTypeSteps = "DELETE FROM 流程控制 WHERE 流程类型 = ?";
const char* const kInsertTypeStep =
    "INSERT INTO 流程控制 (编号, 审批员名称, 审批员编号, 前审批员编号, 流程类型) VALUES (?, ?, ?, ?, ?)";
// A later step without a step before it keeps an empty text, not NULL.
const char* const kInsertTypeStepNoPrevious =
    "INSERT INTO 流程控制 (编号, 审批员名称, 审批员编号, 前审批员编号, 流程类型) VALUES (?, ?, ?, '', ?)";
// Steps are inserted in level order, so sorting by ID gives the levels back in order.
const char* const kTypeSteps = "SELECT 审批员名称, 审批员编号 FROM 流程控制 WHERE 流程类型 = ? ORDER BY ID";

// The steps of one document type, held until the transaction ends. A lock
// on the type and not on the table: a whole-table lock would wait crosswise
// with a flow designer holding the step numbers' serial row.
constexpr int kTypeStepsLockSpace = 1302;
const char* const kDeleteFlowSteps = "DELETE FROM 流程控制 WHERE 新流程类型 = ?";
const char* const kDeleteFlowBindings = "DELETE FROM 流程绑定 WHERE 流程类型 = ?";
const char* const kInsertFlowStep =
    "INSERT INTO 流程控制 (名称, 编号, 审批员名称, 审批员编号, 前审批员编号, 新流程类型) VALUES (?, ?, ?, ?, ?, ?)";
const char* const kInsertFlowStepNoPrevious =
    "INSERT INTO 流程控制 (名称, 编号, 审批员名称, 审批员编号, 前审批员编号, 新流程类型) VALUES (?, ?, ?, ?, '', ?)";
const char* const kInsertBinding = "INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, ?, ?)";
// The NULL test is needed because a NULL 流程类型 <> ? is not true in SQL, and such a binding would
// drop out of the conflict check.
const char* const kOtherBindings = "SELECT 部门编号, 单据类型 FROM 流程绑定 WHERE 流程类型 IS NULL OR 流程类型 <> ?";
// ResolveDuplicates depends on this order to tell the oldest binding from the newest.
const char* const kAllBindings = "SELECT ID, 部门编号, 单据类型 FROM 流程绑定 ORDER BY ID";
const char* const kDeleteBinding = "DELETE FROM 流程绑定 WHERE ID = ?";
const char* const kFlowSteps = "SELECT 名称, 审批员名称, 审批员编号 FROM 流程控制 WHERE 新流程类型 = ? ORDER BY ID";
const char* const kFlowBindings = "SELECT 部门编号, 单据类型 FROM 流程绑定 WHERE 流程类型 = ? ORDER BY ID";

const char* const kKeysOfFlows = "SELECT DISTINCT 单据类型 FROM 流程绑定 WHERE 单据类型 IS NOT NULL AND 流程类型 IN (%1)";

// Keeps out the document saves that would start in these flows, or in the
// flow `extraKey` is about to be bound to, until the transaction ends. The
// bindings are read under the table lock every flow write takes first.
bool HoldKeysOfFlows(Connection& c, const QStringList& flowIds, std::optional<int> extraKey)
{
    // The key about to be bound is not in the table yet, so the query cannot find it; it has to be
    // added by hand.
    QList<int> keys;
    if (extraKey)
        keys << *extraKey;
    if (!flowIds.isEmpty()) {
        Recordset rs(&c);
        // Puts one placeholder per id into the IN list: three ids give "?,?,?". An empty list
        // would give "IN ()", hence the test above.
        if (!rs.open(QString::fromUtf8(kKeysOfFlows).arg(QStringList(flowIds.size(), QStringLiteral("?")).join(u',')),
                     QVariantList(flowIds.begin(), flowIds.end())))
            return false;
        for (; !rs.eof(); rs.moveNext())
            keys << rs.field(0).toInt();
    }
    return HoldFlowKeysForDesign(c, keys);
}

const QString kConflictRaceText = QStringLiteral("其他用户刚刚修改了流程绑定,请重新保存！");

// Nothing means the count could not be read, which callers must keep apart from a count of 0.
std::optional<qint64> Count(Connection& c, const QString& sql, const QVariantList& params)
{
    Recordset rs(&c);
    if (!rs.open(sql, params) || rs.eof())
        return std::nullopt;
    return rs.field(0).toLongLong();
}

// Refused while documents wait on what is about to change; nothing when all is clear.
std::optional<WriteResult> RefuseWhileWaiting(Connection& c, const QString& sql, const QVariantList& subjects)
{
    const std::optional<qint64> waiting = Count(c, sql, subjects);
    // A failed count stops the caller as a failure; it is not taken as "no document is waiting".
    if (!waiting)
        return WriteResult::failed(c.errorText());
    if (*waiting > 0)
        return WriteResult::refused(kWaitingDocumentsText);
    return std::nullopt;
}

QString DrawStepNumber(Connection& c)
{
    // The prefix ends in the current day. InsertSteps takes an empty result as failure and stops.
    return MakeSerialNumber(c, QStringLiteral("流程控制"),
                            QStringLiteral("LCKZ") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), 3,
                            QStringLiteral("流程控制"), QStringLiteral("编号"));
}

// Inserts the filled levels in level order, each naming the step inserted
// before it. `insert` runs one row given its number and the previous one
// (nothing for the first level's box).
bool InsertSteps(Connection& c, const std::vector<FlowLevel>& levels,
                 const std::function<bool(const QString& number, const FlowLevel& level,
                                          const std::optional<QString>& previous)>& insert)
{
    // The value of `previous` depends on the level's position, not on whether it is the first one
    // stored. With levels 1 and 3 filled, level 1 gets nothing and level 3 the number of level 1.
    // With only level 2 filled, level 2 gets an empty text, because no number was drawn before it.
    // Blank levels leave no row, so levels 1 and 3 load again as levels 1 and 2.
    QString previous;
    for (size_t i = 0; i < levels.size() && i < 5; ++i) {
        // The display text alone decides whether a level is filled; the tokens are not looked at.
        if (levels[i].display.trimmed().isEmpty())
            continue;
        const QString number = DrawStepNumber(c);
        if (number.isEmpty())
            return false;
        if (!insert(number, levels[i], i == 0 ? std::nullopt : std::optional<QString>(previous)))
            return false;
        previous = number;
    }
    return true;
}

using Pair = QPair<QString, qint64>;

// The (unit, key) pairs bound more than once; `rows` lists the bindings.
QSet<Pair> DuplicatedPairs(const QList<Pair>& rows)
{
    QMap<Pair, int> counts;
    for (const Pair& pair : rows)
        ++counts[pair];
    QSet<Pair> twice;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > 1)
            twice.insert(it.key());
    return twice;
}

// The pairs that would be bound twice once the draft's bindings replace its old ones.
std::optional<QSet<Pair>> ConflictsOfDraft(Connection& c, const FlowDraft& draft)
{
    // Counts the other flows' bindings together with the draft's own, as the table would stand
    // after the save. The result can include pairs the draft does not touch, if they are already
    // bound twice elsewhere. The draft's key must be set, since it is dereferenced for each unit.
    Recordset rs(&c);
    // A new flow has no id yet; "-" takes its place, so that no numbered flow's bindings are left
    // out.
    if (!rs.open(QString::fromUtf8(kOtherBindings), {draft.flowId.isEmpty() ? QStringLiteral("-") : draft.flowId}))
        return std::nullopt;
    QList<Pair> rows;
    for (; !rs.eof(); rs.moveNext())
        rows << Pair(rs.text(0), rs.field(1).toLongLong());
    for (const QString& unit : draft.units)
        rows << Pair(unit, *draft.key);
    return DuplicatedPairs(rows);
}

// Leaves one binding of every pair bound more than once: the newest or the
// oldest. Nothing when the bindings could not be read or changed.
std::optional<QSet<Pair>> ResolveDuplicates(Connection& c, bool keepNewest, bool apply)
{
    // Works on the whole table, not just on the pairs of one flow. With `apply` false it changes
    // nothing and just reports the pairs. Example: a pair bound by IDs 7, 12 and 20 keeps 20 when
    // the newest wins and 7 when the oldest does; the other two are deleted.
    Recordset rs(&c);
    if (!rs.open(QString::fromUtf8(kAllBindings)))
        return std::nullopt;
    QMap<Pair, QList<qint64>> ids;
    for (; !rs.eof(); rs.moveNext())
        ids[Pair(rs.text(1), rs.field(2).toLongLong())] << rs.field(0).toLongLong();
    // The rows are fully collected by now, so the deletes below do not run against an open result.
    rs.close();
    QSet<Pair> twice;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        twice.insert(it.key());
        if (!apply)
            continue;
        // Read in ID order: the first is the oldest, the last the newest.
        const qint64 kept = keepNewest ? it.value().last() : it.value().first();
        for (qint64 id : it.value())
            if (id != kept && !c.execute(QString::fromUtf8(kDeleteBinding), {id}))
                return std::nullopt;
    }
    return twice;
}

} // namespace

FlowLevel BuildApproverTokens(const ApproverChoice& choice)
{
    // Builds two texts side by side: `display` for people and `tokens` for matching. "$}" closes a
    // department, employee or job title, "#}" a title limited to the document's department, "*}" a
    // permission. Department 销售部 with code 12 plus the title 经理 in the document's department gives
    // "[销售部][部门经理]" and "{12$}{经理#}". The braces let a search match a whole element: "{12$}" is
    // not found inside "{112$}".
    FlowLevel level;
    for (const ApproverChoice::Unit& unit : choice.units) {
        level.display += QStringLiteral("[") + unit.name + QStringLiteral("]");
        level.tokens += QStringLiteral("{") + unit.code + QStringLiteral("$}");
    }
    for (const ApproverChoice::JobTitle& title : choice.jobTitles) {
        if (title.inDocumentDepartment) {
            level.display += QStringLiteral("[部门") + title.name + QStringLiteral("]");
            level.tokens += QStringLiteral("{") + title.name + QStringLiteral("#}");
        } else {
            level.display += QStringLiteral("[") + title.name + QStringLiteral("]");
            level.tokens += QStringLiteral("{") + title.name + QStringLiteral("$}");
        }
    }
    for (const ApproverChoice::Unit& employee : choice.employees) {
        level.display += QStringLiteral("[") + employee.name + QStringLiteral("]");
        level.tokens += QStringLiteral("{") + employee.code + QStringLiteral("$}");
    }
    // The two permissions name no approver, yet they add to the display text, so a level holding
    // just one of them counts as filled in InsertSteps and is stored as a step.
    if (choice.mayEditPurchase) {
        level.display += QStringLiteral("[允许修改采购单]");
        level.tokens += QStringLiteral("{1*}");
    }
    if (choice.mayEditSales) {
        level.display += QStringLiteral("[允许修改销售单]");
        level.tokens += QStringLiteral("{9*}");
    }
    return level;
}

// Replaces the chain of one document type. If no level is filled, the old steps are deleted, none
// are inserted and the save still reports success, which leaves the type without steps.
WriteResult SaveDocTypeFlow(Connection& connection, int docType, const std::vector<FlowLevel>& levels,
                            const std::optional<ActingUser>& acting)
{
    // This window's messages carry no database text.
    const auto waitingRefusal = [&]() -> std::optional<WriteResult> {
        // A refusal keeps its text about waiting documents; a count that could not be read gets
        // the fixed text instead.
        std::optional<WriteResult> refusal = RefuseWhileWaiting(connection, kWaitingOfType, {docType});
        if (refusal && refusal->status != WriteResult::Refused)
            return WriteResult::failed(QStringLiteral("保存流程设置失败！"));
        return refusal;
    };
    // Answers early, before a transaction or lock is taken. The second call, under the lock, is
    // the one that decides.
    if (const std::optional<WriteResult> refusal = waitingRefusal())
        return *refusal;
    Transaction transaction(connection);
    const auto fail = [&](const QString& text) {
        transaction.rollback();
        return WriteResult::failed(text);
    };
    if (transaction.failed())
        return fail(QStringLiteral("保存流程设置失败！"));
    // A refusal is handed on with its own message; other stops are reduced to the fixed text.
    if (std::optional<WriteResult> stop = ActingUserStop(connection, acting)) {
        transaction.rollback();
        return stop->status == WriteResult::Refused ? *stop : WriteResult::failed(QStringLiteral("保存流程设置失败！"));
    }
    // Two administrators saving a type's steps one after the other: otherwise
    // each deletes the old chain and both new chains stay.
    if (!LockKeyUntilCommit(connection, kTypeStepsLockSpace, docType))
        return fail(QStringLiteral("更新流程信息失败！"));
    // Again under the write lock: a document may have been saved meanwhile.
    if (const std::optional<WriteResult> refusal = waitingRefusal()) {
        transaction.rollback();
        return *refusal;
    }
    if (!connection.execute(QString::fromUtf8(kDeleteTypeSteps), {docType}))
        return fail(QStringLiteral("更新流程信息失败！"));
    const bool inserted = InsertSteps(connection, levels,
                                      [&](const QString& number, const FlowLevel& level, const std::optional<QString>& previous) {
                                          // Three cases: no value is stored as NULL (first level),
                                          // an empty text goes through the statement with the
                                          // literal '', and a number is bound as it is.
                                          if (previous && previous->isEmpty())
                                              return connection.execute(QString::fromUtf8(kInsertTypeStepNoPrevious),
                                                                        {number, level.display, level.tokens, docType});
                                          return connection.execute(QString::fromUtf8(kInsertTypeStep),
                                                                    {number, level.display, level.tokens,
                                                                     previous ? QVariant(*previous) : QVariant(), docType});
                                      });
    if (!inserted)
        return fail(QStringLiteral("保存流程设置失败！"));
    if (!transaction.commit())
        return WriteResult::failed(QStringLiteral("保存事务失败."));
    return WriteResult::done(kFlowSavedText);
}

std::vector<FlowLevel> LoadDocTypeFlow(Connection& connection, int docType)
{
    // A failed read and a type without steps both give an empty list. Reading stops after five
    // levels, the number InsertSteps stores at most.
    std::vector<FlowLevel> levels;
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kTypeSteps), {docType}))
        return levels;
    for (; !rs.eof() && levels.size() < 5; rs.moveNext())
        levels.push_back({rs.text(0), rs.text(1)});
    return levels;
}

// Saves a new or edited flow with its steps and bindings. An empty draft.flowId means a new flow,
// and the number drawn for it is written back into the draft. `ask` is called at most once, and
// only if conflicts are found before the transaction; its answer later decides which of two
// bindings survives.
WriteResult SaveApprovalFlow(Connection& connection, FlowDraft& draft, const std::function<FlowConflictAnswer()>& ask,
                             const std::optional<ActingUser>& acting)
{
    // This check comes first because draft.key is dereferenced further down without another test.
    if (!draft.key)
        return WriteResult::refused(QStringLiteral("请选择发起的单据类型！"));
    if (draft.units.isEmpty())
        return WriteResult::refused(QStringLiteral("请选择绑定到哪些部门！"));
    if (const std::optional<QString> tooLong =
            TooLongText(QStringLiteral("流程控制"), {{QStringLiteral("名称"), draft.name, QStringLiteral("流程名称")}}))
        return WriteResult::refused(*tooLong);
    // A flow some document is waiting in keeps its steps: the document's
    // progress points at them.
    if (!draft.flowId.isEmpty())
        if (const std::optional<WriteResult> refusal = RefuseWhileWaiting(connection, kWaitingOfFlow, {draft.flowId}))
            return *refusal;
    // The question comes before the transaction, so no lock is held while
    // the administrator thinks.
    const std::optional<QSet<Pair>> conflicts = ConflictsOfDraft(connection, draft);
    if (!conflicts)
        return WriteResult::failed(connection.errorText());
    // Stays empty when no question was asked. The code after the inserts uses that to tell "no
    // conflict was seen" from a choice that was made.
    std::optional<FlowConflictAnswer> answer;
    if (!conflicts->isEmpty()) {
        answer = ask();
        if (*answer == FlowConflictAnswer::Cancel)
            return WriteResult::refused(QString());
    }

    Transaction transaction(connection);
    const auto fail = [&](const QString& text) {
        // Read before the rollback, which runs on the same connection and could replace the error
        // text.
        const QString error = connection.errorText();
        transaction.rollback();
        return WriteResult::failed(text + QStringLiteral("\r\n") + error);
    };
    if (transaction.failed())
        return fail(QStringLiteral("保存流程设置失败！"));
    if (std::optional<WriteResult> stop = ActingUserStop(connection, acting)) {
        if (stop->status == WriteResult::Refused) {
            transaction.rollback();
            return *stop;
        }
        return fail(QStringLiteral("保存流程设置失败！"));
    }
    // Two designers one after the other, so no pair is left bound twice.
    if (!LockTableUntilCommit(connection, QStringLiteral("流程绑定")))
        return fail(QStringLiteral("保存流程设置失败！"));
    const bool editing = !draft.flowId.isEmpty();
    // Covers the document type the flow is bound to now as well as the one it will get. A flow
    // moved from type 3 to type 5 holds both, so no document can start under the old or the new
    // binding while the steps are exchanged.
    if (!HoldKeysOfFlows(connection, editing ? QStringList{draft.flowId} : QStringList(), draft.key))
        return fail(QStringLiteral("保存流程设置失败！"));
    // Repeats the check made before the transaction, because a document may have entered the flow
    // while the question was open. It has to follow the hold above, or one could still slip in
    // after the count.
    if (editing)
        if (const std::optional<WriteResult> refusal = RefuseWhileWaiting(connection, kWaitingOfFlow, {draft.flowId})) {
            transaction.rollback();
            return *refusal;
        }
    WriteSystemLog(connection, (editing ? QStringLiteral("修改流程:") : QStringLiteral("添加新流程:")) + draft.name);
    if (editing) {
        // The flow keeps its id while its rows are replaced, so documents stored with that id
        // still refer to it.
        if (!connection.execute(QString::fromUtf8(kDeleteFlowSteps), {draft.flowId}))
            return fail(QStringLiteral("更新流程信息失败！"));
        if (!connection.execute(QString::fromUtf8(kDeleteFlowBindings), {draft.flowId}))
            return fail(QStringLiteral("更新绑定信息失败！"));
    } else {
        // The same number goes under two column names: 新流程类型 in 流程控制 and 流程类型 in 流程绑定. In 流程控制,
        // 流程类型 means the document type of the other kind of chain.
        draft.flowId = MakeSerialNumber(connection, QStringLiteral("新流程类型"),
                                        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), 3,
                                        QStringLiteral("流程控制"), QStringLiteral("新流程类型"));
        if (draft.flowId.isEmpty())
            return fail(QStringLiteral("保存流程设置失败！"));
    }
    const bool inserted = InsertSteps(
        connection, draft.levels,
        [&](const QString& number, const FlowLevel& level, const std::optional<QString>& previous) {
            // Same three cases as for a document type's steps: NULL, empty text or the number of
            // the step before.
            if (previous && previous->isEmpty())
                return connection.execute(QString::fromUtf8(kInsertFlowStepNoPrevious),
                                          {draft.name, number, level.display, level.tokens, draft.flowId});
            return connection.execute(QString::fromUtf8(kInsertFlowStep),
                                      {draft.name, number, level.display, level.tokens,
                                       previous ? QVariant(*previous) : QVariant(), draft.flowId});
        });
    if (!inserted)
        return fail(QStringLiteral("保存流程设置失败！"));
    // The new bindings must be in the table before duplicates are resolved: stored last, they are
    // the newest of their pairs, which is how "new" and "old" are told apart below.
    for (const QString& unit : draft.units)
        if (!connection.execute(QString::fromUtf8(kInsertBinding), {draft.flowId, unit, *draft.key}))
            return fail(QStringLiteral("保存绑定设置失败！"));
    // With UseNew the draft's binding survives and the other flow loses the pair; otherwise the
    // oldest binding stays and the draft's goes. Without an answer the value has no effect, since
    // nothing is then applied and the pairs are just reported.
    const bool keepNewest = !answer || *answer == FlowConflictAnswer::UseNew;
    const std::optional<QSet<Pair>> twice = ResolveDuplicates(connection, keepNewest, answer.has_value());
    if (!twice)
        return fail(QStringLiteral("处理冲突配置失败！"));
    // Someone bound one of these pairs after the question was (not) asked.
    if (!answer && !twice->isEmpty()) {
        // The administrator was never asked about this pair, so the whole save is undone rather
        // than one side being chosen; saving again brings up the question.
        transaction.rollback();
        return WriteResult::refused(kConflictRaceText);
    }
    if (!transaction.commit())
        return WriteResult::failed(QStringLiteral("保存事务失败.\r\n") + connection.errorText());
    return WriteResult::done(kFlowSavedText);
}

StoredFlow LoadApprovalFlow(Connection& connection, const QString& flowId)
{
    // The two reads are independent: if one fails, its part of the result stays empty and the
    // other is still filled.
    StoredFlow flow;
    Recordset rs(&connection);
    if (rs.open(QString::fromUtf8(kFlowSteps), {flowId})) {
        // The name is repeated on each step row, so the first row is enough. It is read without
        // moving on, and the loop below still takes that row as the first level.
        if (!rs.eof())
            flow.name = rs.text(0);
        for (; !rs.eof() && flow.levels.size() < 5; rs.moveNext())
            flow.levels.push_back({rs.text(1), rs.text(2)});
    }
    if (rs.open(QString::fromUtf8(kFlowBindings), {flowId})) {
        // A save writes one document type to all bindings of a flow, so the first binding supplies
        // it.
        if (!rs.eof() && !rs.field(1).isNull())
            flow.key = rs.field(1).toInt();
        for (; !rs.eof(); rs.moveNext())
            flow.units << rs.text(0);
    }
    return flow;
}

std::vector<QStringList> FlowDeleteBatches(const QStringList& flowIds)
{
    // Splits the ids so that one IN list never holds more than kFlowDeleteBatch placeholders. The
    // order is kept and the last batch may be shorter: five ids in batches of two would give 2, 2
    // and 1. An empty list gives no batch at all.
    std::vector<QStringList> batches;
    for (qsizetype i = 0; i < flowIds.size(); i += kFlowDeleteBatch)
        batches.push_back(flowIds.mid(i, kFlowDeleteBatch));
    return batches;
}

WriteResult DeleteFlows(Connection& connection, const QStringList& flowIds, const QStringList& names,
                        const std::optional<ActingUser>& acting)
{
    // Returns before a transaction is begun; the window treats this result as nothing to report.
    if (flowIds.isEmpty())
        return WriteResult::empty();
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // A document waiting in a deleted flow would find no later step and
        // be approved by whoever holds the step it waits at: refused as an
        // edit is, under the lock the designer's save takes.
        if (!LockTableUntilCommit(connection, QStringLiteral("流程绑定")))
            return WriteResult::failed(connection.errorText());
        // Waiting documents are collected over all batches before the first delete, so the refusal
        // can name all the flows concerned and is given while the rows are still untouched.
        QStringList waitedIn;
        for (const QStringList& batch : FlowDeleteBatches(flowIds)) {
            // The hold comes before the count, so that no document can start in one of these flows
            // between the count and the delete.
            if (!HoldKeysOfFlows(connection, batch, std::nullopt))
                return WriteResult::failed(connection.errorText());
            const QString waitingInBatch =
                QStringLiteral("SELECT DISTINCT 流程类型 FROM 库单信息 WHERE 状态 = 0 AND 流程类型 IN (%1)")
                    .arg(QStringList(batch.size(), QStringLiteral("?")).join(u','));
            Recordset rs(&connection);
            if (!rs.open(waitingInBatch, QVariantList(batch.begin(), batch.end())))
                return WriteResult::failed(connection.errorText());
            for (; !rs.eof(); rs.moveNext())
                waitedIn << rs.text(0);
        }
        if (!waitedIn.isEmpty()) {
            QStringList named;
            // Goes through the caller's list, not the query result, so the names come in the
            // caller's order. names.value(i) gives an empty text if `names` is shorter than
            // `flowIds`.
            for (qsizetype i = 0; i < flowIds.size(); ++i)
                if (waitedIn.contains(flowIds[i]))
                    named << QStringLiteral("“") + names.value(i) + QStringLiteral("”");
            return WriteResult::refused(QStringLiteral("流程") + named.join(QStringLiteral("、"))
                                        + QStringLiteral("存在未审核单据,暂时不能删除流程!"));
        }
        for (const QString& name : names)
            WriteSystemLog(connection, QStringLiteral("删除流程:") + name);
        for (const QStringList& batch : FlowDeleteBatches(flowIds)) {
            const QString marks = QStringList(batch.size(), QStringLiteral("?")).join(u',');
            QVariantList values;
            for (const QString& id : batch)
                values << id;
            // The same ids are matched against a different column in each table. The bindings are
            // not touched if deleting the steps fails.
            if (!connection.execute(QStringLiteral("DELETE FROM 流程控制 WHERE 新流程类型 IN (%1)").arg(marks), values)
                || !connection.execute(QStringLiteral("DELETE FROM 流程绑定 WHERE 流程类型 IN (%1)").arg(marks), values))
                return WriteResult::failed(connection.errorText());
        }
        return WriteResult::done();
    });
}

std::optional<std::vector<FlowNamingEmployee>> FlowsNamingEmployee(Connection& connection, const QString& code)
{
    // A token names an employee by the element "{code$}".
    const QString sql = QStringLiteral("SELECT c.新流程类型, MIN(c.名称), (SELECT COUNT(*) FROM 库单信息 d "
                                       "WHERE d.流程类型 = c.新流程类型 AND d.状态 = 0) FROM 流程控制 c "
                                       "WHERE c.新流程类型 IS NOT NULL AND %1 > 0 GROUP BY c.新流程类型 "
                                       "ORDER BY c.新流程类型")
                            .arg(connection.dialect().position(QStringLiteral("c.审批员编号"), QStringLiteral("?")));
    Recordset rs(&connection);
    // The search includes braces and "$", so code 12 does not match a step naming 112. Nothing is
    // returned on a failed read, an empty list when no flow names the code.
    if (!rs.open(sql, {u'{' + code + QStringLiteral("$}")}))
        return std::nullopt;
    std::vector<FlowNamingEmployee> flows;
    for (; !rs.eof(); rs.moveNext())
        flows.push_back({rs.text(1), rs.field(2).toLongLong()});
    return flows;
}

QString EmployeeInFlowsText(const std::vector<FlowNamingEmployee>& flows)
{
    QStringList named;
    for (const FlowNamingEmployee& flow : flows)
        named << QStringLiteral("“%1”(%2张单据等待审批)").arg(flow.name).arg(flow.waiting);
    return QStringLiteral("该员工是审批流程") + named.join(QStringLiteral("、"))
        + QStringLiteral("中的审批人,删除后他审批的步骤将无人能审批,不能删除！"
                         "请先审完等待审批的单据,再在流程设计中换掉该员工。");
}

std::optional<qint64> DocumentsWaitingForEmployee(Connection& connection, const QString& code)
{
    // Searches the document's own 流程 text, which holds its current step, and not the steps of its
    // flow. A document waiting at another step is therefore not counted, even if this employee
    // comes later in the chain.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 状态 = 0 AND %1 > 0")
                            .arg(connection.dialect().position(QStringLiteral("流程"), QStringLiteral("?")));
    return Count(connection, sql, {u'{' + code + QStringLiteral("$}")});
}

QString EmployeeAwaitedText(qint64 documents)
{
    return QStringLiteral("有%1张单据正等待该员工审批,删除后这些单据将无人能审批,不能删除！"
                          "请先审完或删除这些单据。")
        .arg(documents);
}

namespace {

// One row per current step and initiator's department of the waiting
// documents: the verdict is the same for all documents of a row.
const char* const kWaitingSteps =
    "SELECT COALESCE(d.流程类型, ''), COALESCE(d.流程, ''), COALESCE(e.上级, ''), COUNT(*), "
    "(SELECT MIN(c.名称) FROM 流程控制 c WHERE c.新流程类型 = d.流程类型) "
    "FROM 库单信息 d LEFT JOIN 员工信息 e ON e.编号 = d.经手人 WHERE d.状态 = 0 "
    "GROUP BY d.流程类型, d.流程, e.上级 ORDER BY 1, 2, 3";
// Employees who may not log in cannot approve, so they are left out. Blocking a login can thus
// leave a document without an approver.
const char* const kPossibleApprovers = "SELECT 编号, 上级, 职位 FROM 员工信息 WHERE 允许登录 = 1";

QString groupKey(const UnapprovableDocuments& g)
{
    // The line breaks keep neighbouring parts apart: "1" and "23" would otherwise give the same
    // key as "12" and "3". The count is left out, so a group that merely grows keeps its key.
    return g.flowId + u'\n' + g.token + u'\n' + g.initiatorDepartment;
}

} // namespace

std::optional<std::vector<UnapprovableDocuments>> DocumentsWaitingForNobody(Connection& connection)
{
    // Reads the possible approvers once, then tests each group of waiting documents against them
    // and keeps the groups no one matches. Nothing is returned if either read fails, so that a
    // failure is not mistaken for "everything can be approved".
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kPossibleApprovers)))
        return std::nullopt;
    // The department is kept beside the approver because it is compared with the initiator's
    // department for each group.
    struct Candidate {
        Approver approver;
        QString department;
    };
    std::vector<Candidate> candidates;
    for (; !rs.eof(); rs.moveNext())
        candidates.push_back({MakeApprover(rs.text(0), rs.text(1), rs.text(2)), rs.text(1)});
    if (!rs.open(QString::fromUtf8(kWaitingSteps)))
        return std::nullopt;
    std::vector<UnapprovableDocuments> groups;
    for (; !rs.eof(); rs.moveNext()) {
        // Filled by position and not in the order of the query: the flow's name is column 4 but
        // the second member.
        UnapprovableDocuments g{rs.text(0), rs.text(4), rs.text(1), rs.text(2), rs.field(3).toLongLong()};
        const bool someone = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            // The last argument tells whether this employee is in the initiator's department,
            // which matters for titles limited to the document's department.
            return TokenNamesUser(g.token, c.approver, c.department == g.initiatorDepartment);
        });
        if (!someone)
            groups.push_back(g);
    }
    return groups;
}

std::vector<UnapprovableDocuments> NewlyUnapprovable(const std::vector<UnapprovableDocuments>& before,
                                                     const std::vector<UnapprovableDocuments>& after)
{
    // Compares two results of DocumentsWaitingForNobody, taken before and after a change. If A was
    // there before and A and B are there after, just B is returned. A group that only gained
    // documents is not reported again, and one that has vanished is ignored.
    QSet<QString> known;
    for (const UnapprovableDocuments& g : before)
        known.insert(groupKey(g));
    std::vector<UnapprovableDocuments> added;
    for (const UnapprovableDocuments& g : after)
        if (!known.contains(groupKey(g)))
            added.push_back(g);
    return added;
}

QString WaitingForNobodyText(const std::vector<UnapprovableDocuments>& groups)
{
    // An empty text means there is nothing to warn about.
    if (groups.empty())
        return {};
    // The map sums by name but iterates in key order, so `order` remembers the sequence in which
    // names first appear. Groups of 2 for 请假, 1 for 报销 and 3 for 请假 give a total of 6, listed as
    // 请假 with 5 and then 报销 with 1.
    QMap<QString, qint64> perFlow;
    QStringList order;
    qint64 total = 0;
    for (const UnapprovableDocuments& g : groups) {
        // Falls back to the id when the flow has no name. Flows that share a name are added
        // together under it.
        const QString name = g.flowName.isEmpty() ? g.flowId : g.flowName;
        if (!perFlow.contains(name))
            order << name;
        perFlow[name] += g.count;
        total += g.count;
    }
    QStringList named;
    for (const QString& name : order)
        named << QStringLiteral("“%1”%2张").arg(name).arg(perFlow.value(name));
    return QStringLiteral("注意:%1张等待审批的单据(流程%2)现在无人能审批。"
                          "请重新允许相关员工登录或调回原部门,或审完、删除这些单据。")
        .arg(total)
        .arg(named.join(QStringLiteral("、")));
}

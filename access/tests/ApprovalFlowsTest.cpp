/*
 * Tests approval flows on each database backend: which step a new document waits for, how
 * approvals and rejections move it on, and what is left after a rollback or an error. The fixture
 * creates the schema and the employees of kPeople; addFlow then stores the steps of a flow and
 * startDocument a document waiting for the first that applies. The tests act through the approve
 * and reject calls and read the outcome back from the tables. A derived fixture adds scripted
 * message boxes to test the rejection with its dialogs.
 */
#include "access/ApprovalFlows.h"
#include "access/RejectDocument.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Records.h"
#include "platform/db/Recordset.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TestDatabase.h"
#include "schema/Schema.h"

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// code, department, job title
struct Person {
    // Also used as the employee's name when the row is inserted.
    const char* code;
    // Written to both 上级 and 部门; empty for an employee without a department.
    const char* department;
    const char* jobTitle;
};
// clang-format off
const Person kPeople[] = {
    {"1000001", "30001", "部门经理"},
    {"1000002", "30001", "会计"},
    {"1000003", "30002", "部门经理"},
    {"1000004", "30002", "总经理"},
    {"1000005", "",      ""},
    {"1000006", "30001", "出纳"},
    {"1000007", "",      "出纳"},
};
// clang-format on

Approver approverNo(int person)
{
    // People are numbered from 1, so person 2 is kPeople[1] with the code 1000002. There is no
    // person 0.
    const Person& p = kPeople[person - 1];
    return MakeApprover(utf8(p.code), utf8(p.department), utf8(p.jobTitle));
}

// The flow whose steps startDocument looks up, so addFlow must store them under this number.
const QString kFlow = QStringLiteral("20261217001");

} // namespace

class ApprovalFlowsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function. Without this
        // check the code below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterAccessProcedures();
        QString error;
        // A fatal failure here ends SetUp, and googletest then does not run the test body.
        ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
        for (const Person& p : kPeople)
            exec("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 职位) VALUES (?, ?, ?, ?, ?)",
                 {utf8(p.code), utf8(p.code), utf8(p.department), utf8(p.department), utf8(p.jobTitle)});
    }

    // Returns void because ASSERT_TRUE can only be used in such a function. A failure is recorded
    // but leaves just this helper; the calling test goes on.
    void exec(const char* sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(conn.execute(QString::fromUtf8(sql), params)) << sql << ": " << conn.errorText().toStdString();
    }

    // The steps are inserted one by one, so their IDs follow the order of the list, which is the
    // order of approval.
    void addFlow(const QString& flowId, const std::vector<const char*>& steps)
    {
        for (const char* token : steps)
            exec("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('流程', ?, ?)", {utf8(token), flowId});
    }

    // What a save of a document by `initiator` writes when the flow asks for approval.
    QString startDocument(const QString& docNo, int initiator)
    {
        const std::optional<FlowStart> start = FindFlowApprover(conn, kFlow, approverNo(initiator));
        EXPECT_TRUE(start.has_value());
        // If no approval is needed no document is written, and the token returned is "admin". A
        // failed lookup gives an empty text after the failed expectation.
        if (!start || !start->needsApproval())
            return start ? start->token : QString();
        // The document starts in state 0, waiting. 流程 holds the token of the step it waits for,
        // and 流程类型 the flow it belongs to.
        exec("INSERT INTO 库单信息 (编号, 经手人, 单据类型, 状态, 流程, 流程类型, 方式) VALUES (?, ?, 7, 0, ?, ?, '采购入库')",
             {docNo, utf8(kPeople[initiator - 1].code), start->token, kFlow});
        // The ID tells which step is meant even when two steps of a flow have the same token text.
        exec("INSERT INTO 审批进度 (单据编号, 步骤) VALUES (?, ?)", {docNo, start->step});
        return start->token;
    }

    // An absent document gives -1, so it cannot be mistaken for a waiting one, whose state is 0.
    int state(const QString& docNo)
    {
        const QStringList s = QueryColumn(conn, QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {docNo});
        return s.isEmpty() ? -1 : s[0].toInt();
    }
};

TEST_P(ApprovalFlowsTest, BoundFlowByDepartmentAndKey)
{
    // Three bindings in one department that differ in document type, so a lookup by department
    // alone could not give all three answers.
    exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('20261217001', '30001', 7)");
    exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('20261217002', '30001', 5)");
    exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('20261217003', '30001', 6)");
    EXPECT_EQ(FindBoundFlow(conn, 7, QStringLiteral("30001")), QStringLiteral("20261217001"));
    // Other receipts look up by operation method: two methods, two flows.
    EXPECT_EQ(FindBoundFlow(conn, 5, QStringLiteral("30001")), QStringLiteral("20261217002"));
    EXPECT_EQ(FindBoundFlow(conn, 6, QStringLiteral("30001")), QStringLiteral("20261217003"));
    // Another department, or none, is answered with "0": the lookup ran and found no binding,
    // which differs from a failed lookup.
    EXPECT_EQ(FindBoundFlow(conn, 7, QStringLiteral("30002")), QStringLiteral("0"));
    EXPECT_EQ(FindBoundFlow(conn, 7, QString()), QStringLiteral("0"));
    // Flow "0" has no steps, so nobody has to approve.
    EXPECT_EQ(FindFlowApprover(conn, QStringLiteral("0"), approverNo(2))->token, QStringLiteral("admin"));
}

// A lookup that fails must give nothing. If it gave "admin" instead, a broken query would let
// documents take effect without approval.
TEST_P(ApprovalFlowsTest, LookupThatCannotRunIsAFailureNotAdmin)
{
    exec("DROP TABLE 流程绑定");
    EXPECT_FALSE(FindBoundFlow(conn, 7, QStringLiteral("30001")).has_value());
    EXPECT_FALSE(FindBoundFlowStart(conn, 7, QStringLiteral("30001"), approverNo(2)).has_value());
    // The view goes first, because a database may refuse to drop a table that a view still reads.
    exec("DROP VIEW 待办工作");
    exec("DROP TABLE 流程控制");
    EXPECT_FALSE(FindFlowApprover(conn, kFlow, approverNo(2)).has_value());
}

// The cases show three outcomes. An initiator whom no step names waits for step 1; one named by
// the first of several steps starts at step 2; one named by the last step needs no approval at
// all. He can be named by code, department or title, and a "#" token by title within his own
// department.
TEST_P(ApprovalFlowsTest, StartingStepOfANewDocument)
{
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        // Number of the person in kPeople, counted from 1.
        int initiator;
        const char* token;  // "admin": effective at once
        int stepIndex;      // 1-based step the document waits for
    };
    const Case cases[] = {
        {"not named", {"{1000001$}{1*}", "{1000003$}"}, 2, "{1000001$}{1*}", 1},
        {"named by the last step", {"{1000001$}", "{1000002$}"}, 2, "admin", 0},
        {"one step naming him", {"{会计$}"}, 2, "admin", 0},
        {"named by the first step", {"{1000002$}", "{1000001$}", "{1000003$}"}, 2, "{1000001$}", 2},
        {"named through his department", {"{30001$}", "{1000003$}"}, 2, "{1000003$}", 2},
        {"named as title in his department", {"{会计#}", "{1000003$}"}, 2, "{1000003$}", 2},
        {"without department or title", {"{$未分配$}{$无职位$}", "{1000003$}"}, 5, "{$未分配$}{$无职位$}", 1},
        {"only his code names him", {"{1000005$}", "{1000003$}"}, 5, "{1000003$}", 2},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM 流程控制");
        addFlow(kFlow, c.steps);
        // The IDs are read back because, after the deletes of earlier cases, they need not start
        // at 1.
        const QStringList ids = QueryColumn(conn, QStringLiteral("SELECT ID FROM 流程控制 ORDER BY ID"));
        const std::optional<FlowStart> start = FindFlowApprover(conn, kFlow, approverNo(c.initiator));
        // Ends the test at once, since the lines below dereference the result.
        ASSERT_TRUE(start.has_value()) << c.name;
        EXPECT_EQ(start->token, utf8(c.token)) << c.name;
        // A stepIndex of 2 means ids[1]. With 0 no step is awaited, and the step reported must be
        // 0 too.
        EXPECT_EQ(start->step, c.stepIndex ? ids[c.stepIndex - 1].toInt() : 0) << c.name;

        // The save's single lookup finds the same, through the binding.
        const Approver initiator = approverNo(c.initiator);
        // Several cases share the department 30001, so the binding of the case before has to go
        // first.
        exec("DELETE FROM 流程绑定");
        exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, ?, 7)", {kFlow, initiator.department});
        const std::optional<BoundFlowStart> bound = FindBoundFlowStart(conn, 7, initiator.department, initiator);
        ASSERT_TRUE(bound.has_value()) << c.name;
        EXPECT_EQ(bound->flowId, kFlow) << c.name;
        EXPECT_EQ(bound->start.token, start->token) << c.name;
        EXPECT_EQ(bound->start.step, start->step) << c.name;
    }
    // Nothing bound, or a bound flow without steps: no approval.
    for (const QString& department : {QStringLiteral("39999"), QString()}) {
        const std::optional<BoundFlowStart> none = FindBoundFlowStart(conn, 7, department, approverNo(2));
        ASSERT_TRUE(none.has_value());
        EXPECT_EQ(none->flowId, QStringLiteral("0"));
        EXPECT_FALSE(none->start.needsApproval());
    }
    // Now the binding exists but its flow has no steps.
    exec("DELETE FROM 流程控制");
    exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, ?, 7)", {kFlow, approverNo(2).department});
    const std::optional<BoundFlowStart> emptied =
        FindBoundFlowStart(conn, 7, approverNo(2).department, approverNo(2));
    ASSERT_TRUE(emptied.has_value());
    // The flow number is still reported although nothing needs approval, unlike the unbound case
    // above, which gives "0".
    EXPECT_EQ(emptied->flowId, kFlow);
    EXPECT_FALSE(emptied->start.needsApproval());
}

// Plays whole approvals from a table. An action expects 0 when a step is done and another follows,
// 3 when the call finishes the document, and 2 when it changes nothing. In "three steps", person 3
// gets 2 while step 1 waits for person 1, who then gets 0 and on a second try 2; person 3 passes
// the department step with 0, and person 4, the 总经理, finishes with 3.
TEST_P(ApprovalFlowsTest, ApprovalSequences)
{
    enum Op { Approve, Reject, DeleteFlow };
    struct Action {
        Op op;
        // Counted from 1; DeleteFlow has no person and gives 0, which is never looked up.
        int person;
        int expected;
    };
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        int initiator;
        std::vector<Action> actions;
        // 1 after the last approval, 2 when the document was voided by a rejection.
        int finalState;
    };
    // clang-format off
    const Case cases[] = {
        {"one step", {"{1000003$}"}, 2,
         {{Approve, 1, 2}, {Approve, 3, 3}, {Approve, 3, 2}}, 1},
        {"three steps by code, department and title", {"{1000001$}", "{30002$}", "{总经理$}"}, 2,
         {{Approve, 3, 2}, {Approve, 1, 0}, {Approve, 1, 2}, {Approve, 3, 0}, {Approve, 4, 3}}, 1},
        {"five steps", {"{1000001$}", "{1000003$}", "{1000004$}", "{1000006$}", "{1000005$}"}, 2,
         {{Approve, 1, 0}, {Approve, 3, 0}, {Approve, 4, 0}, {Approve, 6, 0}, {Approve, 5, 3}}, 1},
        {"initiator named in the middle", {"{1000001$}", "{1000002$}", "{1000003$}"}, 2,
         {{Approve, 1, 0}, {Approve, 2, 2}, {Approve, 3, 3}}, 1},
        {"initiator named first", {"{1000002$}", "{1000001$}", "{1000003$}"}, 2,
         {{Approve, 2, 2}, {Approve, 1, 0}, {Approve, 3, 3}}, 1},
        {"duplicate token texts", {"{1000001$}", "{1000003$}", "{1000001$}"}, 2,
         {{Approve, 3, 2}, {Approve, 1, 0}, {Approve, 3, 0}, {Approve, 1, 3}}, 1},
        {"# in and out of the initiator's department", {"{部门经理#}"}, 2,
         {{Approve, 3, 2}, {Approve, 1, 3}}, 1},
        {"# between an initiator and an approver both without a department", {"{出纳#}"}, 5,
         {{Approve, 6, 2}, {Approve, 7, 3}}, 1},
        {"approver without department or title", {"{30002$}", "{1000005$}"}, 2,
         {{Approve, 5, 2}, {Approve, 4, 0}, {Approve, 5, 3}}, 1},
        {"flow deleted while waiting", {"{1000001$}", "{1000003$}", "{1000004$}"}, 2,
         {{Approve, 1, 0}, {DeleteFlow, 0, 0}, {Approve, 4, 2}, {Approve, 3, 3}}, 1},
        {"reject voids the document", {"{1000001$}", "{1000003$}"}, 2,
         {{Reject, 3, 2}, {Approve, 1, 0}, {Reject, 1, 2}, {Reject, 3, 3}, {Approve, 3, 2}, {Reject, 3, 2}}, 2},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        exec("DELETE FROM 流程控制");
        addFlow(kFlow, c.steps);
        // Every case gets its own number, as the finished documents of earlier cases stay in the
        // table.
        const QString docNo = QStringLiteral("CGD%1").arg(++n);
        startDocument(docNo, c.initiator);
        // All cases must begin with a waiting document; one that took effect at once would make
        // the actions meaningless.
        ASSERT_EQ(state(docNo), 0) << c.name;
        int i = 0;
        for (const Action& a : c.actions) {
            ++i;
            if (a.op == DeleteFlow) {
                // The document already waits for 1000003 at this point. Person 4 is still turned
                // away, and the approval of person 3 becomes the final one, because no later step
                // exists any more.
                exec("DELETE FROM 流程控制");
                continue;
            }
            const int got = a.op == Approve ? ApproveDocument(conn, 7, docNo, approverNo(a.person))
                                            : CallRejectProcedure(conn, docNo, approverNo(a.person));
            EXPECT_EQ(got, a.expected) << c.name << ", action " << i;
            // The to-do view lists exactly the waiting documents, with their current token.
            const QStringList waiting = QueryColumn(conn, QStringLiteral("SELECT 单据编号 FROM 待办工作 ORDER BY 单据编号"));
            // Taken from the documents themselves, as an independent measure for the view: it must
            // also have dropped those finished by this or an earlier case.
            const QStringList pending =
                QueryColumn(conn, QStringLiteral("SELECT 编号 FROM 库单信息 WHERE 状态 = 0 ORDER BY 编号"));
            EXPECT_EQ(waiting, pending) << c.name << ", action " << i;
        }
        EXPECT_EQ(state(docNo), c.finalState) << c.name;
        // The progress row has to disappear both after a final approval and after a rejection.
        EXPECT_TRUE(QueryColumn(conn, QStringLiteral("SELECT 步骤 FROM 审批进度 WHERE 单据编号 = ?"), {docNo}).isEmpty())
            << c.name;
    }
}

// The document itself keeps just the latest approver and the token it waits for, while 审批记录 gains
// a row for each approval. After two approvals 审核人 is 1000003, but both people are on record with
// the result 1.
TEST_P(ApprovalFlowsTest, ApprovalsAreRecordedWithTheApprover)
{
    addFlow(kFlow, {"{1000001$}", "{1000003$}"});
    startDocument(QStringLiteral("CGD1"), 2);
    ASSERT_EQ(ApproveDocument(conn, 7, QStringLiteral("CGD1"), approverNo(1)), APPROVE_STEP_DONE);
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 流程 FROM 库单信息")), QStringList{QStringLiteral("{1000003$}")});
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 审核人 FROM 库单信息")), QStringList{QStringLiteral("1000001")});
    ASSERT_EQ(ApproveDocument(conn, 7, QStringLiteral("CGD1"), approverNo(3)), APPROVE_FINAL);
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 审核人 FROM 库单信息")), QStringList{QStringLiteral("1000003")});
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 员工编号 || ':' || 结果 FROM 审批记录 ORDER BY ID")),
              QStringList({QStringLiteral("1000001:1"), QStringLiteral("1000003:1")}));
}

// ApproveDocument runs inside a transaction opened by its caller. It reports the step as done, yet
// after the rollback the document waits for the first token again and no approval is recorded.
TEST_P(ApprovalFlowsTest, StepRollsBackWithTheCallersTransaction)
{
    addFlow(kFlow, {"{1000001$}", "{1000003$}"});
    startDocument(QStringLiteral("CGD1"), 2);
    ASSERT_TRUE(conn.beginTrans());
    EXPECT_EQ(ApproveDocument(conn, 7, QStringLiteral("CGD1"), approverNo(1)), APPROVE_STEP_DONE);
    ASSERT_TRUE(conn.rollbackTrans());
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 流程 FROM 库单信息")), QStringList{QStringLiteral("{1000001$}")});
    EXPECT_TRUE(QueryColumn(conn, QStringLiteral("SELECT ID FROM 审批记录")).isEmpty());
}

TEST_P(ApprovalFlowsTest, CallsThatCannotRunGiveError)
{
    addFlow(kFlow, {"{1000001$}"});
    startDocument(QStringLiteral("CGD1"), 2);
    // Takes away the table the approvals are recorded in while the document still exists, so the
    // calls break although the approver is the right one.
    exec("DROP TABLE 审批记录");
    EXPECT_EQ(ApproveDocument(conn, 7, QStringLiteral("CGD1"), approverNo(1)), APPROVE_ERROR);
    EXPECT_EQ(CallRejectProcedure(conn, QStringLiteral("CGD1"), approverNo(1)), REJECT_ERROR);
    // A failed call must leave the document waiting, not half approved or voided.
    EXPECT_EQ(state(QStringLiteral("CGD1")), 0);
    // A closed connection has to give the same error codes as a failing statement.
    conn.close();
    EXPECT_EQ(ApproveDocument(conn, 7, QStringLiteral("CGD1"), approverNo(1)), APPROVE_ERROR);
    EXPECT_EQ(CallRejectProcedure(conn, QStringLiteral("CGD1"), approverNo(1)), REJECT_ERROR);
}

TEST_P(ApprovalFlowsTest, DocumentFlowHasTokenReadsTheWaitingStep)
{
    // One step may carry several tokens, and each of them has to be found on its own.
    addFlow(kFlow, {"{1000001$}{1*}{9*}", "{1000003$}"});
    startDocument(QStringLiteral("CGD1"), 2);
    // Not waiting and without a flow text. Together with CGD9, which does not exist, it covers the
    // cases where the answer must be no.
    exec("INSERT INTO 库单信息 (编号, 状态) VALUES ('CGD2', 1)");
    EXPECT_TRUE(DocumentFlowHasToken(conn, QStringLiteral("CGD1"), QStringLiteral("{1*}")));
    EXPECT_TRUE(DocumentFlowHasToken(conn, QStringLiteral("CGD1"), QStringLiteral("{9*}")));
    EXPECT_FALSE(DocumentFlowHasToken(conn, QStringLiteral("CGD2"), QStringLiteral("{1*}")));
    EXPECT_FALSE(DocumentFlowHasToken(conn, QStringLiteral("CGD9"), QStringLiteral("{1*}")));
    ASSERT_EQ(ApproveDocument(conn, 7, QStringLiteral("CGD1"), approverNo(1)), APPROVE_STEP_DONE);
    // The approval moved the document on to "{1000003$}", so the tokens of the first step no
    // longer count.
    EXPECT_FALSE(DocumentFlowHasToken(conn, QStringLiteral("CGD1"), QStringLiteral("{1*}")));
}

// Parameterized tests run only when instantiated; this line supplies the backends for the whole
// suite.
SK_INSTANTIATE_BACKENDS(ApprovalFlowsTest);

// Inherits the schema, the employees and the helpers, but not the tests of the base fixture, and
// needs its own instantiation at the end.
class RejectDocumentTest : public ApprovalFlowsTest {
protected:
    // Builds the record of a logged-in user from the same 1-based numbers as approverNo. The names
    // stay empty; the code, department and title are filled.
    UserRecord user(int person)
    {
        UserRecord u;
        u.用户 = {utf8(kPeople[person - 1].code), QString()};
        u.部门 = {utf8(kPeople[person - 1].department), QString()};
        u.职位 = utf8(kPeople[person - 1].jobTitle);
        return u;
    }
    // Takes the place of real dialogs, so that nothing waits for a click, and keeps the texts
    // shown for the checks.
    ScriptedMessageBoxes boxes;
};

TEST_P(RejectDocumentTest, AsksThenTellsTheOutcome)
{
    addFlow(kFlow, {"{1000005$}"});
    startDocument(QStringLiteral("CGD1"), 2);
    // Answers just the first question with No; no answer is set for the later calls, and they go
    // through.
    boxes.answer(MessageBoxService::No);
    // 0 means that the user backed out: the question is the only text shown and the document goes
    // on waiting.
    EXPECT_EQ(RejectDocument(conn, user(5), QStringLiteral("CGD1")), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("拒批后单据将被作废，是否继续？")});
    EXPECT_EQ(state(QStringLiteral("CGD1")), 0);

    // A user without department and title is passed with the literals and still found by his code.
    EXPECT_EQ(RejectDocument(conn, user(5), QStringLiteral("CGD1")), REJECT_DONE);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("拒批成功，单据已作废！"));
    EXPECT_EQ(state(QStringLiteral("CGD1")), 2);
    // The document is now in state 2, so a second rejection changes nothing and says so.
    EXPECT_EQ(RejectDocument(conn, user(5), QStringLiteral("CGD1")), REJECT_ALREADY_DONE);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("该单据已被处理，无需再审！"));
    conn.close();
    EXPECT_EQ(RejectDocument(conn, user(5), QStringLiteral("CGD1")), REJECT_ERROR);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("单据拒批出错！请联系管理员"));
    // Even when the rejection fails, no transaction may be left open on the connection.
    EXPECT_EQ(conn.transactionDepth(), 0);
}

SK_INSTANTIATE_BACKENDS(RejectDocumentTest);

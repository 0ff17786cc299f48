#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "core/RightCheck.h"
#include "core/WriteResult.h"

class Connection;

// One level box of a flow window: what it shows and the approver token
// text it carries. A level whose display text is blank is not saved.
struct FlowLevel {
    QString display;
    QString tokens;
};

// The approvers chosen in the approver chooser, in the order their
// elements go into a token: units in tree order, job titles and employees
// in list order.
struct ApproverChoice {
    struct Unit {
        QString code;
        QString name;
    };
    struct JobTitle {
        QString name;
        bool inDocumentDepartment = false;
    };
    std::vector<Unit> units;
    std::vector<JobTitle> jobTitles;
    std::vector<Unit> employees;
    bool mayEditPurchase = false;
    bool mayEditSales = false;
};
// The step's display text and token text.
FlowLevel BuildApproverTokens(const ApproverChoice& choice);

inline const QString kWaitingDocumentsText = QStringLiteral("该类发起存在未审核单据,暂时不能修改流程!");
inline const QString kFlowSavedText = QStringLiteral("保存流程设置成功.");

// The steps of one document type: the levels replace what the type had.
// Refused while a document of the type waits for approval, and when the
// acting user may no longer act.
WriteResult SaveDocTypeFlow(Connection& connection, int docType, const std::vector<FlowLevel>& levels,
                            const std::optional<ActingUser>& acting = {});
// The stored steps of a document type, in the order they were saved.
std::vector<FlowLevel> LoadDocTypeFlow(Connection& connection, int docType);

// A designed flow as the designer window holds it.
struct FlowDraft {
    QString flowId;  // empty for a new flow; a save of a new flow fills it in
    QString name;
    std::optional<int> key;  // the binding key: a document type or an operation method
    QStringList units;       // companies and departments it is bound to
    std::vector<FlowLevel> levels;
};

// What the user chose when the save would bind a unit and key to two flows.
enum class FlowConflictAnswer { UseNew, KeepOld, Cancel };

// Saves the flow's steps and bindings in one transaction. Pairs (unit, key)
// that would end up bound to two flows are found first; then, with no
// transaction open, `ask` decides: keep the new binding, keep the old one,
// or save nothing (Refused with an empty message). The flow id a new flow
// draws is kept in the draft even when the save fails, so a second try
// treats the flow as existing. Within the transaction the acting user must
// still be allowed to act, and no document save that starts in the flow
// runs at the same time.
WriteResult SaveApprovalFlow(Connection& connection, FlowDraft& draft, const std::function<FlowConflictAnswer()>& ask,
                             const std::optional<ActingUser>& acting = {});

// A designed flow as stored: name, steps in order, key of its first binding
// and the units it is bound to.
struct StoredFlow {
    QString name;
    std::vector<FlowLevel> levels;
    std::optional<int> key;
    QStringList units;
};
StoredFlow LoadApprovalFlow(Connection& connection, const QString& flowId);

// Ids of the flows to delete, cut into the statements that delete them.
constexpr int kFlowDeleteBatch = 100;
std::vector<QStringList> FlowDeleteBatches(const QStringList& flowIds);
// Deletes the flows' steps and bindings in one transaction, writing one log
// row "删除流程:" + name for each; `names` runs beside `flowIds`. Refused,
// naming them, while documents wait in any of them.
WriteResult DeleteFlows(Connection& connection, const QStringList& flowIds, const QStringList& names,
                        const std::optional<ActingUser>& acting = {});

// A designed flow with a step that names an employee by his code, and the
// documents waiting in it.
struct FlowNamingEmployee {
    QString name;
    qint64 waiting = 0;
};
// In the order of the flow ids; nothing when the query failed.
std::optional<std::vector<FlowNamingEmployee>> FlowsNamingEmployee(Connection& connection, const QString& code);
// Why such an employee may not be deleted: his steps would wait for nobody.
QString EmployeeInFlowsText(const std::vector<FlowNamingEmployee>& flows);

// Waiting documents whose current step names the employee by his code; nothing
// when the query failed.
std::optional<qint64> DocumentsWaitingForEmployee(Connection& connection, const QString& code);
QString EmployeeAwaitedText(qint64 documents);

// Waiting documents that nobody may approve any more: no employee allowed
// to log in is named by their current step. Grouped by flow (its name, or
// its id when it has no steps left) and step.
struct UnapprovableDocuments {
    QString flowId;
    QString flowName;
    QString token;
    QString initiatorDepartment;
    qint64 count = 0;
};
std::optional<std::vector<UnapprovableDocuments>> DocumentsWaitingForNobody(Connection& connection);
// The groups of `after` that `before` did not have.
std::vector<UnapprovableDocuments> NewlyUnapprovable(const std::vector<UnapprovableDocuments>& before,
                                                     const std::vector<UnapprovableDocuments>& after);
// What a save that left documents waiting for nobody tells the user, and
// how to free them; empty when there are none.
QString WaitingForNobodyText(const std::vector<UnapprovableDocuments>& groups);

#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "access/ApproverTokens.h"

class Connection;

// Results of 单据审批.
constexpr int APPROVE_STEP_DONE = 0;     // recorded; the document waits for a further step
constexpr int APPROVE_ERROR = 1;
constexpr int APPROVE_ALREADY_DONE = 2;  // no longer waiting for this approver
constexpr int APPROVE_FINAL = 3;         // last step recorded; the document is effective, the caller posts it
// Results of 单据拒批.
constexpr int REJECT_ERROR = 1;
constexpr int REJECT_ALREADY_DONE = 2;
constexpr int REJECT_DONE = 3;           // the document is void

// The designed flow bound to a department for a binding key (a document
// type, or the operation method's code for other receipts and issues):
// "0" when none is bound, nothing when the lookup could not run.
std::optional<QString> FindBoundFlow(Connection& connection, int key, const QString& department);

// Where a new document starts in its flow: token "admin" (no approval, step
// 0), or the token of the first step that does not name the initiator and
// that step's 流程控制.ID.
struct FlowStart {
    QString token;
    int step = 0;
    bool needsApproval() const { return token != kNoApprovalNeeded; }
};
// Nothing when the lookup could not run.
std::optional<FlowStart> FindFlowApprover(Connection& connection, const QString& flowId, const Approver& initiator);

// Both of the above at once: the bound flow ("0" for none) and where a new
// document starts in it. Nothing when the lookup could not run.
struct BoundFlowStart {
    QString flowId;
    FlowStart start;
};
std::optional<BoundFlowStart> FindBoundFlowStart(Connection& connection, int key, const QString& department,
                                                 const Approver& initiator);
// On PostgreSQL, what the connection's last FindBoundFlowStart for the key
// and department found, without asking the server, with the statement
// that checks it: run within the caller's transaction, it fails when the
// lookup would now find otherwise, and the caller then looks up afresh.
// Nothing when no answer is remembered (always on SQLite).
struct RememberedFlowStart {
    BoundFlowStart found;
    int key = 0;  // the binding key, to hold (HoldFlowKeyForDocument) before the check
    QString check;
    QVariantList checkValues;
};
std::optional<RememberedFlowStart> RememberedBoundFlowStart(Connection& connection, int key,
                                                            const QString& department, const Approver& initiator);

// A document that starts waiting in a flow and a write of the flows bound
// to its binding key exclude each other, so a document always waits at a
// step of the flow as it is stored. A document save holds its key shared
// (FlowKeyHoldStatement in a server batch; on the embedded database its
// writing transaction already keeps flow writes out, so the flow must be
// read within it), a flow write holds every key it touches alone, in
// ascending order. All until the transaction ends.
bool HoldFlowKeyForDocument(Connection& connection, int key);
QString FlowKeyHoldStatement();
bool HoldFlowKeysForDesign(Connection& connection, QList<int> keys);

// The procedure bodies; the database knows them as 单据审批 and 单据拒批.
// Both lock the document, refuse (2) one that is not waiting or whose
// current step does not name the caller, and record what they did.
std::optional<int> ApproveDocumentProcedure(Connection& connection, int docType, const QString& docNo,
                                            const QString& userCode, const QString& department,
                                            const QString& jobTitle);
std::optional<int> RejectDocumentProcedure(Connection& connection, const QString& docNo, const QString& userCode,
                                           const QString& department, const QString& jobTitle);
void RegisterAccessProcedures();

// The calls of the review windows, inside the caller's transaction; a call
// that cannot run gives 1, never a code that reads as done.
int ApproveDocument(Connection& connection, int docType, const QString& docNo, const Approver& approver);
int CallRejectProcedure(Connection& connection, const QString& docNo, const Approver& approver);

// Whether the waiting step of the document carries the token (an edit flag);
// false when the document or its flow is missing or cannot be read.
bool DocumentFlowHasToken(Connection& connection, const QString& docNo, const QString& token);

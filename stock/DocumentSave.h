#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "access/ApproverTokens.h"
#include "core/RightCheck.h"
#include "platform/text/Decimal4.h"
#include "stock/DocumentLines.h"
#include "stock/GoodsOfLines.h"
#include "stock/StockPosting.h"

class Connection;

// A document header as the saves write it into 库单信息; empty texts and
// dates are stored as NULL.
struct StockDocumentHeader {
    QString 编号;
    QString 经手人;
    QString 审核人;  // only the stocktaking save names one
    QString 仓库编号;
    QString 收货仓编号;
    QString 申请人;
    QString 供应商编号;
    QString 备注;
    QString 操作时间;  // server time "yyyy-MM-dd HH:mm:ss"; empty: the save asks the server
    QString 用户时间;  // document date "yyyy-MM-dd"
    Decimal4 现付金额;
    Decimal4 记账;
    QString 发票号;
    int 单据类型 = 0;
    QString 方式;
    QString 原单号;
    QString 生产日期;
    bool keepsEmptyTexts = false;  // an empty 审核人 or 备注 is stored as empty text, not NULL
};

struct StockSaveRules {
    int flowKey = 0;            // the binding key: the type, or the operation method's code
    bool mayNeedApproval = true;  // false: always effective (stocktaking, damage)
    Approver initiator;         // the saving user; his department chooses the binding
};

// Where a save stopped. Callers turn stage and code into their own texts,
// shown after the rollback.
enum class SaveStage {
    Saved,
    Lookup,   // the flow lookup or the server time could not be read
    Header,
    Line,     // lineIndex: the line whose insert failed
    Posting,  // lineIndex and code (STOCK_FAILED or STOCK_SHORT) of the first line that cannot be posted
    Commit,
    // The user may no longer log in or lost his window's right: `reason` says which.
    NotAllowed,
    // The connection broke while the COMMIT was under way and the server
    // could not be asked afterwards: the document may be stored. `error`
    // says so and what could be looked up; never to be taken for "failed".
    OutcomeUnknown,
};

struct SaveResult {
    SaveStage stage = SaveStage::Saved;
    int lineIndex = -1;
    int code = 0;
    bool effective = false;  // saved and posted at once (no approval needed)
    QString error;           // the database's text, for the log; never shown as the message
    // When the COMMIT's answer was lost: what became of the document, for
    // the user (LostCommitNote).
    QString stored;
    // The embedded database's file failed (damaged, read-only, disk full):
    // `error` says so, for the user too.
    bool storage = false;
    // Why the stage failed, for the user, where the save knows: a text that
    // cannot be stored, goods deleted meanwhile, a batch leaving the range.
    QString reason;
    bool ok() const { return stage == SaveStage::Saved; }
};

// The message a window shows for a save or approval: its own `message`,
// and when the COMMIT's answer was lost what became of the document; an
// outcome that stayed unknown replaces the message, which would say "failed".
// A save that failed on the database's file adds what is wrong with it, one
// with a reason the reason.
QString MessageWithStoredText(const QString& message, const SaveResult& result);

// Looks up the approval flow, then in one transaction writes the header
// and the lines, and either posts the lines (no approval needed, 状态 1) or
// leaves the document waiting for the first step of its flow (状态 0).
// Deadlocks and busy databases are retried as a whole; nothing of a failed
// save remains.
// With `acting` (the windows) the save goes ahead only while that user may
// still log in and holds his window's right, checked within the transaction.
SaveResult SaveStockDocument(Connection& connection, const StockDocumentHeader& header,
                             const std::vector<StockDocumentLine>& lines, const StockSaveRules& rules,
                             const std::optional<ActingUser>& acting = {});

// Tests stop a save in the middle: called after each batch of lines written
// (250 lines, or one when a refused line is looked for), with the count so far.
void SetStockSaveLineHook(std::function<void(int linesWritten)> hook);

enum class ApproveOutcome {
    StepDone,       // committed; the document waits for a further step
    Final,          // committed; the document is effective and posted
    Error,          // the approval call failed or gave an unknown code
    AlreadyDone,    // not waiting for this approver (any more)
    ResaveFailed,   // the caller's re-save said no
    PostingFailed,  // posting: see `posting`
    CommitFailed,
    NotAllowed,      // the approver may no longer log in or lost the right: `error` says which
    OutcomeUnknown,  // the COMMIT's answer was lost and could not be settled: see `error` and `stored`
};

struct ApproveResult {
    ApproveOutcome outcome = ApproveOutcome::Error;
    int approveCode = 1;    // what 单据审批 gave
    PostingResult posting;  // index = line position of the failing line
    QString error;
    QString stored;  // as in SaveResult
};

// As for SaveResult above.
QString MessageWithStoredText(const QString& message, const ApproveResult& result);

// The approve button's whole transaction: the optional re-save of an edited
// document, the approval step and, on the final step, the posting of the
// stored lines. Everything rolls back unless the outcome is StepDone or Final.
using ResaveCallback = std::function<bool(Connection&)>;
// Runs inside the transaction right before the commit of a StepDone or
// Final outcome, for what must commit with the step (a log row).
using BeforeCommitCallback = std::function<void(Connection&, ApproveOutcome)>;
// With `acting` the approval goes ahead only while that user may still log in
// and holds the right (checked within the transaction).
ApproveResult ApproveAndPost(Connection& connection, int docType, const QString& docNo, const Approver& approver,
                             const ResaveCallback& resave = {}, const BeforeCommitCallback& beforeCommit = {},
                             const std::optional<ActingUser>& acting = {});

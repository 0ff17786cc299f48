#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "assets/Assets.h"
#include "core/RightCheck.h"

class Connection;

// What happens to an asset after it was registered: transfer, loan and
// return, repair, disposal and deletion. The rules live here as plain
// functions on a connection; the windows gather the input, call them and
// tell the user. None of them shows a message box.

// Opener parameters of the asset windows. Each window copies its subject
// when it is created and works on that copy, so an opener run again while
// the window is open never changes what it saves.
extern QString gTransferAssetNo;
extern QString gLoanAssetNo;
extern QString gReturnLoanNo;
extern QString gReturnAssetNo;
extern SelectedAsset gDisposalAsset;
extern int gDisposalRow;

// One asset as the transfer, loan and disposal windows show it. Dates are
// "yyyy-MM-dd"; amounts the database's text of the value.
struct AssetDetail {
    QString 资产编号;
    QString 物品编号;
    QString 物品名称;
    QString 规格;
    QString 单位;
    QString 资产数量;
    QString 资产单价;
    QString 资产总价;
    QString 供应商;
    QString 使用人名称;
    QString 使用人编号;
    QString 使用情况编号;
    QString 资产来源编号;
    QString 使用部门编号;
    QString 使用部门名称;
    QString 存放地点编号;
    QString 过保日期;
    QString 生产日期;
    QString 入账日期;
    QString 备注;
    QString 净残值;
    QString 预计使用年限;
    QString 折旧方式;
    // 操作时间 as the save compares it: a save made since refuses the editor's.
    QString 操作时间戳;
};
// nullopt when there is no such asset or the query failed.
std::optional<AssetDetail> LoadAssetDetail(Connection& connection, const QString& assetNo);

// The accessories of an asset for the 附属资产 tab.
AssetStatement AccessoryListStatement(const QString& assetNo);

// ---- transfer --------------------------------------------------------------

struct AssetTransfer {
    QString 资产编号;
    // The codes the window loaded: the asset must still carry them, so a
    // transfer never overwrites a change made meanwhile.
    QString 原使用人编号;
    QString 原使用部门编号;
    QString 原存放地点编号;
    // The new codes; an empty person or place is stored as NULL.
    QString 接收人员编号;
    QString 转入部门编号;
    QString 转入地点编号;
    // The log keeps names as shown.
    QString 原使用人;
    QString 接收人员;
    QString 原存放地点;
    QString 现存放地点;
    QString 原使用部门;
    QString 现使用部门;
    QString 使用情况;
    QString 操作人员;
    QString 备注;
};
// NotAllowed: `acting` may no longer log in or lost the right; the
// connection's error text says which (as for the other operations below).
enum class TransferResult { Done, NoDepartment, NotAllowed, LogFailed, UpdateFailed, CommitFailed };
// The log row and the asset's new codes (and the company above the new
// department) in one transaction.
TransferResult SaveAssetTransfer(Connection& connection, const AssetTransfer& transfer,
                                 const std::optional<ActingUser>& acting = {});
// The text a window shows for a result other than Done.
QString TransferResultText(TransferResult result);

// ---- loan and return ---------------------------------------------------------

struct AssetLoan {
    QString 资产编号;
    QDate 借出日期;
    QString 借出部门;
    QString 借出人;
    std::optional<QDate> 拟还日期;
    QString 借用部门;
    QString 借用数量;  // as typed
    QString 借用人;
    QString 借出备注;
};
// AssetGone: disposed of or deleted since the window listed it.
// TooManyDecimals: a digit past the fourth decimal, which would be rounded away.
enum class LoanResult { Done, NoQuantity, TooManyDecimals, NotEnough, AssetGone, NotAllowed, SaveFailed, CommitFailed };
struct LoanOutcome {
    LoanResult result = LoanResult::SaveFailed;
    QString 编号;  // the new loan's number when Done
};
// Lends no more than what is not lent out already: the asset row is locked
// while the open loans are added up.
LoanOutcome SaveAssetLoan(Connection& connection, const AssetLoan& loan, const std::optional<ActingUser>& acting = {});
QString LoanResultText(LoanResult result);

// Body of the procedure 归还资产: 1 failed (no such loan, a quantity of
// nothing or above what is still out), 2 the loan is returned already, 0
// recorded.
std::optional<int> ReturnAssetProcedure(Connection& connection, const QString& returnNo, const QString& loanNo,
                                        const QString& receiver, const QString& operatorName,
                                        const QString& quantity, const QString& returner, const QString& date);
// Runs 归还资产; a call that could not run counts as 1.
int ExecReturnAsset(Connection& connection, const QString& returnNo, const QString& loanNo, const QString& receiver,
                    const QString& operatorName, const QString& quantity, const QString& returner,
                    const QDate& date);

struct AssetReturn {
    QString 借据编号;
    QString 验收人;
    QString 操作员;
    QString 归还数量;  // as typed
    QString 归还人;
    QDate 归还日期;
};
enum class ReturnResult { Done, ZeroQuantity, TooManyDecimals, Failed, AlreadyReturned, CommitFailed };
ReturnResult SaveAssetReturn(Connection& connection, const AssetReturn& assetReturn);
QString ReturnResultText(ReturnResult result);

// The loan list of the records window: the first 20 open loans, newest
// first; by state (0 open, 1 returned); every loan; loans of a date range.
AssetStatement OpenLoansStatement();
AssetStatement LoansByStateStatement(int returned);
AssetStatement AllLoansStatement();
AssetStatement LoansBetweenStatement(const QDate& from, const QDate& to);

// ---- repair ------------------------------------------------------------------

struct AssetRepair {
    QString 资产编号;
    QDate 修理日期;
    QString 修理原因;
    QString 修理费用;  // as typed; empty is stored as NULL
    QString 修理描述;
    QString 申请人;  // employee code
    QString 备注;
    QString 部门编号;
};
// One row; false when the cost is no number, `acting` may not act or the
// insert failed (the connection's error text says why).
bool SaveAssetRepair(Connection& connection, const AssetRepair& repair, const std::optional<ActingUser>& acting = {});

// ---- disposal and deletion ---------------------------------------------------------

struct AssetDisposal {
    SelectedAsset asset;  // as taken from the list
    QString 操作人员;
    QDate 清理日期;
    QString 清理方式;
    QString 清理原因;
    QString 清理人员;
    QString 日志名称;  // the name the window shows, for the system log
};
enum class EndResult { Done, NotAllowed, StateFailed, LogFailed, CommitFailed };
// Marks the asset disposed (状态 3) with its log row and the system-log
// row in one transaction. Only an asset still in use can be disposed.
EndResult DisposeAsset(Connection& connection, const AssetDisposal& disposal,
                       const std::optional<ActingUser>& acting = {});
QString DisposalResultText(EndResult result);

// Marks the asset deleted (状态 2) with its log row in one transaction;
// the system-log row follows the commit. Only an asset in use.
EndResult DeleteAssetRow(Connection& connection, const SelectedAsset& asset, const QString& operatorName,
                         const QString& reason, const QString& logName, const std::optional<ActingUser>& acting = {});
QString DeletionResultText(EndResult result);

// Registers the windows and openers of this file's operations, and the
// procedure 归还资产.
void RegisterAssetOperationWindows();
void RegisterAssetProcedures();

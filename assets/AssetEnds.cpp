// Repair, disposal and deletion of an asset.
#include "assets/AssetOperations.h"
#include "assets/AssetWindowParts.h"

#include <QDateTime>

#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/Decimal4.h"
#include "platform/text/TypedNumber.h"
#include "schema/ColumnLengths.h"

SelectedAsset gDisposalAsset;
int gDisposalRow = 0;

namespace {

// %1 is not a bound value: the caller fills in the connection's own expression for the current
// time, since that differs between backends. The values the user typed go through the
// placeholders.
const char* const kInsertRepair =
    "INSERT INTO 维修信息 (资产编号, 修理日期, 修理原因, 修理费用, 修理描述, 申请人, 备注, 登记时间, 部门编号) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, %1, ?)";

// Only an asset still in use ends: two clients ending the same asset (or
// one disposing while another deletes) leave exactly one of them done.
const char* const kEndAsset = "UPDATE 固定资产 SET 状态 = ? WHERE 资产编号 = ? AND 状态 <= 1";
const char* const kInsertDisposalLog =
    "INSERT INTO 清理日志 (资产编号, 资产名称, 操作人员, 操作日期, 清理日期, 清理方式, 清理原因, 清理人员) "
    "VALUES (?, ?, ?, %1, ?, ?, ?, ?)";
const char* const kInsertDeletionLog =
    "INSERT INTO 删除日志 (资产编号, 资产名称, 操作人员, 删除日期, 删除原因) VALUES (?, ?, ?, %1, ?)";

// Both end states lie above 1, so an ended asset no longer matches kEndAsset. An asset disposed of
// goes from 1 to 3; a later deletion then changes 0 rows and is refused.
constexpr int kStateDeleted = 2;
constexpr int kStateDisposed = 3;

bool endAsset(Connection& connection, const QString& assetNo, int state)
{
    // The update also succeeds when it matches nothing, so the number of changed rows decides: 0
    // means the asset is unknown or has already ended.
    qint64 changed = 0;
    return connection.execute(QString::fromUtf8(kEndAsset), {state, assetNo}, &changed) && changed == 1;
}

} // namespace

bool SaveAssetRepair(Connection& connection, const AssetRepair& r, const std::optional<ActingUser>& acting)
{
    // A cost that is no number must fail alike on both backends; SQLite
    // would otherwise store the text.
    QVariant cost;
    // A blank cost leaves the variant invalid, which is bound as NULL rather than as 0.
    if (!r.修理费用.trimmed().isEmpty()) {
        const TypedAmount amount = ReadTypedAmount(QStringLiteral("修理费用"), r.修理费用);
        if (!amount.ok()) {
            connection.setError(amount.fault);
            return false;
        }
        cost = amount.value.toDb();
    }
    // Tested before the transaction begins, so that a text that is too long costs no database
    // work.
    if (const std::optional<QString> refusal = TooLongText(QStringLiteral("维修信息"), {{QStringLiteral("修理原因"), r.修理原因},
                                                                                      {QStringLiteral("修理描述"), r.修理描述},
                                                                                      {QStringLiteral("备注"), r.备注}})) {
        connection.setError(*refusal);
        return false;
    }
    const QString insert = QString::fromUtf8(kInsertRepair).arg(connection.dialect().now());
    Transaction transaction(connection);
    // The right is checked inside the transaction that writes the repair. The chain stops at the
    // first failure, so commit is reached only after a successful insert.
    return MayStillAct(connection, acting)
        && connection.execute(insert, {r.资产编号, AssetDayValue(r.修理日期), r.修理原因, cost, r.修理描述, r.申请人,
                                       r.备注, r.部门编号})
        && transaction.commit();
}

EndResult DisposeAsset(Connection& connection, const AssetDisposal& d, const std::optional<ActingUser>& acting)
{
    if (const std::optional<QString> refusal = TooLongText(QStringLiteral("清理日志"),
                                                           {{QStringLiteral("清理方式"), d.清理方式},
                                                            {QStringLiteral("清理原因"), d.清理原因},
                                                            {QStringLiteral("清理人员"), d.清理人员}})) {
        // These texts belong to the disposal log, hence LogFailed, although the asset has not been
        // touched yet.
        connection.setError(*refusal);
        return EndResult::LogFailed;
    }
    Transaction transaction(connection);
    if (!MayStillAct(connection, acting))
        return EndResult::NotAllowed;
    // The state changes before the log is written: of two clients ending the same asset, the later
    // one fails here and adds no log row. The returns from here on leave the transaction
    // uncommitted, so state and log entry stand or fall together.
    if (!endAsset(connection, d.asset.资产编号, kStateDisposed))
        return EndResult::StateFailed;
    const QString insert = QString::fromUtf8(kInsertDisposalLog).arg(connection.dialect().now());
    if (!connection.execute(insert, {d.asset.资产编号, d.asset.资产名称, d.操作人员, AssetDayValue(d.清理日期), d.清理方式,
                                     d.清理原因, d.清理人员}))
        return EndResult::LogFailed;
    // Committed with the disposal; its own failure never undoes it.
    WriteSystemLog(connection, QStringLiteral("清理固定资产:") + d.日志名称);
    return transaction.commit() ? EndResult::Done : EndResult::CommitFailed;
}

QString DisposalResultText(EndResult result)
{
    // Only a log failure has its own text; the other results share the general one. Done is not
    // singled out either, so ask for a text only after a failure.
    return result == EndResult::LogFailed ? QStringLiteral("写清理日志出错了!") : QStringLiteral("资产清理出错了!");
}

EndResult DeleteAssetRow(Connection& connection, const SelectedAsset& asset, const QString& operatorName,
                         const QString& reason, const QString& logName, const std::optional<ActingUser>& acting)
{
    // The reason is the only text typed for this log, so it alone is measured.
    if (const std::optional<QString> refusal =
            TooLongText(QStringLiteral("删除日志"), {{QStringLiteral("删除原因"), reason}})) {
        connection.setError(*refusal);
        return EndResult::LogFailed;
    }
    {
        // The block ends the transaction object before the system log is written, whereas a
        // disposal writes its system log entry inside the transaction.
        Transaction transaction(connection);
        if (!MayStillAct(connection, acting))
            return EndResult::NotAllowed;
        // The asset's row is not removed from 固定资产: deletion only sets its state to 2, and the
        // reason goes to 删除日志.
        if (!endAsset(connection, asset.资产编号, kStateDeleted))
            return EndResult::StateFailed;
        const QString insert = QString::fromUtf8(kInsertDeletionLog).arg(connection.dialect().now());
        if (!connection.execute(insert, {asset.资产编号, asset.资产名称, operatorName, reason}))
            return EndResult::LogFailed;
        if (!transaction.commit())
            return EndResult::CommitFailed;
    }
    // Reached only after the commit, so no entry appears for a deletion that failed, and the
    // outcome of this write does not alter the result.
    WriteSystemLog(connection, QStringLiteral("删除固定资产:") + logName);
    return EndResult::Done;
}

QString DeletionResultText(EndResult result)
{
    return result == EndResult::LogFailed ? QStringLiteral("写删除日志出错了!") : QStringLiteral("资产删除出错了!");
}

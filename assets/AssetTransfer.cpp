/*
 * Reads an asset with its display names and moves it to another department, place and user. A
 * transfer is a log row and an update of the asset, written in one transaction after the input has
 * been checked. The codes the caller loaded earlier travel with the request and guard the update,
 * so a placement changed in between ends the transfer instead of being overwritten. Each way out
 * has its own TransferResult, which TransferResultText turns into the message for the user.
 */
#include "assets/AssetOperations.h"

#include "assets/AssetWindowParts.h"
#include "assets/AssetSave.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "schema/ColumnLengths.h"

// Hands the chosen asset to the transfer window: it is set before the window is constructed, and
// the constructor copies it.
QString gTransferAssetNo;

namespace {

// The outer joins keep the asset's row when its department, item or user is not found; the joined
// columns are then NULL. 操作时间戳 is the stamp as text, '' where it is NULL, so versions can be
// compared as strings.
const char* const kSelectAssetDetail =
    "SELECT 固定资产.资产编号, 商品信息.编号 AS 物品编号, 商品信息.名称 AS 物品名称, 固定资产.资产规格 AS 规格, "
    "商品信息.单位, 固定资产.资产数量, 固定资产.资产单价, 固定资产.资产总价, 固定资产.供应商, "
    "使用人员.名称 AS 使用人名称, 固定资产.使用人编号, 固定资产.使用情况编号, "
    "固定资产.资产来源 AS 资产来源编号, 固定资产.使用部门编号, 部门信息.名称 AS 使用部门名称, "
    "固定资产.存放地点编号, 固定资产.过保日期, 固定资产.出厂日期 AS 生产日期, 固定资产.入帐日期 AS 入账日期, "
    "固定资产.备注, 固定资产.净残值, 固定资产.预计使用年限, 固定资产.折旧方式, "
    "COALESCE(CAST(固定资产.操作时间 AS VARCHAR(30)), '') AS 操作时间戳 "
    "FROM 固定资产 LEFT OUTER JOIN 部门信息 ON 固定资产.使用部门编号 = 部门信息.编号 "
    "LEFT OUTER JOIN 商品信息 ON 固定资产.物品编号 = 商品信息.编号 "
    "LEFT OUTER JOIN 员工信息 使用人员 ON 固定资产.使用人编号 = 使用人员.编号 "
    "WHERE 固定资产.资产编号 = ?";

// The inner join lists only accessories whose item code exists in 商品信息.
const char* const kSelectAccessories =
    "SELECT 附属设备.编号, 附属设备.物品编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 附属设备.单价, "
    "附属设备.数量, 附属设备.入帐日期, 附属设备.过保日期, 附属设备.备注 "
    "FROM 附属设备 INNER JOIN 商品信息 ON 附属设备.物品编号 = 商品信息.编号 WHERE 附属设备.主资产编号 = ?";

// %1 takes the backend's own expression for the current time, which cannot be bound as a value. It
// stands between the ninth and tenth placeholders, so 备注 is the last bound value although it
// follows 操作时间.
const char* const kInsertTransferLog =
    "INSERT INTO 转移日志 (资产编号, 原使用人, 接收人员, 原存放地点, 现存放地点, 原使用部门, 现使用部门, 使用情况, "
    "操作人员, 操作时间, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, %1, ?)";

// Only an asset in use that still carries the codes the window showed: a
// disposed, deleted or meanwhile transferred asset changes no row.
const char* const kUpdateTransferredAsset =
    "UPDATE 固定资产 SET 使用部门编号 = ?, 存放地点编号 = ?, 使用人编号 = ?, 公司编号 = ? "
    "WHERE 资产编号 = ? AND 状态 <= 1 "
    "AND COALESCE(使用部门编号, '') = COALESCE(CAST(? AS VARCHAR(20)), '') "
    "AND COALESCE(存放地点编号, '') = COALESCE(CAST(? AS VARCHAR(20)), '') "
    "AND COALESCE(使用人编号, '') = COALESCE(CAST(? AS VARCHAR(20)), '')";

} // namespace

// nullopt stands for a failed query as well as for an asset that is not there; the caller cannot
// tell them apart from the result.
std::optional<AssetDetail> LoadAssetDetail(Connection& connection, const QString& assetNo)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectAssetDetail), {assetNo}) || rs.eof())
        return std::nullopt;
    AssetDetail d;
    d.资产编号 = rs.text(QStringLiteral("资产编号"));
    d.物品编号 = rs.text(QStringLiteral("物品编号"));
    d.物品名称 = rs.text(QStringLiteral("物品名称"));
    d.规格 = rs.text(QStringLiteral("规格"));
    d.单位 = rs.text(QStringLiteral("单位"));
    d.资产数量 = rs.text(QStringLiteral("资产数量"));
    d.资产单价 = rs.text(QStringLiteral("资产单价"));
    d.资产总价 = rs.text(QStringLiteral("资产总价"));
    d.供应商 = rs.text(QStringLiteral("供应商"));
    d.使用人名称 = rs.text(QStringLiteral("使用人名称"));
    d.使用人编号 = rs.text(QStringLiteral("使用人编号"));
    d.使用情况编号 = rs.text(QStringLiteral("使用情况编号"));
    d.资产来源编号 = rs.text(QStringLiteral("资产来源编号"));
    d.使用部门编号 = rs.text(QStringLiteral("使用部门编号"));
    d.使用部门名称 = rs.text(QStringLiteral("使用部门名称"));
    d.存放地点编号 = rs.text(QStringLiteral("存放地点编号"));
    // The three dates go through AssetDayText, which drops a stored time of day.
    d.过保日期 = AssetDayText(rs.field(QStringLiteral("过保日期")));
    d.生产日期 = AssetDayText(rs.field(QStringLiteral("生产日期")));
    d.入账日期 = AssetDayText(rs.field(QStringLiteral("入账日期")));
    d.备注 = rs.text(QStringLiteral("备注"));
    d.净残值 = rs.text(QStringLiteral("净残值"));
    d.预计使用年限 = rs.text(QStringLiteral("预计使用年限"));
    d.折旧方式 = rs.text(QStringLiteral("折旧方式"));
    d.操作时间戳 = rs.text(QStringLiteral("操作时间戳"));
    return d;
}

// Only pairs the query with its parameter; the caller runs it.
AssetStatement AccessoryListStatement(const QString& assetNo)
{
    return {QString::fromUtf8(kSelectAccessories), {assetNo}};
}

TransferResult SaveAssetTransfer(Connection& connection, const AssetTransfer& t, const std::optional<ActingUser>& acting)
{
    // The department is required of every asset, and it decides who may see it.
    if (t.转入部门编号.isEmpty())
        return TransferResult::NoDepartment;
    // A text the log row cannot store as given is refused by its field, on
    // both backends alike, before anything is written.
    if (const std::optional<QString> refusal = TooLongText(QStringLiteral("转移日志"),
                                                           {{QStringLiteral("原使用人"), t.原使用人},
                                                            {QStringLiteral("接收人员"), t.接收人员},
                                                            {QStringLiteral("原存放地点"), t.原存放地点},
                                                            {QStringLiteral("现存放地点"), t.现存放地点},
                                                            {QStringLiteral("原使用部门"), t.原使用部门},
                                                            {QStringLiteral("现使用部门"), t.现使用部门},
                                                            {QStringLiteral("使用情况"), t.使用情况},
                                                            {QStringLiteral("操作人员"), t.操作人员},
                                                            {QStringLiteral("备注"), t.备注}})) {
        // The refusal goes to the connection because the result carries no text; the window
        // appends it to the LogFailed message.
        connection.setError(*refusal);
        return TransferResult::LogFailed;
    }
    // From here on, each return before the commit leaves the log row and the update uncommitted.
    // The user's right is checked inside the transaction, ahead of the first write.
    Transaction transaction(connection);
    if (!MayStillAct(connection, acting))
        return TransferResult::NotAllowed;
    const QString insert = QString::fromUtf8(kInsertTransferLog).arg(connection.dialect().now());
    if (!connection.execute(insert, {t.资产编号, t.原使用人, t.接收人员, t.原存放地点, t.现存放地点, t.原使用部门,
                                     t.现使用部门, t.使用情况, t.操作人员, t.备注}))
        return TransferResult::LogFailed;
    // The company decides who may see the asset; it follows the department.
    const QString company = CompanyOfDepartment(connection, t.转入部门编号);
    qint64 updated = 0;
    // The first four values are the new placement and company, then come the asset and the three
    // old codes in the order of the WHERE clause. A statement that runs but matches nothing is a
    // failure too: if the window loaded place 3 and the asset has since moved to 5, updated stays
    // 0 and the log row just inserted is not committed.
    if (!connection.execute(QString::fromUtf8(kUpdateTransferredAsset),
                            {t.转入部门编号, t.转入地点编号, t.接收人员编号, company, t.资产编号, t.原使用部门编号,
                             t.原存放地点编号, t.原使用人编号},
                            &updated)
        || updated != 1)
        return TransferResult::UpdateFailed;
    return transaction.commit() ? TransferResult::Done : TransferResult::CommitFailed;
}

// NotAllowed shares the text of UpdateFailed; the window adds the connection's reason for the
// former only. CommitFailed leaves the switch for the general text at the end, which also covers a
// value outside the enumeration.
QString TransferResultText(TransferResult result)
{
    switch (result) {
    case TransferResult::Done:
        return QStringLiteral("固定资产转移成功！");
    case TransferResult::NoDepartment:
        return QStringLiteral("请设定管理部门！！");
    case TransferResult::LogFailed:
        return QStringLiteral("保存转移日志出错！");
    case TransferResult::NotAllowed:
    case TransferResult::UpdateFailed:
        return QStringLiteral("更新资产信息出错！");
    case TransferResult::CommitFailed:
        break;
    }
    return QStringLiteral("固定资产转移出错,请与管理员联系！");
}

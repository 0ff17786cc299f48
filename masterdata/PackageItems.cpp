#include "masterdata/PackageItems.h"

#include "platform/db/Connection.h"
#include "shell/core/SerialNumbers.h"
#include "shell/core/SystemLog.h"

namespace {

const char* const kInsertPackage =
    "INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位, 单价, 产地, 隐藏, 备注) "
    "VALUES (?, ?, ?, 2, ?, ?, ?, 0, NULL, ?, ?)";
const char* const kUpdatePackage =
    "UPDATE 商品信息 SET 名称 = ?, 简称 = ?, 上级 = ?, 规格 = ?, 单位 = ?, 隐藏 = ?, 备注 = ? WHERE 编号 = ?";
const char* const kDeleteContents = "DELETE FROM 包裹信息 WHERE 包裹编号 = ?";
const char* const kInsertContent = "INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量, 摘要) VALUES (?, ?, ?, ?)";
const char* const kSelectContents =
    "SELECT 商品信息.编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 包裹信息.数量, 包裹信息.摘要 "
    "FROM 包裹信息 JOIN 商品信息 ON 包裹信息.物品编号 = 商品信息.编号 WHERE 包裹信息.包裹编号 = ? "
    "ORDER BY 包裹信息.ID";

// Rolls the save back and tells why.
GoodsSaveOutcome failed(Connection& connection, const QString& prefix, const QString& reason = {})
{
    const QString error = reason.isEmpty() ? connection.errorText() : reason;
    connection.rollbackTrans();
    return {GoodsSaveOutcome::Failed, prefix + error};
}

bool insertContents(Connection& connection, const QString& packageNo, const std::vector<PackageContent>& contents)
{
    for (const PackageContent& content : contents)
        if (!connection.execute(QString::fromUtf8(kInsertContent),
                                {packageNo, content.物品编号, content.数量.toDb(), content.摘要}))
            return false;
    return true;
}

int hiddenFlag(const GoodsItemRecord& package)
{
    return package.隐藏 == QLatin1String("1") ? 1 : 0;
}

} // namespace

GoodsSaveOutcome AddPackage(Connection& connection, GoodsItemRecord& package,
                            const std::vector<PackageContent>& contents)
{
    bool queryFailed = false;
    if (GoodsNameTaken(connection, package.名称, package.规格, &queryFailed))
        return {GoodsSaveOutcome::Refused, kGoodsDuplicateText};
    const QString prefix = QStringLiteral("添加包裹失败:\r\n");
    if (queryFailed)
        return {GoodsSaveOutcome::Failed, prefix + connection.errorText()};
    const QString code = MakeSerialNumber(connection, QStringLiteral("商品信息"), QStringLiteral("13"), 6,
                                          QStringLiteral("商品信息"), QStringLiteral("编号"));
    if (code.isEmpty())
        return {GoodsSaveOutcome::Failed, prefix + connection.errorText()};
    if (!connection.beginTrans())
        return {GoodsSaveOutcome::Failed, prefix + connection.errorText()};
    if (!connection.execute(QString::fromUtf8(kInsertPackage),
                            {code, package.名称, package.简称, package.上级.编号, package.规格, package.单位,
                             hiddenFlag(package), package.备注}))
        return failed(connection, prefix);
    if (!insertContents(connection, code, contents))
        return failed(connection, QStringLiteral("添加材料失败:\r\n"));
    if (!connection.commitTrans())
        return failed(connection, prefix);
    // Only a stored package turns the editor to modifying it.
    package.编号 = code;
    WriteSystemLog(connection, QStringLiteral("添加新包裹:") + package.名称);
    return {GoodsSaveOutcome::Saved, QStringLiteral("包裹添加成功。")};
}

GoodsSaveOutcome UpdatePackage(Connection& connection, const GoodsItemRecord& package,
                               const std::vector<PackageContent>& contents)
{
    const QString prefix = QStringLiteral("包裹修改失败:\r\n");
    if (!connection.beginTrans())
        return {GoodsSaveOutcome::Failed, prefix + connection.errorText()};
    qint64 changed = 0;
    if (!connection.execute(QString::fromUtf8(kUpdatePackage),
                            {package.名称, package.简称, package.上级.编号, package.规格, package.单位,
                             hiddenFlag(package), package.备注, package.编号},
                            &changed))
        return failed(connection, prefix);
    if (changed == 0)
        return failed(connection, prefix, QStringLiteral("该包裹已不存在。"));
    if (!connection.execute(QString::fromUtf8(kDeleteContents), {package.编号}))
        return failed(connection, QStringLiteral("更新材料失败:\r\n"));
    if (!insertContents(connection, package.编号, contents))
        return failed(connection, QStringLiteral("添加材料失败:\r\n"));
    if (!connection.commitTrans())
        return failed(connection, prefix);
    WriteSystemLog(connection, QStringLiteral("修改包裹") + package.名称);
    return {GoodsSaveOutcome::Saved, QStringLiteral("包裹修改成功。")};
}

QString PackageContentsStatement()
{
    return QString::fromUtf8(kSelectContents);
}

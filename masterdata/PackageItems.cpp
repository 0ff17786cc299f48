#include "masterdata/PackageItems.h"

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "schema/ColumnLengths.h"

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

WriteResult failed(const QString& prefix, const QString& reason)
{
    return WriteResult::failed(prefix + reason);
}

bool insertContents(Connection& connection, const QString& packageNo, const std::vector<PackageContent>& contents)
{
    for (const PackageContent& content : contents)
        if (!connection.execute(QString::fromUtf8(kInsertContent),
                                {packageNo, content.物品编号, content.数量.toDb(), content.摘要}))
            return false;
    return true;
}

// A quantity the column cannot keep exactly is refused by its row (the
// grid's, from 1), never cut down to the largest one; so is a remark longer
// than its column keeps.
QString contentsRefusal(const std::vector<PackageContent>& contents)
{
    for (size_t i = 0; i < contents.size(); ++i) {
        if (!contents[i].数量.isStorable())
            return QStringLiteral("第%1行数量超出范围").arg(i + 1);
        if (const std::optional<QString> tooLong =
                TooLongText(QStringLiteral("包裹信息"), {{QStringLiteral("摘要"), contents[i].摘要}}))
            return QStringLiteral("第%1行").arg(i + 1) + *tooLong;
    }
    return {};
}

const QString kContentsFailed = QStringLiteral("添加材料失败:\r\n");

int hiddenFlag(const GoodsItemRecord& package)
{
    return package.隐藏 == QLatin1String("1") ? 1 : 0;
}

} // namespace

WriteResult AddPackage(Connection& connection, GoodsItemRecord& package, const std::vector<PackageContent>& contents)
{
    bool queryFailed = false;
    if (GoodsNameTaken(connection, package.名称, package.规格, &queryFailed))
        return WriteResult::refused(kGoodsDuplicateText);
    const QString prefix = QStringLiteral("添加包裹失败:\r\n");
    if (queryFailed)
        return failed(prefix, connection.errorText());
    if (const std::optional<QString> tooLong = GoodsTextTooLong(package))
        return failed(prefix, *tooLong);
    if (const QString refusal = contentsRefusal(contents); !refusal.isEmpty())
        return failed(kContentsFailed, refusal);
    QString code;
    const WriteResult result = InTransaction(connection, [&] {
        const QString problem = HoldCategoryForFiling(connection, package.上级.编号);
        if (!problem.isEmpty())
            return failed(prefix, problem);
        code = MakeSerialNumber(connection, QStringLiteral("商品信息"), QStringLiteral("13"), 6,
                                QStringLiteral("商品信息"), QStringLiteral("编号"));
        if (code.isEmpty())
            return failed(prefix, connection.errorText());
        if (!connection.execute(QString::fromUtf8(kInsertPackage),
                                {code, package.名称, package.简称, package.上级.编号, package.规格, package.单位,
                                 hiddenFlag(package), package.备注}))
            return failed(prefix, connection.errorText());
        if (!insertContents(connection, code, contents))
            return failed(kContentsFailed, connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加新包裹:") + package.名称);
        return WriteResult::done(QStringLiteral("包裹添加成功。"));
    }, prefix);
    // Only a stored package turns the editor to modifying it.
    if (result.ok())
        package.编号 = code;
    return result;
}

WriteResult UpdatePackage(Connection& connection, const GoodsItemRecord& package,
                          const std::vector<PackageContent>& contents)
{
    const QString prefix = QStringLiteral("包裹修改失败:\r\n");
    if (const std::optional<QString> tooLong = GoodsTextTooLong(package))
        return failed(prefix, *tooLong);
    if (const QString refusal = contentsRefusal(contents); !refusal.isEmpty())
        return failed(kContentsFailed, refusal);
    return InTransaction(connection, [&] {
        const QString problem = HoldCategoryForFiling(connection, package.上级.编号, package.编号);
        if (!problem.isEmpty())
            return failed(prefix, problem);
        qint64 changed = 0;
        if (!connection.execute(QString::fromUtf8(kUpdatePackage),
                                {package.名称, package.简称, package.上级.编号, package.规格, package.单位,
                                 hiddenFlag(package), package.备注, package.编号},
                                &changed))
            return failed(prefix, connection.errorText());
        if (changed == 0)
            return failed(prefix, QStringLiteral("该包裹已不存在。"));
        if (!connection.execute(QString::fromUtf8(kDeleteContents), {package.编号}))
            return failed(QStringLiteral("更新材料失败:\r\n"), connection.errorText());
        if (!insertContents(connection, package.编号, contents))
            return failed(kContentsFailed, connection.errorText());
        WriteSystemLog(connection, QStringLiteral("修改包裹") + package.名称);
        return WriteResult::done(QStringLiteral("包裹修改成功。"));
    }, prefix);
}

QString PackageContentsStatement()
{
    return QString::fromUtf8(kSelectContents);
}

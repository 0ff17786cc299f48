#include "assets/Assets.h"

#include <QStringList>

namespace {

// The 21 card columns; the list adds 状态, which the list always hides.
const char* const kCardColumns =
    "SELECT 固定资产.资产编号 AS 资产编号, 商品信息.名称 AS 资产名称, 固定资产.资产规格 AS 规格型号, "
    "COALESCE(部门信息.名称, 公司信息.名称) AS 使用部门, 使用人.名称 AS 使用人, 类别信息.名称 AS 资产类别, "
    "固定资产.生产厂家 AS 生产厂家, 固定资产.出厂日期 AS 出厂日期, 商品信息.单位 AS 计量单位, "
    "固定资产.资产数量 AS 资产数量, 固定资产.资产单价 AS 资产单价, 固定资产.资产总价 AS 资产总价, "
    "使用情况.名称 AS 使用情况, 仓库信息.名称 AS 存放地点, 资产来源.名称 AS 资产来源, "
    "固定资产.入帐日期 AS 入帐日期, 固定资产.预计使用年限 AS 预计使用年限, 固定资产.净残值 AS 净残值, "
    "固定资产.登记日期 AS 登记日期, 登记人员.名称 AS 登记人员, 固定资产.备注 AS 备注";

// Every join is outer, so an asset whose item, department or any code is
// missing is still listed.
const char* const kAssetJoins =
    " FROM 固定资产"
    " LEFT JOIN 部门信息 ON 部门信息.编号 = 固定资产.使用部门编号"
    " LEFT JOIN 商品信息 ON 商品信息.编号 = 固定资产.物品编号"
    " LEFT JOIN 商品信息 类别信息 ON 类别信息.编号 = 商品信息.上级"
    " LEFT JOIN 员工信息 使用人 ON 使用人.编号 = 固定资产.使用人编号"
    " LEFT JOIN 使用情况 ON 使用情况.编号 = 固定资产.使用情况编号"
    " LEFT JOIN 员工信息 登记人员 ON 登记人员.编号 = 固定资产.登记人员编号"
    " LEFT JOIN 资产来源 ON 资产来源.编号 = 固定资产.资产来源"
    " LEFT JOIN 仓库信息 ON 仓库信息.编号 = 固定资产.存放地点编号"
    " LEFT JOIN 公司信息 ON 公司信息.编号 = 固定资产.使用部门编号";

// An asset is visible when the user is granted its department or its
// company; a missing code matches no grant. The user's grants are read once
// per statement rather than looked up per asset: PostgreSQL costed a lookup
// per asset far too high and chose a plan that took twice as long.
const char* const kViewRight =
    "(固定资产.使用部门编号 IN (SELECT 资产查看权限.部门编号 FROM 资产查看权限 WHERE 资产查看权限.员工编号 = ?) "
    "OR 固定资产.公司编号 IN (SELECT 资产查看权限.部门编号 FROM 资产查看权限 WHERE 资产查看权限.员工编号 = ?))";

// Nearly every asset is in use, so SQLite reads the table straight through
// rather than through the (状态, 使用部门编号) index: going by the index
// fetches each row at random, which on a register larger than the page
// cache costs a read per row. The unary plus only hides the column from
// SQLite's index choice; PostgreSQL plans the same either way. A list of
// departments is the one filter that index serves, so it keeps it.
const char* const kInUseScanned = " WHERE +固定资产.状态 <= 1 AND ";
const char* const kInUseIndexed = " WHERE 固定资产.状态 <= 1 AND ";

QString listColumns()
{
    return QString::fromUtf8(kCardColumns) + QStringLiteral(", 固定资产.状态 AS 状态") + QString::fromUtf8(kAssetJoins);
}

// "?, ?, ?" for n values.
QString placeholders(qsizetype n)
{
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

AssetStatement listStatement(const QString& userCode, const char* inUse)
{
    return {listColumns() + QString::fromUtf8(inUse) + QString::fromUtf8(kViewRight), {userCode, userCode}};
}

} // namespace

std::optional<AssetBranch> AssetBranchOf(const QString& caption)
{
    static const std::pair<const char*, AssetBranch> branches[] = {
        {"资产类别", AssetBranch::Category}, {"资产来源", AssetBranch::Source},   {"公司部门", AssetBranch::OrgUnit},
        {"使用情况", AssetBranch::UsageState}, {"存放地点", AssetBranch::Place}, {"使用人员", AssetBranch::User},
    };
    for (const auto& [name, branch] : branches)
        if (caption == QString::fromUtf8(name))
            return branch;
    return std::nullopt;
}

AssetStatement BaseAssetListStatement(const QString& userCode)
{
    return listStatement(userCode, kInUseScanned);
}

AssetStatement FilteredAssetListStatement(const QString& userCode, AssetBranch branch, const QString& code,
                                          const QStringList& descendants)
{
    AssetStatement s = listStatement(userCode, branch == AssetBranch::OrgUnit ? kInUseIndexed : kInUseScanned);
    QString column;
    switch (branch) {
    case AssetBranch::Category:
        column = QStringLiteral("类别信息.编号");
        break;
    case AssetBranch::Source:
        column = QStringLiteral("固定资产.资产来源");
        break;
    case AssetBranch::OrgUnit:
        column = QStringLiteral("固定资产.使用部门编号");
        break;
    case AssetBranch::UsageState:
        column = QStringLiteral("固定资产.使用情况编号");
        break;
    case AssetBranch::Place:
        column = QStringLiteral("固定资产.存放地点编号");
        break;
    case AssetBranch::User:
        column = QStringLiteral("固定资产.使用人编号");
        break;
    }
    const bool subtree =
        !descendants.isEmpty() && (branch == AssetBranch::Category || branch == AssetBranch::OrgUnit);
    if (!subtree) {
        s.sql += QStringLiteral(" AND %1 = ?").arg(column);
        s.params << code;
        return s;
    }
    s.sql += QStringLiteral(" AND %1 IN (%2)").arg(column, placeholders(descendants.size() + 1));
    s.params << code;
    for (const QString& d : descendants)
        s.params << d;
    // The node's own assets first; a company then lists its departments by
    // descending code.
    s.sql += QStringLiteral(" ORDER BY CASE WHEN %1 = ? THEN 1 ELSE 2 END").arg(column);
    s.params << code;
    if (branch == AssetBranch::OrgUnit)
        s.sql += QStringLiteral(", %1 DESC").arg(column);
    return s;
}

AssetStatement AllAssetCardsStatement(const QString& userCode)
{
    return {QString::fromUtf8(kCardColumns) + QString::fromUtf8(kAssetJoins) + QStringLiteral(" WHERE ")
                + QString::fromUtf8(kViewRight),
            {userCode, userCode}};
}

AssetStatement CheckedAssetCardsStatement(const QStringList& assetNos)
{
    AssetStatement s{QString::fromUtf8(kCardColumns) + QString::fromUtf8(kAssetJoins)
                         + QStringLiteral(" WHERE 固定资产.资产编号 IN (%1)").arg(placeholders(assetNos.size())),
                     {}};
    for (const QString& no : assetNos)
        s.params << no;
    return s;
}

AssetStatement AssetTreeBranchStatement(AssetBranch branch, const QString& userCode)
{
    switch (branch) {
    case AssetBranch::Category:
        return {QStringLiteral("SELECT 编号, 上级, 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID"), {}};
    case AssetBranch::Source:
        return {QStringLiteral("SELECT 编号, '0' AS 上级, 名称 FROM 资产来源 ORDER BY ID"), {}};
    case AssetBranch::OrgUnit:
        // Companies first so that departments find them as parents.
        return {QStringLiteral("SELECT 编号, 上级, 名称 FROM (SELECT 编号, '0' AS 上级, 名称, 0 AS 种类, ID FROM 公司信息 "
                               "UNION ALL SELECT 编号, 上级, 名称, 1 AS 种类, ID FROM 部门信息) 单位 "
                               "ORDER BY 上级, 种类, ID"),
                {}};
    case AssetBranch::UsageState:
        return {QStringLiteral("SELECT 编号, '0' AS 上级, 名称 FROM 使用情况 ORDER BY ID"), {}};
    case AssetBranch::Place:
        return {QStringLiteral("SELECT 编号, '0' AS 上级, 名称 FROM 仓库信息 ORDER BY ID"), {}};
    case AssetBranch::User:
        return {QStringLiteral("SELECT 编号, '0' AS 上级, 名称 FROM 员工信息 WHERE EXISTS (SELECT 1 FROM 资产查看权限 "
                               "WHERE 资产查看权限.员工编号 = ? AND (资产查看权限.部门编号 = 员工信息.上级 "
                               "OR 资产查看权限.部门编号 = 员工信息.店面编号)) ORDER BY 编号"),
                {userCode}};
    }
    return {};
}

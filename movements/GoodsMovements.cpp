/*
 * Builds the query for one goods item's movements and adapts the report's columns to the window
 * that shows it. A statement pairs SQL text with its parameters, so it can be handed on through
 * gMovementSql and run later. The same statement can also be run cut down to one row, just to
 * learn the goods name. The two globals stay filled until ResetGoodsMovementGlobals empties them.
 */
#include "movements/GoodsMovements.h"

#include "core/WindowRegistry.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/Report.h"

StockStatement gMovementSql;
QString gMovementPeriod;

namespace {

// The placeholders are bound by position: start, end, goods number, user code. EXISTS tests the
// viewing right without joining it, so several rights rows for one warehouse cannot multiply a
// movement. The sort uses the qualified 库单信息.操作时间, not the selected alias of the same name, which
// is cut from 用户时间.
const char* const kSelectMovements =
    "SELECT 商品信息.名称, 库房明细.商品编号, ABS(库房明细.数量) AS 数量, 库房明细.单价, 库单信息.方式, "
    "SUBSTR(CAST(库单信息.用户时间 AS TEXT), 1, 10) AS 操作时间, 库房明细.仓库编号, 仓库信息.名称 AS 仓库名称 "
    "FROM 库房明细 INNER JOIN 库单信息 ON 库房明细.单据编号 = 库单信息.编号 "
    "INNER JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "INNER JOIN 仓库信息 ON 库房明细.仓库编号 = 仓库信息.编号 "
    "WHERE 库单信息.状态 = 1 AND 库单信息.用户时间 BETWEEN ? AND ? AND 库房明细.商品编号 = ? "
    "AND EXISTS (SELECT 1 FROM 仓库查看权限 WHERE 仓库查看权限.仓库编号 = 库房明细.仓库编号 "
    "AND 仓库查看权限.员工编号 = ?) "
    "ORDER BY 库单信息.操作时间";

} // namespace

StockStatement GoodsStockStatement(const QString& goodsNo, const QString& start, const QString& end,
                                         const QString& userCode)
{
    return {QString::fromUtf8(kSelectMovements), {start, end, goodsNo, userCode}};
}

bool FirstMovementGoodsName(Connection& connection, const StockStatement& statement,
                            std::optional<QString>& name)
{
    // Cleared first, so neither a failed query nor an empty result leaves an earlier name behind.
    name.reset();
    Recordset rs(&connection);
    if (!rs.open(statement.sql + connection.dialect().limit(1), statement.params))
        return false;
    if (!rs.eof())
        name = rs.text(0);
    return true;
}

void OpenGoodsMovementQuery(const QString& goodsNo)
{
    if (goodsNo.isEmpty())
        return;
    // Set before the dialog opens, so the number is already there while the dialog is being
    // created.
    gMovementGoodsNo = goodsNo;
    OpenWindow(QStringLiteral("GoodsMovementQueryDialog"));
}

void FitMovementColumns(Report& report, int clientWidth)
{
    auto& columns = report.design().detail.columns;
    const int count = static_cast<int>(columns.size());
    if (count == 0)
        return;
    double sum = 0;
    for (const ReportColumn& c : columns)
        sum += c.width;
    const double last = columns.back().width;
    const double available = Report::pixelsToUnit(clientWidth);
    // With 7 columns n is 2, so only the last two are resized. If both are 2 wide and 3 is spare,
    // each becomes (2 * 2 + 3 - 0.52) / 2 = 3.24, and together they grow by 2.48.
    const int n = count - 5;
    const double spare = available - sum;
    if (!(spare > 0.0000001 || n < 4))
        return;
    // Five columns or fewer leave nothing to share: the widths would be
    // divided by n. A window narrower than the columns takes nothing from
    // them: shared out, the shortfall drove columns below zero width.
    if (n >= 1 && spare > 0) {
        for (int i = count - n; i < count; ++i)
            columns[static_cast<size_t>(i)].width = (n * last + spare - 0.52) / n;
    }
    // This is also reached with a negative spare when n is below 4, so the paper can shrink while
    // the columns stay. A page of 19 with 3 spare gives 21.48 and is held at 21.
    const double paper = report.design().page.width + spare - 0.52;
    if (paper > 0)
        report.design().page.width = paper > 21 ? 21 : paper;
}

void ResetGoodsMovementGlobals()
{
    gMovementSql = {};
    gMovementPeriod.clear();
}

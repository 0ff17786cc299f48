/*
 * Lays out the sheet of a saved stocktaking document in code, binds it to a query for that
 * document's lines and opens the preview. The query's column names, the declared fields and the
 * layout columns have to agree by name, so a renamed alias must be changed in each place.
 */
#include "movements/Stocktaking.h"

#include <QDate>

#include "core/Globals.h"
#include "core/ReportFiles.h"
#include "platform/report/Report.h"

namespace {

// The left joins keep a line whose goods or warehouse record is gone. %1 takes the amount, unit
// price times quantity.
const char* const kSelectHistoryLines =
    "SELECT 库房明细.单据编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 库房明细.单价 AS 平均单价, "
    "%1 AS 盈亏金额, 库房明细.发票号, 库房明细.数量 AS 盈亏数量, 库房明细.摘要, 库房明细.商品编号 AS 编号, "
    "仓库信息.名称 AS 仓库名称 FROM 库房明细 LEFT JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "LEFT JOIN 仓库信息 ON 库房明细.仓库编号 = 仓库信息.编号 WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID";

// Each box starts 5 cm wide; a caller that needs another width sets it afterwards, as the title
// does.
ReportBox headerBox(const QString& text, double left, double top, double height, double size, bool center)
{
    ReportBox box;
    box.text = text;
    box.left = left;
    box.top = top;
    box.width = 5.0;
    box.height = height;
    box.center = center;
    box.align = center ? ReportAlign::MiddleCenter : ReportAlign::Left | ReportAlign::Middle;
    box.font.size = size;
    return box;
}

} // namespace

void PrintStocktakingHistory(const QString& number)
{
    Report report;
    report.clear();
    ReportTemplate& design = report.design();
    design.title = QStringLiteral("历史盘点表");
    design.detail.adaptMethod = 3;
    design.detail.font.size = 10;
    design.reportHeader.height = 1.59;
    // The title holds its one line above the lines under it: in a 5 cm box
    // it wrapped and ran over 盘点仓库.
    ReportBox title = headerBox(QStringLiteral("库存盘点一览表（历史）"), 0, 0, 1.0, 18, true);
    title.width = 12.0;
    title.font.bold = true;
    // The name and date are those of the current user and day at printing, not of the saved
    // document.
    design.reportHeader.boxes = {
        title,
        headerBox(QStringLiteral("制表人:") + gCurrentUser.用户.名称, 0, 1.01, 0.61, 10, false),
        headerBox(QStringLiteral("盘点仓库:{仓库名称}"), 0, 1.01, 0.61, 10, true),
        headerBox(QStringLiteral("制作日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 12.41,
                  1.01, 0.61, 10, false),
    };
    struct Column {
        const char* name;
        double width;
        bool number;
    };
    for (const Column& c : {Column{"编号", 1.5875, false}, Column{"名称", 1.5875, false}, Column{"规格", 0.9525, false},
                            Column{"单位", 0.9525, false}, Column{"平均单价", 1.905, true},
                            Column{"盈亏金额", 2.2225, false}, Column{"发票号", 1.5875, false},
                            Column{"盈亏数量", 1.5875, true}, Column{"摘要", 2.0, false}}) {
        ReportColumn column;
        column.name = QString::fromUtf8(c.name);
        column.title = column.name;
        column.field = column.name;
        column.width = c.width;
        // 盈亏金额 is declared as a text field, so it is named here to be right-aligned like the
        // numbers.
        const bool right = c.number || column.name == QStringLiteral("盈亏金额");
        column.contentCell.align = right ? ReportAlign::Right | ReportAlign::Middle : ReportAlign::MiddleCenter;
        design.detail.columns.push_back(column);
        design.fields.push_back({column.name, c.number ? ReportField::Type::Number : ReportField::Type::Text});
    }
    // Belongs to no column; it is declared for the {仓库名称} marker in the report header.
    design.fields.push_back({QStringLiteral("仓库名称"), ReportField::Type::Text});
    report.setConnection(&gConnection);
    report.setQuery(QString::fromUtf8(kSelectHistoryLines)
                        .arg(gConnection.dialect().money(QStringLiteral("库房明细.单价 * 库房明细.数量"))),
                    {number});
    // The report is a local object, so the preview must be done with it when this call returns.
    PreviewReport(report);
}

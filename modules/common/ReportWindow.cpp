/*
 * Shows one stock or trade report in a window with a date range and, for some reports, a warehouse
 * choice. A ReportDefinition holds the texts and SQL pieces; BuildReportQuery joins them with the
 * filters common to the reports, and RunReportQuery opens the result and binds it to the grid. The
 * grid's refresh signal then leads to FormatReportColumns, while export and print take the grid as
 * it stands. The user and connection come from the module globals, so the window must live within
 * a call of the entry point.
 */
#include "modules/common/ReportWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

#include "core/ListFilling.h"
#include "core/StyledGrid.h"
#include "modules/common/ModuleEntry.h"
#include "modules/common/ModuleGridReport.h"
#include "modules/common/ModuleWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/ExportOptions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"

namespace {

// Amounts are rounded as money is held (both columns are numeric on
// PostgreSQL, whose exact product would keep eight decimals), so both
// backends show and export the same figures.
const char* const kDetailColumns =
    "SELECT 商品信息.名称 AS 货品名称, 供应商信息.名称 AS 供货单位, 库单信息.方式 AS 业务类型, %1 AS 数量, "
    "ROUND(库房明细.单价 * %1, 4) AS 金额, 库单信息.用户时间 AS 开单日期, 仓库信息.名称 AS 仓库, 库单信息.发票号 AS 发票号, "
    "库单信息.编号 AS 单号 "
    "FROM 库单信息 INNER JOIN 库房明细 ON 库单信息.编号 = 库房明细.单据编号 "
    "LEFT OUTER JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号 "
    "INNER JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "INNER JOIN 仓库信息 ON 库房明细.仓库编号 = 仓库信息.编号";

// ABS makes the totals positive for goods going out too: lines of -3 and -2 add up to 5.
const char* const kSummaryColumns =
    "SELECT 商品信息.名称 AS 货品名称, 库单信息.方式 AS 业务类型, SUM(ABS(库房明细.数量)) AS 数量, "
    "仓库信息.名称 AS 仓库 "
    "FROM 库单信息 INNER JOIN 库房明细 ON 库单信息.编号 = 库房明细.单据编号 "
    "INNER JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "INNER JOIN 仓库信息 ON 库房明细.仓库编号 = 仓库信息.编号";
// Grouping goes by name, not by code, so goods that share a name fall into one line.
const char* const kSummaryGroups = " GROUP BY 商品信息.名称, 库单信息.方式, 仓库信息.名称";

// Lists only warehouses the employee has a view row for, the same table the report query checks.
const char* const kWarehousesOfUser =
    "SELECT 仓库信息.编号, 仓库信息.名称 FROM 仓库查看权限 INNER JOIN 仓库信息 "
    "ON 仓库查看权限.仓库编号 = 仓库信息.编号 WHERE 仓库查看权限.员工编号 = ?";

// The quantity expression replaces both %1 marks, in the quantity and in the amount, so the two
// columns agree in sign.
ReportDefinition detail(const char* title, const char* heading, const char* document, const char* quantity,
                        const char* condition)
{
    return {QString::fromUtf8(title),
            QString::fromUtf8(heading),
            QString::fromUtf8(document),
            true,
            335,
            QString::fromUtf8(kDetailColumns).arg(QString::fromUtf8(quantity)),
            QString::fromUtf8(condition),
            QStringLiteral("库单信息.仓库编号"),
            QStringLiteral(" ORDER BY 开单日期 DESC, 供货单位")};
}

// The GROUP BY travels as the tail, because the WHERE clause still has to go between it and the
// joins.
ReportDefinition summary(const char* title, const char* heading, const char* document, const char* condition)
{
    return {QString::fromUtf8(title),
            QString::fromUtf8(heading),
            QString::fromUtf8(document),
            true,
            335,
            QString::fromUtf8(kSummaryColumns),
            QString::fromUtf8(condition),
            QStringLiteral("库房明细.仓库编号"),
            QString::fromUtf8(kSummaryGroups)};
}

} // namespace

const ReportDefinition& InboundDetailReport()
{
    // Built at the first call and kept, so the returned reference stays valid between calls.
    static const ReportDefinition r = detail("入库明细", "　 物品入库明细表", "物品入库明细表", "库房明细.数量",
                                             "库房明细.数量 > 0");
    return r;
}

const ReportDefinition& OutboundDetailReport()
{
    // Lines going out are stored with a negative quantity: -4 at a price of 2.5 is shown as 4 and
    // 10.
    static const ReportDefinition r = detail("出库明细", "　 物品出库明细表", "物品出库明细表", "ABS(库房明细.数量)",
                                             "库房明细.数量 < 0");
    return r;
}

const ReportDefinition& InboundSummaryReport()
{
    static const ReportDefinition r = summary("入库总汇", "　 物品入库总汇表", "物品入库总汇表", "库房明细.数量 > 0");
    return r;
}

const ReportDefinition& OutboundSummaryReport()
{
    static const ReportDefinition r = summary("出库总汇", "　 物品出库总汇表", "物品出库总汇表", "库房明细.数量 < 0");
    return r;
}

const ReportDefinition& SupplyDetailReport()
{
    // The inner join on suppliers drops documents without one, unlike the outer join of the
    // inbound and outbound details. Quantity and amount keep their stored sign here.
    static const ReportDefinition r{
        QStringLiteral("供货明细"),
        QStringLiteral("　 供货商供货明细表"),
        QStringLiteral("供商货供货明细"),
        false,
        333,
        QStringLiteral("SELECT 商品信息.名称 AS 货品名称, 供应商信息.名称 AS 供货单位, "
                       "CASE WHEN 库单信息.单据类型 = 7 THEN '采购' ELSE '退货' END AS 业务类型, "
                       "库房明细.数量 AS 数量, 库房明细.单价 * 库房明细.数量 AS 金额, 库单信息.用户时间 AS 开单日期, "
                       "仓库信息.名称 AS 仓库, 库单信息.发票号 AS 发票号, 库单信息.编号 AS 单号 "
                       "FROM 库单信息 INNER JOIN 库房明细 ON 库单信息.编号 = 库房明细.单据编号 "
                       "INNER JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号 "
                       "INNER JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
                       "INNER JOIN 仓库信息 ON 库单信息.仓库编号 = 仓库信息.编号"),
        QStringLiteral("库单信息.单据类型 IN (7, 10)"),
        {},
        QStringLiteral(" ORDER BY 开单日期 DESC, 供货单位")};
    return r;
}

const ReportDefinition& SalesDetailReport()
{
    // The customer is the document's supplier entry if there is one, else the applying employee,
    // else "-". Both are outer joins, so a sale with neither still appears.
    static const ReportDefinition r{
        QStringLiteral("销售明细"),
        QStringLiteral("　 对外销售明细表"),
        QStringLiteral("销售明细表"),
        false,
        333,
        QStringLiteral("SELECT 商品信息.名称 AS 货品名称, COALESCE(供应商信息.名称, 员工信息.名称, '-') AS 客户, "
                       "CASE WHEN 库单信息.单据类型 = 9 THEN '销售' ELSE '退货' END AS 业务类型, "
                       "ABS(库房明细.数量) AS 数量, ROUND(库房明细.单价 * ABS(库房明细.数量), 4) AS 金额, "
                       "库单信息.用户时间 AS 开单日期, 仓库信息.名称 AS 仓库, 库单信息.发票号 AS 发票号, "
                       "库单信息.编号 AS 单号 "
                       "FROM 库单信息 INNER JOIN 库房明细 ON 库单信息.编号 = 库房明细.单据编号 "
                       "INNER JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
                       "INNER JOIN 仓库信息 ON 库单信息.仓库编号 = 仓库信息.编号 "
                       "LEFT OUTER JOIN 员工信息 ON 库单信息.申请人 = 员工信息.编号 "
                       "LEFT OUTER JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号"),
        QStringLiteral("库单信息.单据类型 IN (8, 9)"),
        {},
        QStringLiteral(" ORDER BY 开单日期 DESC, 客户")};
    return r;
}

// Puts the statement together in the order SQL requires: joins, conditions, then grouping or
// sorting. The EXISTS clause applies whatever warehouse is chosen, so "all" means those the user
// may view.
ReportStatement BuildReportQuery(const ReportDefinition& report, const QString& startDate, const QString& endDate,
                                 const QString& userCode, const QString& warehouse)
{
    ReportStatement q;
    // The range starts at the first day as a date: a document date stored
    // without a time of day is then inside it on both backends; the end is
    // the last second of the last day.
    q.sql = report.select + QStringLiteral(" WHERE 库单信息.状态 = 1 AND ") + report.condition
        + QStringLiteral(" AND 库单信息.用户时间 BETWEEN ? AND ?"
                         " AND EXISTS (SELECT 仓库编号 FROM 仓库查看权限 WHERE 仓库编号 = 库房明细.仓库编号"
                         " AND 员工编号 = ?)");
    // The values follow the order of the question marks, so a definition's select and condition
    // must not contain any of their own.
    q.params = {startDate, endDate + QStringLiteral(" 23:59:59"), userCode};
    // A report without the choice ignores the warehouse passed in.
    if (report.warehouseChoice && !warehouse.isEmpty()) {
        q.sql += QStringLiteral(" AND ") + report.warehouseColumn + QStringLiteral(" = ?");
        q.params.append(warehouse);
    }
    q.sql += report.tail;
    return q;
}

ReportWindow::ReportWindow(const ReportDefinition& report, QWidget* parent) : Window(parent), m_report(report)
{
    setWindowTitle(report.title);
    resize(638, kModuleClientHeight);
    标签5 = MakeModuleHeading(this, report.heading, 632);
    // Reports without the choice get no combo box, hence the pointer tests further down.
    if (report.warehouseChoice) {
        CB_仓库 = new QComboBox(this);
        CB_仓库->setObjectName(QStringLiteral("CB_仓库"));
        CB_仓库->setGeometry(216, 10, 112, 20);
    }
    const QDate today = QDate::currentDate();
    Time_开始 = MakeModuleDateBox(this, QStringLiteral("Time_开始"), ReportWeekStart(today), report.startBoxX, 10, 106, 20);
    Time_结束 = MakeModuleDateBox(this, QStringLiteral("Time_结束"), today, 447, 10, 106, 20);
    Button_查询 = MakeModuleButton(this, QStringLiteral("Button_查询"), QStringLiteral("查询"), 561, 9, 63, 22);
    标签1 = MakeModuleLabel(this, QStringLiteral("标签1"), {}, 0, 40, 632, 412);
    // Created after 标签1, whose area reaches down to 452, so that the two lower buttons lie above
    // it.
    Button_导出 = MakeModuleButton(this, QStringLiteral("Button_导出"), QStringLiteral("导出"), 400, 420, 96, 26);
    Button_打印 = MakeModuleButton(this, QStringLiteral("Button_打印"), QStringLiteral("打印"), 516, 420, 96, 26);
    画板 = MakeModuleCanvas(this);
    connect(Button_查询, &QAbstractButton::clicked, this, &ReportWindow::RunReportQuery);
    connect(Button_导出, &QAbstractButton::clicked, this, &ReportWindow::ExportReport);
    connect(Button_打印, &QAbstractButton::clicked, this, &ReportWindow::PrintReport);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::onCreated()
{
    if (CB_仓库) {
        FillComboFromTable(CB_仓库, QString::fromUtf8(kWarehousesOfUser), true, {gModuleUser->用户.编号});
        // The entry for all warehouses takes index 0; RunReportQuery relies on this and filters
        // only for an index above 0.
        CB_仓库->insertItem(0, QStringLiteral("所有仓库"), 0);
        CB_仓库->setCurrentIndex(0);
    }
    ApplyModuleWindowConventions(this, m_painter, 画板, {Button_查询, Button_打印, Button_导出});
    // The recordset needs the lent connection before the first query below.
    m_records.setActiveConnection(gModuleConnection);
    // The grid is a child of 标签1 and ends at 40 + 8 + 364 = 412, 8 above the buttons.
    grid = CreateModuleGrid(标签1, 8, 8, 616, 364);
    grid->setObjectName(QStringLiteral("grid"));
    // Connected before the first query so that the first filling is formatted too.
    connect(grid, &FlexGrid::afterDataRefresh, this, &ReportWindow::FormatReportColumns);
    RunReportQuery();
}

void ReportWindow::onWillBeDestroyed()
{
    // The grid lets go of the records before they are closed.
    if (grid)
        grid->setDataSource(nullptr);
    m_records.close();
}

void ReportWindow::RunReportQuery()
{
    // With the dates refused, the previous list and its period both stay.
    if (!CheckDateBoxes(this))
        return;
    const QString startDate = Time_开始->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString endDate = Time_结束->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The period is stored with the query, not read from the boxes when printing, so a report
    // names the range of the list shown even if the dates were changed since.
    m_start = startDate + QStringLiteral(" 00:00:00");
    m_end = endDate + QStringLiteral(" 23:59:59");
    QString warehouse;
    if (CB_仓库 && CB_仓库->currentIndex() > 0)
        warehouse = QString::number(CB_仓库->currentData().toLongLong());
    const ReportStatement q = BuildReportQuery(m_report, startDate, endDate, gModuleUser->用户.编号, warehouse);
    // A failing query leaves the list empty; the window shows no message of its own.
    m_records.open(q.sql, q.params);
    grid->setDataSource(&m_records);
}

// Runs after a data refresh. Currency marks are taken out of the column formats, so "$#,##0.00"
// becomes "#,##0.00", and the widths are fitted last, to the final texts.
void ReportWindow::FormatReportColumns()
{
    for (int col = 0; col < grid->Cols(); ++col) {
        QString format = grid->ColFormat(col);
        format.remove(u'$').remove(QStringLiteral("Currency"));
        grid->setColFormat(col, format);
    }
    FormatGridNumberColumn(*grid, 2);
    // Without columns the range would be 0 to -1.
    if (grid->Cols() > 0)
        grid->AutoSize(0, grid->Cols() - 1);
}

QString ReportWindow::periodText() const
{
    // The first ten characters are the date, which cuts off the time of day.
    return m_start.left(10) + QStringLiteral("/") + m_end.left(10);
}

void ReportWindow::ExportReport()
{
    const QString chosen = FileDialog::saveFile({}, QStringLiteral("Excel文件 (*.xlsx)"));
    // An empty path means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // The list is exported as it stands in the grid, without a new query.
    ModuleGridReport(grid, m_report.documentName, periodText(), 0, false, ExportOptions::WorkbookPath(chosen), true, this);
}

void ReportWindow::PrintReport()
{
    // The preview flag is tested first, so the empty file name is not used.
    ModuleGridReport(grid, m_report.documentName, periodText(), 0, true, {}, false, this);
}

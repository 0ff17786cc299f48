/*
 * Holds the statements and layout logic of two summary lists and the window that runs them in a
 * report viewer. Each definition pairs a template with a grouped statement that takes two date
 * values. The constructor builds the controls, and onCreated then makes the viewer and the one
 * Report that querying, export and print share. The query button reads the date boxes into that
 * Report and refreshes the viewer, while export and print use the Report with the query it last
 * received.
 */
#include "modules/common/SummaryViewerWindow.h"

#include <QDateEdit>
#include <QLabel>

#include "core/ReportFiles.h"
#include "modules/common/ModuleEntry.h"
#include "modules/common/ModuleGridReport.h"
#include "modules/common/ModuleWindow.h"
#include "platform/report/ExportOptions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PictureButton.h"

// Amounts are rounded as money is held, so both backends show the same sums.
const SummaryDefinition& SupplySummary()
{
    // A function-local static, because the window keeps only a reference to its definition. The
    // inner join on the supplier leaves out documents whose supplier number matches no row, and
    // quantities are summed with the sign they are stored with.
    static const SummaryDefinition s{
        QStringLiteral("供货汇总"), QStringLiteral("　 供货商供货汇总表"), QStringLiteral("\\Reports\\supplysummary.grf"),
        QStringLiteral("SELECT 供应商信息.名称 AS 供货单位, "
                       "CASE WHEN 库单信息.单据类型 = 7 THEN '采购' ELSE '退货' END AS 类型, "
                       "SUM(库房明细.数量) AS 数量, ROUND(SUM(库房明细.单价 * 库房明细.数量), 4) AS 金额 "
                       "FROM 库单信息 INNER JOIN 库房明细 ON 库单信息.编号 = 库房明细.单据编号 "
                       "INNER JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号 "
                       "WHERE 库单信息.状态 = 1 AND 库单信息.单据类型 IN (7, 10) AND 库单信息.用户时间 BETWEEN ? AND ? "
                       "GROUP BY 供应商信息.名称, 库单信息.单据类型 ORDER BY 供货单位")};
    return s;
}

const SummaryDefinition& SalesSummary()
{
    // The outer join keeps documents without a matching partner; their NULL names form one group,
    // shown as 个人. ABS makes sales and returns both count as positive, so only the type column
    // tells them apart.
    static const SummaryDefinition s{
        QStringLiteral("销售汇总"), QStringLiteral("　 对外销售汇总表"), QStringLiteral("\\Reports\\salessummary.grf"),
        QStringLiteral("SELECT COALESCE(供应商信息.名称, '个人') AS 客户, "
                       "CASE WHEN 库单信息.单据类型 = 9 THEN '销售' ELSE '退货' END AS 类型, "
                       "SUM(ABS(库房明细.数量)) AS 数量, ROUND(SUM(库房明细.单价 * ABS(库房明细.数量)), 4) AS 金额 "
                       "FROM 库单信息 INNER JOIN 库房明细 ON 库单信息.编号 = 库房明细.单据编号 "
                       "LEFT OUTER JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号 "
                       "WHERE 库单信息.状态 = 1 AND 库单信息.单据类型 IN (8, 9) AND 库单信息.用户时间 BETWEEN ? AND ? "
                       "GROUP BY 供应商信息.名称, 库单信息.单据类型 ORDER BY 客户")};
    return s;
}

// BETWEEN includes both ends, so the time added to the last day keeps that whole day: 2024-03-31
// becomes 2024-03-31 23:59:59, and a document of 14:05 that day still counts. The order matches
// the two placeholders.
QVariantList SummaryRange(const QString& startDate, const QString& endDate)
{
    // The first day as a date: a document date without a time of day is
    // inside the range on both backends.
    return {startDate, endDate + QStringLiteral(" 23:59:59")};
}

void FitSummaryColumns(Report& report, int viewerWidth)
{
    auto& columns = report.design().detail.columns;
    const int count = static_cast<int>(columns.size());
    if (count == 0)
        return;
    double sum = 0;
    for (const ReportColumn& c : columns)
        sum += c.width;
    const double last = columns.back().width;
    const double available = Report::pixelsToUnit(viewerWidth - 16);
    const int n = count - 1;
    const double allowance = report.records().recordCount() > 13 ? 0.52 : 0.02;
    const double diff = available - sum;
    // Goes on when there is width left over, or with at most four columns even if they must
    // shrink. Five or more columns that already fill the viewer keep their widths.
    if (!(diff > 0.0000001 || n <= 3))
        return;
    if (n >= 1) {
        // Takes the last column's width as that of every column after the first. Widths 3, 2, 2, 2
        // with 12.02 available and few records give diff 3.02 and (6 + 3.02 - 0.02) / 3 = 3 each,
        // 12 in total. A second run then finds diff equal to the allowance and changes nothing.
        for (int i = 1; i < count; ++i)
            columns[static_cast<size_t>(i)].width = (n * last + diff - allowance) / n;
    }
    const double paper = report.design().page.width + diff - allowance;
    if (paper > 0)
        report.design().page.width = paper - 21 <= 0.0000001 ? paper : 21;
}

SummaryViewerWindow::SummaryViewerWindow(const SummaryDefinition& summary, QWidget* parent)
    : Window(parent), m_summary(summary)
{
    setWindowTitle(summary.title);
    resize(638, kModuleClientHeight);
    标签5 = MakeModuleHeading(this, summary.heading, 632);
    const QDate today = QDate::currentDate();
    Time_开始 = MakeModuleDateBox(this, QStringLiteral("Time_开始"), ReportWeekStart(today), 333, 10, 106, 20);
    Time_结束 = MakeModuleDateBox(this, QStringLiteral("Time_结束"), today, 447, 10, 106, 20);
    Button_全选 = MakeModuleButton(this, QStringLiteral("Button_全选"), QStringLiteral("查询"), 561, 9, 63, 22);
    标签1 = MakeModuleLabel(this, QStringLiteral("标签1"), {}, 0, 40, 632, 412);
    Button_导出 = MakeModuleButton(this, QStringLiteral("Button_导出"), QStringLiteral("导出"), 400, 421, 96, 26);
    Button_打印 = MakeModuleButton(this, QStringLiteral("Button_打印"), QStringLiteral("打印"), 516, 421, 96, 26);
    画板 = MakeModuleCanvas(this);
    connect(Button_全选, &QAbstractButton::clicked, this, &SummaryViewerWindow::RefreshSummary);
    connect(Button_导出, &QAbstractButton::clicked, this, &SummaryViewerWindow::ExportSummary);
    connect(Button_打印, &QAbstractButton::clicked, this, &SummaryViewerWindow::PrintSummary);
}

// Defined here, where Report is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
SummaryViewerWindow::~SummaryViewerWindow() = default;

void SummaryViewerWindow::onCreated()
{
    ApplyModuleWindowConventions(this, m_painter, 画板, {Button_全选, Button_打印, Button_导出});
    ReportViewer* viewer = m_host.Create(标签1, 8, 8, 616, 364);
    viewer->setObjectName(QStringLiteral("viewer"));
    m_report = std::make_unique<Report>();
    // Connected before start() so that the first run is fitted too. The label is built 632 wide,
    // and less the 16 taken off in the fitting that leaves 616, the width passed for the viewer.
    connect(m_report.get(), &Report::processEnd, this, [this] { FitSummaryColumns(*m_report, 标签1->width()); });
    // A missing template leaves the viewer empty; the viewer tells why.
    m_report->loadFromFile(ReportTemplatePath(m_summary.templateFile));
    m_report->setConnection(gModuleConnection);
    setQuery();
    viewer->setReport(m_report.get());
    viewer->setGridTitle3D(true);
    viewer->setShowHeader(false);
    viewer->setBorderStyle(3);
    viewer->setGridCenterView(false);
    viewer->setBackgroundColor(0x808080);
    viewer->setResortable(true);
    viewer->setColumnMove(false);
    viewer->setSelectionBackColor(0xFFEEDD);
    viewer->setSelectionForeColor(0x808080);
    viewer->start();
    viewer->resizeColumnToFitText();
}

void SummaryViewerWindow::setQuery()
{
    m_report->setQuery(m_summary.statement,
                       SummaryRange(Time_开始->date().toString(QStringLiteral("yyyy-MM-dd")),
                                    Time_结束->date().toString(QStringLiteral("yyyy-MM-dd"))));
}

void SummaryViewerWindow::RefreshSummary()
{
    // When the check fails, the report keeps its previous query and the viewer is not refreshed.
    if (!CheckDateBoxes(this))
        return;
    setQuery();
    if (ReportViewer* viewer = m_host.viewer()) {
        viewer->refresh();
        viewer->resizeColumnToFitText();
    }
}

void SummaryViewerWindow::ExportSummary()
{
    const QString chosen = FileDialog::saveFile({}, QStringLiteral("Excel文件 (*.xlsx)"));
    if (chosen.isEmpty())
        return;
    // Dates changed since the last query have no effect here, as the boxes are not read again.
    // Needs onCreated to have run, which creates the report.
    ExportReportToWorkbook(*m_report, ExportOptions::WorkbookPath(chosen), this);
}

void SummaryViewerWindow::PrintSummary()
{
    PreviewReport(*m_report, this);
}

// A fitted list of 100,000 rows laid out, and a 10,000-row grid printed as a list report to PDF and to an .xlsx workbook
// (the program's list and a report module's list),
// each beside a baseline in the same run: the same cells drawn straight onto
// a PDF writer at fixed places, and written straight into a workbook.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "core/GridReport.h"
#include "modules/common/ModuleGridReport.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportOutput.h"

namespace {

constexpr int kRows = 10000;
const QStringList kCaptions = {QStringLiteral("行号"), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
                               QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

FlexGrid& grid()
{
    static FlexGrid* g = [] {
        auto* grid = new FlexGrid;
        grid->setFormatString(kCaptions.join(u'|'));
        for (int i = 1; i <= kRows; ++i) {
            grid->AddItem(QStringList{QString::number(i), QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')),
                                      QStringLiteral("物品名称%1号").arg(i), QStringLiteral("规格%1").arg(i % 17),
                                      QStringLiteral("个"), QString::number(i % 50 + 1), QStringLiteral("12.5"),
                                      QString::number((i % 50 + 1) * 12.5)}
                              .join(u'\t'));
        }
        for (int c = 0; c < kCaptions.size(); ++c)
            grid->setColWidth(c, 1200);
        return grid;
    }();
    return *g;
}

// Runs a case once untimed, then as often as the benchmark asks, so that no
// case pays for the fonts, glyph caches and heap that a case run before it
// would otherwise have warmed for it.
template <typename Work>
void runWarm(benchmark::State& state, Work work)
{
    work();
    for (auto _ : state)
        work();
}

using Exporter = bool (*)(Report&, const QString&, QString*, const ReportProgress&);

// The grid's list report written through one of the report outputs.
void exportGridReport(benchmark::State& state, Exporter exporter, const QString& file)
{
    FlexGrid& g = grid();
    const QString path = folder().filePath(file);
    runWarm(state, [&] {
        PrepareGridReport(&g, QStringLiteral("物品清单"), QString(), 0);
        if (!exporter(*gReportObject, path, nullptr, {}))
            state.SkipWithError("export failed");
    });
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GridReportToPdf(benchmark::State& state)
{
    exportGridReport(state, &ReportOutput::exportPdf, QStringLiteral("list.pdf"));
}

void BM_GridReportToXlsx(benchmark::State& state)
{
    exportGridReport(state, &ReportOutput::exportXlsx, QStringLiteral("list.xlsx"));
}

// A report module's list of the grid: exported to a chosen workbook, or
// previewed (the preview writing the PDF).
void BM_ModuleGridReportToPdf(benchmark::State& state)
{
    FlexGrid& g = grid();
    const QString path = folder().filePath(QStringLiteral("module.pdf"));
    const auto previous = ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        if (!ReportOutput::exportPdf(report, path))
            state.SkipWithError("export failed");
    });
    runWarm(state, [&] {
        ModuleGridReport(&g, QStringLiteral("物品入库明细表"), QStringLiteral("2026-01-01/2026-12-31"), 0, true, {}, false);
    });
    ReportOutput::setPreviewHandler(previous);
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ModuleGridReportToXlsx(benchmark::State& state)
{
    FlexGrid& g = grid();
    const QString path = folder().filePath(QStringLiteral("module.xlsx"));
    const auto previous = ReportOutput::setOpenFileHandler([](const QString&) {});
    runWarm(state, [&] {
        ModuleGridReport(&g, QStringLiteral("物品入库明细表"), QStringLiteral("2026-01-01/2026-12-31"), 0, false, path, true);
    });
    ReportOutput::setOpenFileHandler(previous);
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Baseline: the same cell texts drawn at fixed places, 45 rows a page.
void BM_BaselinePdfDrawText(benchmark::State& state)
{
    FlexGrid& g = grid();
    const QString path = folder().filePath(QStringLiteral("raw.pdf"));
    runWarm(state, [&] {
        QPdfWriter writer(path);
        writer.setResolution(600);
        QPainter painter(&writer);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSize(10);
        painter.setFont(font);
        const int rowHeight = 140;
        const int colWidth = 500;
        for (int r = 0; r <= kRows; ++r) {
            const int line = r % 45;
            if (r > 0 && line == 0)
                writer.newPage();
            for (int c = 0; c < g.Cols(); ++c)
                painter.drawText(QRect(350 + c * colWidth, 350 + line * rowHeight, colWidth, rowHeight), Qt::AlignCenter,
                                 g.TextMatrix(r, c));
        }
    });
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Baseline: the same cells written straight into a workbook.
void BM_BaselineXlsxWrite(benchmark::State& state)
{
    FlexGrid& g = grid();
    const QByteArray path = folder().filePath(QStringLiteral("raw.xlsx")).toUtf8();
    runWarm(state, [&] {
        lxw_workbook* book = workbook_new(path.constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (int r = 0; r <= kRows; ++r) {
            for (int c = 0; c < g.Cols(); ++c)
                worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), g.TextMatrix(r, c).toUtf8().constData(), nullptr);
        }
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("write failed");
    });
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// A fitted list of 100,000 rows laid out for a 600-dpi page, as a PDF is
// written: codes, words, a unit and amounts in number formats.
void BM_FittedListLayout(benchmark::State& state)
{
    constexpr int kListRows = 100000;
    Report report;
    ReportTemplate& t = report.design();
    t.detail.fitText = true;
    const char* names[] = {"编号", "名称", "规格", "单位", "数量", "单价", "金额"};
    for (const char* name : names) {
        ReportColumn c;
        c.name = c.title = c.field = QString::fromUtf8(name);
        c.width = 2.5;
        t.detail.columns.push_back(c);
    }
    t.detail.columns[4].contentCell.format = QStringLiteral("#,##0.00");
    t.detail.columns[5].contentCell.format = QStringLiteral("#,##0.00");
    t.detail.columns[6].contentCell.format = QStringLiteral("#,##0.00");
    t.detail.columns[6].total = QStringLiteral("sum");
    QObject::connect(&report, &Report::fetchRecord, &report, [&report] {
        ReportRecordset& r = report.records();
        for (const char* name : {"编号", "名称", "规格", "单位", "数量", "单价", "金额"})
            r.addField(QString::fromUtf8(name));
        for (int i = 1; i <= kListRows; ++i) {
            r.append();
            r.setValue(0, QStringLiteral("%1").arg(i, 16, 10, QLatin1Char('0')));
            r.setValue(1, QStringLiteral("物品名称%1号 型材").arg(i % 3000));
            r.setValue(2, QStringLiteral("规格%1").arg(i % 17));
            r.setValue(3, QStringLiteral("个"));
            r.setValue(4, (i % 50 + 1) * 1.5);
            r.setValue(5, 12.5 + i % 100);
            r.setValue(6, (i % 50 + 1) * 1.5 * (12.5 + i % 100));
            r.post();
        }
    });
    if (!report.run()) {
        state.SkipWithError("report failed");
        return;
    }
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(23622);
    device.setDotsPerMeterY(23622);
    int pages = 0;
    runWarm(state, [&] { pages = ReportLayout::build(report, &device).pageCount(); });
    state.counters["pages"] = pages;
    state.counters["rows/s"] = benchmark::Counter(kListRows, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_FittedListLayout)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselinePdfDrawText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridReportToXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineXlsxWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModuleGridReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModuleGridReportToXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

// The benchmark carries the modules' common code, not a module window.
void RunModuleWindow() {}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Turns a grid on screen into a printed or exported report. PrepareGridReport makes a new Report
 * in gReportObject, notes the grid and the row choice in two more globals, and lays out header and
 * columns; PrintDocumentTemplate loads its layout from a file instead. No rows are copied at that
 * point: they are read from the grid through those globals when the report raises its fetchRecord
 * event. The grid must therefore stay alive, with its columns unchanged, until the output is
 * finished.
 */
#include "core/GridReport.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Globals.h"
#include "core/ReportFiles.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageBoxService.h"

std::unique_ptr<Report> gReportObject;
QPointer<FlexGrid> gReportGrid;
int gReportSelectedOnly = 0;

namespace {

constexpr int kGreyTitle = 12632256;  // 0xC0C0C0

// The visible data columns of a grid with the record field each one fills.
// A caption that repeats gets its own field ("名称#2"), so each report
// column prints its own grid column; the title stays the caption.
std::vector<std::pair<int, QString>> gridFields(const FlexGrid& grid)
{
    // Layout and row copying each call this and meet only through the field names, so both calls
    // must see the same visible columns. Captions 名称, 数量, 名称 give the fields 名称, 数量, 名称#2.
    std::vector<std::pair<int, QString>> fields;
    QHash<QString, int> seen;
    for (int col = grid.FixedCols(); col < grid.Cols(); ++col) {
        if (grid.ColHidden(col))
            continue;
        const QString caption = grid.TextMatrix(0, col);
        const int n = ++seen[caption];
        fields.emplace_back(col, n == 1 ? caption : QStringLiteral("%1#%2").arg(caption).arg(n));
    }
    return fields;
}

ReportBox headerBox(double top, double height, double width, double points, bool bold, const QString& text)
{
    ReportBox b;
    b.top = top;
    b.height = height;
    b.width = width;
    b.font.size = points;
    b.font.bold = bold;
    b.text = text;
    return b;
}

// The width in centimetres a one-line text needs in a box of the report,
// measured at printer resolution with a little room for the box's padding.
double oneLineWidth(const ReportBox& box, const ReportTemplate& design, const QString& text)
{
    constexpr int kPrinterDpi = 1200;
    // Nothing is painted on this image; it only gives the font metrics a resolution. An advance of
    // 2400 dots at 1200 dpi is 2 inches, so the result is 5.08 + 0.3 = 5.38 cm.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(kPrinterDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kPrinterDpi / 0.0254));
    const QFontMetricsF metrics(box.font.over(design.font).toQFont(), &device);
    return metrics.horizontalAdvance(text) / device.logicalDpiX() * 2.54 + 0.3;
}

std::unique_ptr<Report> newGridReport(FlexGrid* grid, int selectedOnly)
{
    auto report = std::make_unique<Report>();
    // The event handlers take no arguments, so the grid and the row choice reach them through
    // these globals.
    gReportGrid = grid;
    gReportSelectedOnly = selectedOnly;
    // The report is also the receiver, so both connections end when it is destroyed.
    QObject::connect(report.get(), &Report::initialize, report.get(), &OnGridReportInitialize);
    QObject::connect(report.get(), &Report::fetchRecord, report.get(), &OnGridReportFetchRecord);
    return report;
}

} // namespace

void BuildGridReport(Report& report, const FlexGrid& grid, const QString& title, const QString& subtitle)
{
    BuildGridReport(report, grid, title, subtitle, gCurrentUser.用户.名称);
}

void BuildGridReport(Report& report, const FlexGrid& grid, const QString& title, const QString& subtitle,
                     const QString& makerName)
{
    // A reference to the report's own design: every change below takes effect in place.
    ReportTemplate& t = report.design();
    t.title = title;
    t.page.landscape = false;
    t.detail.borders = 7;
    t.detail.font.size = 10;
    t.detail.titleRepeat = 2;
    t.detail.fitText = true;
    t.reportHeader.height = 1.59;
    t.reportHeader.repeatOnPage = true;

    ReportBox titleBox = headerBox(0, 1.2, 5, 18, true, title);
    titleBox.center = true;
    titleBox.align = ReportAlign::MiddleCenter;
    ReportBox maker = headerBox(1.01, 0.61, 5, 10, false, QStringLiteral("制表人:") + makerName);
    maker.left = 0;
    ReportBox sub = headerBox(1.01, 0.61, 5, 10, false, subtitle);
    // A period subtitle is longer than the box: wrapped, it ran over the
    // title and under the column titles. The centred box widens instead.
    sub.width = std::max(sub.width, oneLineWidth(sub, t, subtitle));
    sub.center = true;
    sub.align = ReportAlign::MiddleCenter;
    ReportBox date = headerBox(1.01, 0.61, 3.6, 10, false,
                               QStringLiteral("制作日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    date.left = 12.41;
    date.align = ReportAlign::Left;
    // Texts of this layout are the program's, not placeholders.
    for (ReportBox* b : {&titleBox, &maker, &sub, &date}) {
        // Doubling a brace keeps it as a literal character: "A{1}" is stored as "A{{1}}". It is
        // done after the subtitle was measured, so the extra braces do not widen the box.
        b->text.replace(QStringLiteral("{"), QStringLiteral("{{")).replace(QStringLiteral("}"), QStringLiteral("}}"));
        t.reportHeader.boxes.push_back(*b);
    }

    for (const auto& [col, field] : gridFields(grid)) {
        t.fields.push_back({field, ReportField::Type::Text});
        ReportColumn c;
        c.name = field;
        c.title = grid.TextMatrix(0, col);
        c.field = field;
        // Grid widths count 15 units to the pixel: 1500 becomes 100 pixels before the conversion
        // to the report's unit.
        c.width = Report::pixelsToUnit(grid.ColWidth(col) / 15.0);
        c.titleCell.align = ReportAlign::MiddleCenter;
        c.titleCell.backColor = kGreyTitle;
        c.contentCell.align = ReportAlign::MiddleCenter;
        c.contentCell.canGrow = true;
        c.contentCell.canShrink = true;
        t.detail.columns.push_back(c);
    }
}

// The handlers work on gReportObject, not on the sender, so a report kept elsewhere gets nothing
// from them.
void OnGridReportInitialize()
{
    if (gReportObject)
        gReportObject->design().detail.adaptMethod = 3;
}

void OnGridReportFetchRecord()
{
    // gReportGrid turns null by itself when the grid is destroyed; the report then simply has no
    // records.
    if (!gReportObject || !gReportGrid)
        return;
    const FlexGrid& grid = *gReportGrid;
    ReportRecordset& records = gReportObject->records();
    std::vector<std::pair<int, int>> columns;  // grid column, record field
    // Fields are looked up once by name, so the row loop needs only their indexes.
    for (const auto& [col, field] : gridFields(grid))
        columns.emplace_back(col, records.addField(field));

    std::vector<int> rows;
    if (gReportSelectedOnly == 0) {
        // Row 0 holds the captions and is not data: a grid of 4 rows gives records for rows 1 to
        // 3.
        for (int row = 1; row < grid.Rows(); ++row)
            rows.push_back(row);
    } else {
        // Records follow the order in which the rows were selected, not their order in the grid.
        rows = grid.selectedRowsInSelectionOrder();
    }
    for (const int row : rows) {
        records.append();
        for (const auto& [col, field] : columns)
            records.setValue(field, grid.TextMatrix(row, col));
        records.post();
    }
}

void PrepareGridReport(FlexGrid* grid, const QString& title, const QString& subtitle, int selectedOnly)
{
    PrepareGridReport(grid, title, subtitle, selectedOnly, gCurrentUser.用户.名称);
}

void PrepareGridReport(FlexGrid* grid, const QString& title, const QString& subtitle, int selectedOnly,
                       const QString& maker)
{
    // The old report goes before the grid is checked, so a null grid leaves gReportObject empty.
    // OutputGridReport relies on that to stop.
    gReportObject.reset();
    if (!grid)
        return;
    gReportObject = newGridReport(grid, selectedOnly);
    BuildGridReport(*gReportObject, *grid, title, subtitle, maker);
}

void OutputGridReport(FlexGrid* grid, const QString& title, const QString& subtitle, int selectedOnly, bool preview,
                      QWidget* parent)
{
    PrepareGridReport(grid, title, subtitle, selectedOnly);
    if (!gReportObject)
        return;
    if (preview)
        PreviewReport(*gReportObject, parent);
    else
        ExportReportToProgramFolder(*gReportObject, title, parent);
}

void PrintDocumentTemplate(FlexGrid* grid, const QString& templateFile, const std::optional<QString>& p1,
                           const std::optional<QString>& p2, const std::optional<QString>& p3,
                           const std::optional<QString>& p4, const std::optional<QString>& p5, bool preview,
                           QWidget* parent)
{
    gReportObject.reset();
    if (!grid)
        return;
    // 0 copies all data rows. The columns come from the template, so BuildGridReport is not
    // called.
    gReportObject = newGridReport(grid, 0);
    Report& report = *gReportObject;
    if (!report.loadFromFile(templateFile)) {
        MessageBoxService::show(QStringLiteral("无法打开报表模板:") + report.errorText(), MessageBoxService::Warning);
        return;
    }
    report.setConnection(&gConnection);
    const std::optional<QString>* values[] = {&p1, &p2, &p3, &p4, &p5};
    for (int i = 0; i < 5; ++i) {
        // A text that was not given leaves the template's own parameter value; one given as an
        // empty string replaces it.
        if (*values[i])
            report.setParameter(QStringLiteral("参数%1").arg(i + 1), **values[i]);
    }
    report.design().detail.fitText = true;
    if (preview) {
        PreviewReport(report, parent);
        return;
    }
    // Read back from the report, so a value set in the template also counts when p1 was not given.
    // A blank one gives way to the report's title.
    QString name = report.parameterText(QStringLiteral("参数1"));
    if (name.trimmed().isEmpty())
        name = report.title();
    ExportReportToProgramFolder(report, name, parent);
}

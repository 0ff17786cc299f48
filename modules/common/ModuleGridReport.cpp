#include "modules/common/ModuleGridReport.h"

#include "core/GridReport.h"
#include "core/ReportFiles.h"
#include "modules/common/ModuleEntry.h"
#include "platform/report/Report.h"

void ModuleGridReport(FlexGrid* grid, const QString& title, const QString& period, int selectedOnly, bool preview,
                      const QString& fileName, bool exportToFile, QWidget* parent)
{
    PrepareGridReport(grid, title, period, selectedOnly, gModuleUser->用户.名称);
    if (!gReportObject)
        return;
    Report& report = *gReportObject;
    // The date box sits at the right edge, so its text keeps to the right.
    auto& boxes = report.design().reportHeader.boxes;
    if (boxes.size() >= 4) {
        boxes[3].width = 5.0;
        boxes[3].align = ReportAlign::Middle | ReportAlign::Right;
    }
    if (preview)
        PreviewReport(report, parent);
    else if (exportToFile)
        ExportReportToWorkbook(report, fileName, parent);
    else
        ExportReportToProgramFolder(report, title, parent);
    // The report holds texts of this library, which is unloaded after the
    // call; the program's report object must not keep them.
    gReportObject.reset();
}

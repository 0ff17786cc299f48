#include "shell/ShellGlobals.h"

#include "platform/report/Report.h"
#include "shell/AssetMainWindow.h"
#include "shell/OnlineUpdate.h"
#include "shell/ProgramEnd.h"
#include "shell/ReportDesignerWindow.h"

void ResetShellGlobals()
{
    gUpdateSettings = {};
    gPendingReplacements.clear();
    SetProgramEndAction(nullptr);

    gAssetListGrid = nullptr;
    gRepairAssetNo.clear();
    gDeletionAsset = {};
    gDeleteAssetRow = 0;
    gSuppressTreeToggle = 0;

    gReportDesigner = ReportDesignerHost();
    for (const QMetaObject::Connection& link : gReportDesignerEvents)
        QObject::disconnect(link);
    gReportDesignerEvents.clear();
    gReportOpenedInDesigner = 0;
    gDesignerSaveReport.reset();
}

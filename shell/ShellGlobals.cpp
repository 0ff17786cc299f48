#include "shell/ShellGlobals.h"

#include "platform/report/Report.h"
#include "shell/AssetMainWindow.h"
#include "shell/OnlineUpdate.h"
#include "shell/ProgramEnd.h"
#include "shell/ReportDesignerWindow.h"
#include "shell/core/Globals.h"
#include "shell/core/GridReport.h"
#include "shell/core/WindowRegistry.h"

void ResetShellGlobals()
{
    ReleaseGlobals();
    gMainMode = 0;
    gLoginOk = 0;
    // The painters keep the canvases of the windows that bound them.
    gBasicDataPainter = ItemListPainter();
    gNavMenuPainter = ItemListPainterAlt();
    gBasicDataKind = 0;
    gFlowDocType = 0;
    gDocumentQueryTarget = 0;
    gAssetLogQueryKind = 0;

    gReportObject.reset();
    gReportGrid.clear();
    gReportSelectedOnly = 0;
    gUpdateSettings = {};
    gPendingReplacements.clear();
    ClearWindowRegistry();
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

/*
 * Runs the core's own reset and then a list of plain function pointers that the subsystems have
 * added.
 */
#include "core/GlobalsReset.h"

#include <algorithm>
#include <vector>

#include "core/Globals.h"
#include "platform/report/Report.h"
#include "core/GridOptions.h"
#include "core/GridReport.h"
#include "core/ProgramEnd.h"
#include "core/WindowRegistry.h"

namespace {

std::vector<void (*)()>& resets()
{
    // Built on first use, so a registration made while another source file's statics are being
    // initialised already finds the list.
    static std::vector<void (*)()> registered;
    return registered;
}

void resetCoreGlobals()
{
    ReleaseGlobals();
    // ReleaseGlobals leaves these two as they are.
    gMainMode = 0;
    gLoginOk = 0;
    // The painters keep the canvases of the windows that bound them.
    gBasicDataPainter = ItemListPainter();
    gNavMenuPainter = ItemListPainterAlt();
    gBasicDataKind = 0;
    gFlowDocType = 0;
    gDocumentQueryTarget = 0;
    gAssetLogQueryKind = 0;
    gAssetListGrid = nullptr;
    SetProgramEndAction(nullptr);

    gReportObject.reset();
    gReportGrid.clear();
    gReportSelectedOnly = 0;
    ClearWindowRegistry();
}

} // namespace

// Functions are compared by address, so registering twice does not run a reset twice.
void RegisterGlobalsReset(void (*reset)())
{
    std::vector<void (*)()>& all = resets();
    if (std::find(all.begin(), all.end(), reset) == all.end())
        all.push_back(reset);
}

void ResetRegisteredGlobals()
{
    resetCoreGlobals();
    for (void (*reset)() : resets())
        reset();
}

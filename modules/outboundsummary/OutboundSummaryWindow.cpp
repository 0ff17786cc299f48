/*
 * Opens a report window as a module, handing the base class the OutboundSummaryReport() result as
 * its setup.
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/ReportWindow.h"

class OutboundSummaryWindow : public ReportWindow {
    Q_OBJECT
public:
    OutboundSummaryWindow() : ReportWindow(OutboundSummaryReport()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new OutboundSummaryWindow);
}

#include "OutboundSummaryWindow.moc"

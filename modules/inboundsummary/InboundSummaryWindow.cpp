/*
 * Opens a report window as a module, configured by nothing but the InboundSummaryReport() result.
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/ReportWindow.h"

class InboundSummaryWindow : public ReportWindow {
    Q_OBJECT
public:
    InboundSummaryWindow() : ReportWindow(InboundSummaryReport()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new InboundSummaryWindow);
}

#include "InboundSummaryWindow.moc"

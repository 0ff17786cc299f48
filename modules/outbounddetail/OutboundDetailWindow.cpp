/*
 * Opens a report window as a module, with OutboundDetailReport() as its only configuration.
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/ReportWindow.h"

class OutboundDetailWindow : public ReportWindow {
    Q_OBJECT
public:
    OutboundDetailWindow() : ReportWindow(OutboundDetailReport()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new OutboundDetailWindow);
}

#include "OutboundDetailWindow.moc"

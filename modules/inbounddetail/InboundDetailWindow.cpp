/*
 * Opens a report window as a module; InboundDetailReport() supplies everything that sets it apart.
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/ReportWindow.h"

class InboundDetailWindow : public ReportWindow {
    Q_OBJECT
public:
    InboundDetailWindow() : ReportWindow(InboundDetailReport()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new InboundDetailWindow);
}

#include "InboundDetailWindow.moc"

/*
 * Opens a report window as a module, where SalesDetailReport() alone decides the setup.
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/ReportWindow.h"

class SalesDetailWindow : public ReportWindow {
    Q_OBJECT
public:
    SalesDetailWindow() : ReportWindow(SalesDetailReport()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new SalesDetailWindow);
}

#include "SalesDetailWindow.moc"

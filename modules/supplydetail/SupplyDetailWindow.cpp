/*
 * Opens a report window as a module; the SupplyDetailReport() result is its only configuration.
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/ReportWindow.h"

class SupplyDetailWindow : public ReportWindow {
    Q_OBJECT
public:
    SupplyDetailWindow() : ReportWindow(SupplyDetailReport()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new SupplyDetailWindow);
}

#include "SupplyDetailWindow.moc"

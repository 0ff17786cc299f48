/*
 * Opens a summary viewer, not a plain report window, as a module and configures it with
 * SupplySummary().
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/SummaryViewerWindow.h"

class SupplySummaryWindow : public SummaryViewerWindow {
    Q_OBJECT
public:
    SupplySummaryWindow() : SummaryViewerWindow(SupplySummary()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new SupplySummaryWindow);
}

#include "SupplySummaryWindow.moc"

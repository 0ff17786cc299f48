/*
 * Opens a summary viewer, not a plain report window, as a module and configures it with
 * SalesSummary().
 */
#include "modules/common/ModuleEntry.h"
#include "modules/common/SummaryViewerWindow.h"

class SalesSummaryWindow : public SummaryViewerWindow {
    Q_OBJECT
public:
    SalesSummaryWindow() : SummaryViewerWindow(SalesSummary()) {}
};

void RunModuleWindow()
{
    ShowModuleWindow(new SalesSummaryWindow);
}

#include "SalesSummaryWindow.moc"

/*
 * Connects window names to the code that opens them, so that a window can be requested by name,
 * and puts this subsystem's globals under the common reset. The two functions are independent of
 * each other.
 */
#include "access/AccessWindows.h"

#include "access/ApproverChooserWindow.h"
#include "access/ChangePasswordWindow.h"
#include "access/DocTypeFlowWindow.h"
#include "access/EmployeeManagerWindow.h"
#include "access/FlowControlCenterWindow.h"
#include "access/FlowDesignerWindow.h"
#include "access/UserRightsWindow.h"
#include "platform/ui/WindowLoader.h"
#include "core/WindowRegistry.h"
#include "access/AccessGlobals.h"
#include "masterdata/MasterDataWindows.h"
#include "core/GlobalsReset.h"

void RegisterAccessWindows()
{
    RegisterWindow(ChangePasswordWindow::kWindowName, OpenChangePasswordWindow);
    RegisterWindow(EmployeeManagerWindow::kWindowName, OpenEmployeeManagerWindow);
    RegisterWindow(UserRightsWindow::kWindowName, OpenUserRightsWindow);
    // Creates a new modal chooser at each request. It takes no arguments, so gApproverPickCallback
    // and gApproverPickLevel must be set before the request.
    RegisterWindow(ApproverChooserWindow::kWindowName, [] { WindowLoader::loadModal(new ApproverChooserWindow); });
    RegisterWindow(DocTypeFlowWindow::kWindowName, OpenDocTypeFlowWindow);
    RegisterWindow(FlowDesignerWindow::kWindowName, OpenFlowDesignerWindow);
    RegisterWindow(FlowControlCenterWindow::kWindowName, OpenFlowControlCenterWindow);
}

void RegisterAccessGlobalsReset()
{
    RegisterMasterDataGlobalsReset();
    RegisterGlobalsReset(&ResetAccessGlobals);
}

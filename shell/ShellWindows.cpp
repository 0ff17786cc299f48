/*
 * Joins the shell's windows to the window registry and fills the three start-up steps that
 * ProgramStart calls. Registration has to come before ProgramStart, which ends the program when
 * the login step is unset.
 */
#include "shell/ShellWindows.h"

#include "shell/BackupRestoreWindow.h"
#include "shell/GridOptionCommands.h"
#include "shell/LoginWindow.h"
#include "shell/OnlineUpdateWindow.h"
#include "shell/ProgramStart.h"
#include "shell/ReportDesignerWindow.h"
#include "shell/StartupScript.h"
#include "shell/WarehouseMainWindow.h"
#include "core/Globals.h"
#include "core/SharedWindowNames.h"
#include "core/WindowRegistry.h"
#include "access/AccessWindows.h"
#include "shell/ShellGlobals.h"
#include "core/GlobalsReset.h"

bool OpenMainWindowOfMode()
{
    // Mode 1 opens the warehouse window; any other value asks for the asset window.
    return OpenWindow(gMainMode == 1 ? kWarehouseMainWindowName : kAssetMainWindowName);
}

void RegisterShellWindows()
{
    RegisterWindow(WarehouseMainWindow::kWindowName, OpenWarehouseMainWindow);
    RegisterGridOptions();
    RegisterReportDesignerWindow();
    RegisterBackupWindows();
    RegisterOnlineUpdateWindow();
    Startup().login = RunLoginWindow;
    // The lambda picks the overload without arguments, since the bare overloaded name could not be
    // assigned.
    Startup().runStartupScript = [] { RunStartupScript(); };
    Startup().openMainWindow = OpenMainWindowOfMode;
}

void RegisterShellGlobalsReset()
{
    RegisterAccessGlobalsReset();
    RegisterGlobalsReset(&ResetShellGlobals);
}

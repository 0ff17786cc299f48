#include "access/AccessWindows.h"

#include "access/ChangePasswordWindow.h"
#include "access/EmployeeManagerWindow.h"
#include "shell/core/WindowRegistry.h"

void RegisterAccessWindows()
{
    RegisterWindow(ChangePasswordWindow::kWindowName, OpenChangePasswordWindow);
    RegisterWindow(EmployeeManagerWindow::kWindowName, OpenEmployeeManagerWindow);
}
